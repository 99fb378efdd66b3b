// demo-capture's --loudnorm. The two passes themselves (normalise_loudness,
// called directly) on 4 s of the timing module, long enough for ffmpeg's
// loudnorm to work in its dynamic mode had it been let: the same samples
// times one gain, brought to -14 LUFS or to the -1 dBTP ceiling, whichever
// comes first. Then the program: without --loudnorm a video's audio is the
// module's own (as the capture decodes and stores it), with it the same
// times a gain.
#include <algorithm>

#include "capture_run.h"
#include "loudness.h"
#include "music_clock.h"
#include "wav_file.h"

namespace {

// The first `frames` sample frames of the music, decoded and written as the
// capture writes its audio.wav.
void write_module_wav(const fs::path& path, int64_t frames)
{
    std::string error;
    ASSERT_TRUE(music_clock_open((data_dir / "music.it").string(), error)) << error;
    audio_store_clear();
    music_audio_sink = audio_store_sink;
    music_clock_decode_to(frames);
    music_audio_sink = nullptr;
    ASSERT_TRUE(write_wav(path.string(), 0, frames, error)) << error;
}

// The 16-bit samples of a WAV file: its "data" chunk (ffmpeg writes other
// chunks before it).
std::vector<int16_t> wav_samples(const fs::path& path)
{
    const std::string bytes = read_text(path);
    for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + little_u32(bytes, at + 4)) {
        if (bytes.compare(at, 4, "data") != 0) continue;
        const size_t size = std::min<size_t>(little_u32(bytes, at + 4), bytes.size() - at - 8);
        std::vector<int16_t> samples(size / 2);
        std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
        return samples;
    }
    return {};
}

// The gain g that best maps `from` onto `to`, and the share of `to`'s energy
// that g * from leaves unexplained.
void fit_gain(const std::vector<int16_t>& from, const std::vector<int16_t>& to, double& gain, double& residual)
{
    double xy = 0, xx = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        xy += double(from[i]) * to[i];
        xx += double(from[i]) * from[i];
    }
    gain = xy / xx;
    double rest = 0, energy = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        rest += std::pow(to[i] - gain * from[i], 2);
        energy += std::pow(double(to[i]), 2);
    }
    residual = std::sqrt(rest / energy);
}

}  // namespace

TEST_F(Capture, LoudnessIsOneGainToTheTarget)
{
    std::string error, summary;
    const fs::path module_wav = work_dir / "module.wav", louder_wav = work_dir / "louder.wav";
    write_module_wav(module_wav, 4 * music_rate);
    ASSERT_TRUE(normalise_loudness(module_wav.string(), louder_wav.string(), summary, error)) << error;
    EXPECT_NE(summary.find("audio normalised by"), std::string::npos) << summary;

    const std::vector<int16_t> module = wav_samples(module_wav);
    const std::vector<int16_t> louder = wav_samples(louder_wav);
    ASSERT_EQ(module.size(), size_t(4 * music_rate * 2));
    ASSERT_EQ(louder.size(), module.size());
    double gain = 0, residual = 1;
    fit_gain(module, louder, gain, residual);
    EXPECT_GT(gain, 2.0) << "the module's audio is quiet; it should have been raised";
    EXPECT_LT(residual, 0.01) << "not one gain: the dynamics were changed";

    const RunResult measured =
        run_tool("ffmpeg", {"-hide_banner", "-i", louder_wav.string(), "-af", "ebur128=peak=true", "-f", "null", "-"});
    ASSERT_EQ(measured.status, 0) << measured.messages;
    const size_t at = measured.messages.rfind("Summary:");
    ASSERT_NE(at, std::string::npos) << measured.messages;
    const double integrated = std::strtod(measured.messages.c_str() + measured.messages.find("I:", at) + 2, nullptr);
    const double peak = std::strtod(measured.messages.c_str() + measured.messages.find("Peak:", at) + 5, nullptr);
    EXPECT_LE(integrated, -13.5);
    EXPECT_LE(peak, -0.9);
    EXPECT_TRUE(integrated >= -14.5 || peak >= -1.5)
        << "neither target reached: " << integrated << " LUFS, " << peak << " dBTP";
}

// Lossless audio (the archive preset, made small), half a second from the
// start: the video carries the module's own audio, or with --loudnorm that
// audio raised by one gain.
TEST_F(Capture, LoudnormOptionRaisesTheVideosAudio)
{
    const std::vector<std::string> common = {
        "--quiet", "--data", data_dir.string(), "--orders",      "0-3", "--max-seconds", "0.5", "--preset",
        "archive", "--size", "640x480",         "--supersample", "1"};
    const fs::path plain = work_dir / "plain.mkv", normalised = work_dir / "normalised.mkv";
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"--video", plain.string()});
    RunResult run = run_capture(arguments);
    ASSERT_EQ(run.status, 0) << run.messages;
    arguments = common;
    arguments.insert(arguments.end(), {"--loudnorm", "--video", normalised.string()});
    run = run_capture(arguments);
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("audio normalised by"), std::string::npos) << run.messages;

    const std::vector<int16_t> module = decoded_audio(plain);
    ASSERT_EQ(module.size(), size_t(30 * 735 * 2));
    const fs::path own = work_dir / "own.wav";
    write_module_wav(own, 30 * 735);
    EXPECT_EQ(module, wav_samples(own)) << "without --loudnorm the audio is not the module's own";
    const std::vector<int16_t> louder = decoded_audio(normalised);
    ASSERT_EQ(louder.size(), module.size());
    double gain = 0, residual = 1;
    fit_gain(module, louder, gain, residual);
    EXPECT_GT(gain, 2.0);
    EXPECT_LT(residual, 0.01);
}
