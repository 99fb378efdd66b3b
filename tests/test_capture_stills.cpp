// demo-capture's stills: ten different scenes and a contact sheet.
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
    }
    for (size_t i = 0; i < 10; ++i)
        for (size_t j = i + 1; j < 10; ++j)
            EXPECT_GT(share_different(pictures[i], pictures[j]), 0.05) << expected[i] << " and " << expected[j];

    const Picture whole = read_png(sheet);
    EXPECT_EQ(whole.width, 1624);
    EXPECT_EQ(whole.height, 492);
    EXPECT_TRUE(read_text(sheet) == read_text(stills / "contact_sheet.png"));
}

}  // namespace
