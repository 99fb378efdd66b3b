// demo-capture's PNG frames, against the short timing module (the same
// timeline in 28.4 s): a range captured twice gives the same frames and audio,
// as many as its music lasts; a range that starts late shows what a longer
// run shows there; supersampled frames are the plain picture with smoother
// edges; a 16:9 frame is the 4:3 picture between black pillars.
#include "capture_run.h"

namespace {

// Order 14 of the timing module: the globe, 1.28 s, after a cut.
TEST_F(Capture, RangeTwiceGivesTheSameFramesAndAudioForItsMusicTime)
{
    const fs::path first = work_dir / "first", second = work_dir / "second";
    for (const fs::path& out : {first, second}) {
        const RunResult run = run_capture({"--quiet", "--data", data_dir, "--orders", "14-14", "--frames", out});
        ASSERT_EQ(run.status, 0) << run.messages;
    }
    const std::vector<std::string> names = names_in(first);
    ASSERT_EQ(names, names_in(second));
    for (const std::string& name : names)
        EXPECT_TRUE(read_text(first / name) == read_text(second / name)) << name << " differs between runs";

    const size_t frames = names.size() - 1;  // and audio.wav
    ASSERT_EQ(names.front(), "audio.wav");
    const double seconds = music_seconds(14, 15);
    ASSERT_GT(seconds, 1.0);
    EXPECT_NEAR(double(frames), seconds * 60.0, 1.0);

    const std::string wav = read_text(first / "audio.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(little_u32(wav, 24), 44100u);
    EXPECT_EQ(little_u32(wav, 40), frames * 735 * 4) << "16-bit stereo samples, 735 per frame";
    EXPECT_EQ(wav.size(), 44 + frames * 735 * 4);
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos) << "the audio is silent";
}

// The frames of order 15 drawn after passing over 15 orders equal those drawn
// after drawing order 14 in full: frames not drawn still run their ticks and
// carry over what a drawn frame carries to the next (rand() and the twinkles).
TEST_F(Capture, RangeStartingLateShowsWhatTheLongerRunShows)
{
    const fs::path late = work_dir / "late", longer = work_dir / "longer";
    RunResult run =
        run_capture({"--quiet", "--data", data_dir, "--orders", "15", "--max-seconds", "0.25", "--frames", late});
    ASSERT_EQ(run.status, 0) << run.messages;
    run = run_capture({"--quiet", "--data", data_dir, "--orders", "14-15", "--max-seconds", "1.6", "--frames", longer});
    ASSERT_EQ(run.status, 0) << run.messages;

    const std::vector<std::string> late_names = names_in(late), longer_names = names_in(longer);
    ASSERT_EQ(late_names.size(), 16u);  // 15 frames and audio.wav
    const std::string first_late = read_text(late / late_names[1]);
    size_t match = 0;
    for (size_t i = 1; i < longer_names.size() && !match; ++i)
        if (read_text(longer / longer_names[i]) == first_late) match = i;
    ASSERT_NE(match, 0u) << "the first frame of order 15 is not in the longer run";
    EXPECT_NEAR(double(match - 1), music_seconds(14, 15) * 60.0, 1.0);
    ASSERT_LE(match + 15, longer_names.size());
    for (size_t i = 1; i < 16; ++i)
        EXPECT_TRUE(read_text(late / late_names[i]) == read_text(longer / longer_names[match + i - 1]))
            << late_names[i];
}

// Real scenes (the demo's own music, order 3: the prism field and its
// captions): drawn at 2x and 4x and averaged down, a frame stays close to
// the plain one while its edges and shrunk textures lose their stair steps
// and speckle. Every frame is opaque, though the blended captions leave
// less than full alpha in the framebuffer.
TEST_F(Capture, SupersampledFramesAreThePlainPictureWithSmootherEdges)
{
    const std::string demo_data = std::string(DEMO_SOURCE_DIR) + "/data";
    std::map<std::string, Picture> frames;
    for (const char* factor : {"1", "2", "4"}) {
        const fs::path out = work_dir / (std::string("supersampled_") + factor);
        const RunResult run = run_capture({"--quiet", "--data", demo_data, "--orders", "3", "--max-seconds", "0.05",
                                           "--supersample", factor, "--frames", out});
        ASSERT_EQ(run.status, 0) << run.messages;
        frames[factor] = read_png(out / "frame_000002.png");
        ASSERT_EQ(frames[factor].width, 640) << factor;
        ASSERT_EQ(frames[factor].height, 480) << factor;
        EXPECT_EQ(not_opaque(frames[factor]), 0u) << factor << "x: pixels not opaque";
    }
    const double plain = roughness(frames["1"]);
    for (const char* factor : {"2", "4"}) {
        EXPECT_GE(psnr(frames[factor], frames["1"]), 30.0) << factor << "x";
        EXPECT_LT(roughness(frames[factor]), 0.85 * plain) << factor << "x against " << plain;
    }
}

// 16:9 (1280x720 when no size is given): the picture in the middle is the
// 4:3 frame of the same picture size, 960x720, byte for byte; the pillars
// are opaque black.
TEST_F(Capture, WideFrameIsThePictureBetweenBlackPillars)
{
    const fs::path wide = work_dir / "wide", narrow = work_dir / "narrow";
    RunResult run = run_capture({"--quiet", "--data", data_dir, "--orders", "14", "--max-seconds", "0.05",
                                 "--supersample", "2", "--frame", "16:9", "--frames", wide});
    ASSERT_EQ(run.status, 0) << run.messages;
    run = run_capture({"--quiet", "--data", data_dir, "--orders", "14", "--max-seconds", "0.05", "--supersample", "2",
                       "--size", "960x720", "--frames", narrow});
    ASSERT_EQ(run.status, 0) << run.messages;
    for (const char* name : {"frame_000000.png", "frame_000002.png"}) {
        const Picture w = read_png(wide / name), n = read_png(narrow / name);
        ASSERT_EQ(w.width, 1280);
        ASSERT_EQ(w.height, 720);
        ASSERT_EQ(n.width, 960);
        size_t picture_differs = 0, pillar_not_black = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const uint8_t* p = &w.rgba[(size_t(y) * 1280 + size_t(x)) * 4];
                if (x < 160 || x >= 1120) {
                    pillar_not_black += p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 255;
                } else {
                    const uint8_t* q = &n.rgba[(size_t(y) * 960 + size_t(x - 160)) * 4];
                    picture_differs += std::memcmp(p, q, 4) != 0;
                }
            }
        EXPECT_EQ(picture_differs, 0u) << name;
        EXPECT_EQ(pillar_not_black, 0u) << name;
    }
}

}  // namespace
