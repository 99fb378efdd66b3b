// demo-capture's stills: ten different scenes, opaque, and a contact sheet;
// several moments in one pass.
#include "capture_run.h"

namespace {

// With the demo's own music: the timing module's scenes are too short for
// the veil to clear. The default moment, 5 s after each cut.
TEST_F(Capture, StillsAreTenDifferentScenesAndASheet)
{
    const fs::path stills = work_dir / "stills", sheet = work_dir / "sheet.png";
    const RunResult run = run_capture(
        {"--quiet", "--data", std::string(DEMO_SOURCE_DIR) + "/data", "--stills", stills, "--sheet", sheet});
    ASSERT_EQ(run.status, 0) << run.messages;
    const std::vector<std::string> expected = {
        "01_scene_1.png", "02_scene_2.png", "03_scene_3.png", "04_scene_4.png",  "05_scene_7.png",   "06_scene_6.png",
        "07_scene_5.png", "08_scene_9.png", "09_scene_8.png", "10_scene_10.png", "contact_sheet.png"};
    ASSERT_EQ(names_in(stills), expected);
    std::vector<Picture> pictures;
    for (size_t i = 0; i < 10; ++i) {
        pictures.push_back(read_png(stills / expected[i]));
        EXPECT_EQ(pictures.back().width, 640) << expected[i];
        EXPECT_EQ(pictures.back().height, 480) << expected[i];
        EXPECT_EQ(not_opaque(pictures.back()), 0u) << expected[i] << ": pixels not opaque";
    }
    for (size_t i = 0; i < 10; ++i)
        for (size_t j = i + 1; j < 10; ++j)
            EXPECT_GT(share_different(pictures[i], pictures[j]), 0.05) << expected[i] << " and " << expected[j];

    const Picture whole = read_png(sheet);
    EXPECT_EQ(whole.width, 1624);
    EXPECT_EQ(whole.height, 492);
    EXPECT_TRUE(read_text(sheet) == read_text(stills / "contact_sheet.png"));
}

// --at given twice: one pass writes the ten stills and the sheet of each
// moment, named by the moment, and they are the files a run with that
// moment alone writes, byte for byte.
TEST_F(Capture, SeveralMomentsInOnePassAreTheStillsOfEachMomentAlone)
{
    const std::string data = std::string(DEMO_SOURCE_DIR) + "/data";
    const fs::path both = work_dir / "both", alone = work_dir / "alone";
    RunResult run = run_capture({"--quiet", "--data", data, "--stills", both, "--at", "0.6", "--at", "5"});
    ASSERT_EQ(run.status, 0) << run.messages;
    run = run_capture({"--quiet", "--data", data, "--stills", alone, "--at", "5"});
    ASSERT_EQ(run.status, 0) << run.messages;
    const std::vector<std::string> alone_names = names_in(alone);
    ASSERT_EQ(alone_names.size(), 11u);
    EXPECT_EQ(names_in(both).size(), 22u);
    for (const std::string& name : alone_names) {
        const std::string stem = name.substr(0, name.size() - 4);
        const fs::path at_5 = both / (stem + "_at_5.png"), at_0_6 = both / (stem + "_at_0.6.png");
        ASSERT_TRUE(fs::exists(at_5)) << at_5;
        ASSERT_TRUE(fs::exists(at_0_6)) << at_0_6;
        EXPECT_TRUE(read_text(at_5) == read_text(alone / name)) << name << " differs at 5 s";
        if (name != "contact_sheet.png") {
            EXPECT_GT(share_different(read_png(at_0_6), read_png(at_5)), 0.01) << name << ": 0.6 s and 5 s alike";
        }
    }
    run = run_capture({"--quiet", "--data", data, "--sheet", work_dir / "s.png", "--at", "1", "--at", "2"});
    EXPECT_EQ(run.status, 2) << "--sheet with two moments: " << run.messages;
}

}  // namespace
