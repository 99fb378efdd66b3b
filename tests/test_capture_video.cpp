// demo-capture's videos: H.264 and AAC at the size asked for, each preset's
// streams, and pieces drawn by several processes that give the frames and
// sound of one.
#include "capture_run.h"

namespace {

TEST_F(Capture, VideoHasH264AndAacAtTheSizeAskedFor)
{
    const fs::path video = work_dir / "clip.mp4";
    const RunResult run = run_capture({"--quiet", "--data", data_dir, "--orders", "14", "--max-seconds", "0.5",
                                       "--size", "800x600", "--video", video});
    ASSERT_EQ(run.status, 0) << run.messages;
    const fs::path report = work_dir / "probe.txt";
    const RunResult probe =
        wait_capture(start_program("ffprobe",
                                   {"-v", "error", "-show_entries", "stream=codec_name,width,height,nb_frames", "-of",
                                    "compact", video.string()},
                                   report),
                     report);
    ASSERT_EQ(probe.status, 0) << probe.messages;
    const std::string streams = probe.messages;
    EXPECT_NE(streams.find("codec_name=h264|width=800|height=600"), std::string::npos) << streams;
    EXPECT_NE(streams.find("nb_frames=30"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    for (const std::string& name : names_in(work_dir)) EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
}

struct PresetCase {
    std::vector<std::string> arguments;
    const char* file;
    std::vector<const char*> expected;  // in ffprobe's report, or in the capture's closing message
};

// The first frame of the demo in each preset; explicit flags override a
// preset's parts.
TEST_F(Capture, PresetsGiveTheirStreams)
{
    const PresetCase cases[] = {
        {{"--preset", "1080p"},
         "p1080.mp4",
         {"codec_name=h264|profile=High|width=1920|height=1080|pix_fmt=yuv420p|color_space=bt709|r_frame_rate=60/1",
          "nb_frames=1", "codec_name=aac|profile=LC|sample_rate=44100", "format_name=mov,mp4", "supersampled 2x"}},
        {{"--supersample", "1", "--preset", "2160p"},
         "p2160.mp4",
         {"codec_name=h264|profile=High|width=3840|height=2160|pix_fmt=yuv420p", "r_frame_rate=60/1", "codec_name=aac",
          "3840x2160 (16:9, picture 2880x2160), preset"}},
        {{"--preset", "archive", "--frame", "16:9"},
         "archive.mkv",
         {"codec_name=ffv1", "width=1920|height=1080|pix_fmt=bgr0", "r_frame_rate=60/1",
          "codec_name=flac|profile=unknown|sample_rate=44100", "format_name=matroska", "supersampled 2x"}},
    };
    for (const PresetCase& c : cases) {
        const fs::path video = work_dir / c.file;
        std::vector<std::string> arguments = {"--quiet",       "--data", data_dir.string(), "--orders",    "0",
                                              "--max-seconds", "0.02",   "--video",         video.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult run = run_capture(arguments);
        ASSERT_EQ(run.status, 0) << c.file << ": " << run.messages;
        const std::string report = probe(video) + run.messages;
        for (const char* e : c.expected)
            EXPECT_NE(report.find(e), std::string::npos) << c.file << ": " << e << "\n" << report;
    }
}

// Two processes drawing orders 14 and 15 give the frames of one process
// drawing both, byte for byte; their video, joined without re-encoding,
// has every frame in its place (each close to one process's encoding of
// it) and the audio of one process, sample for sample.
TEST_F(Capture, JobsGiveTheFramesAndSoundOfOneProcess)
{
    std::map<std::string, RunResult> runs;
    for (const char* jobs : {"1", "2"}) {
        for (const char* kind : {"--frames", "--video"}) {
            const fs::path out = work_dir / (std::string("jobs_") + jobs + (kind[2] == 'f' ? "" : ".mp4"));
            runs[std::string(jobs) + kind] = run_capture({"--quiet", "--data", data_dir, "--orders", "14-15",
                                                          "--max-seconds", "1.6", "--jobs", jobs, kind, out});
            ASSERT_EQ(runs[std::string(jobs) + kind].status, 0) << runs[std::string(jobs) + kind].messages;
        }
    }
    EXPECT_NE(runs["2--frames"].messages.find("drawn in 2 pieces"), std::string::npos) << runs["2--frames"].messages;
    EXPECT_NE(runs["2--video"].messages.find("drawn in 2 pieces"), std::string::npos) << runs["2--video"].messages;

    const fs::path one = work_dir / "jobs_1", two = work_dir / "jobs_2";
    const std::vector<std::string> names = names_in(one);
    ASSERT_EQ(names.size(), 97u);  // audio.wav and 96 frames
    ASSERT_EQ(names, names_in(two));
    for (const std::string& name : names)
        EXPECT_TRUE(read_text(one / name) == read_text(two / name)) << name << " differs";

    const std::string streams = probe(work_dir / "jobs_2.mp4");
    EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("nb_frames=96"), std::string::npos) << streams;
    const std::vector<int16_t> sound_one = decoded_audio(work_dir / "jobs_1.mp4");
    const std::vector<int16_t> sound_two = decoded_audio(work_dir / "jobs_2.mp4");
    // The range's samples, and at most what completes the last AAC frame.
    EXPECT_GE(sound_two.size(), size_t(96 * 735 * 2));
    EXPECT_LE(sound_two.size(), size_t(96 * 735 * 2 + 1024 * 2));
    EXPECT_TRUE(sound_one == sound_two) << "the joined video's audio differs from one process's";

    const RunResult compared =
        run_tool("ffmpeg",
                 {"-hide_banner", "-i", (work_dir / "jobs_1.mp4").string(), "-i", (work_dir / "jobs_2.mp4").string(),
                  "-lavfi", "[0:v][1:v]psnr", "-f", "null", "-"});
    ASSERT_EQ(compared.status, 0) << compared.messages;
    const size_t min_at = compared.messages.find(" min:");
    ASSERT_NE(min_at, std::string::npos) << compared.messages;
    EXPECT_GE(std::strtod(compared.messages.c_str() + min_at + 5, nullptr), 40.0) << compared.messages;
}

}  // namespace
