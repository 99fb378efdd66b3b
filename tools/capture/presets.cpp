// presets.cpp: the encodings and presets. See presets.h.
#include "presets.h"

namespace {

// High-definition video is tagged and converted as BT.709, as players assume
// for it; ffmpeg's own conversion from RGB would use BT.601's matrix.
std::vector<std::string> h264_high()
{
    return {"-vf",
            "scale=out_color_matrix=bt709:out_range=tv",
            "-c:v",
            "libx264",
            "-preset",
            "medium",
            "-profile:v",
            "high",
            "-crf",
            "18",
            "-pix_fmt",
            "yuv420p",
            "-colorspace",
            "bt709",
            "-color_primaries",
            "bt709",
            "-color_trc",
            "bt709"};
}

const std::vector<std::string> mp4_for_the_web = {"-movflags", "+faststart", "-f", "mp4"};

const Preset named[] = {
    {"1080p",
     1080,
     true,
     2,
     h264_high(),
     {"-c:a", "aac", "-b:a", "256k"},
     mp4_for_the_web,
     ".mp4",
     "1920x1080 16:9, supersampled 2x, H.264 High yuv420p CRF 18 (BT.709), AAC 256 kb/s, MP4 +faststart"},
    {"2160p",
     2160,
     true,
     2,
     h264_high(),
     {"-c:a", "aac", "-b:a", "320k"},
     mp4_for_the_web,
     ".mp4",
     "3840x2160 16:9, supersampled 2x, H.264 High yuv420p CRF 18 (BT.709), AAC 320 kb/s, MP4 +faststart"},
    // FFV1 keeps every RGB value; each frame stands alone (-g 1) with
    // checksummed slices, as archives prefer it.
    {"archive",
     1080,
     false,
     2,
     {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc", "1", "-pix_fmt", "bgr0"},
     {"-c:a", "flac"},
     {"-f", "matroska"},
     ".mkv",
     "1440x1080 4:3, supersampled 2x, lossless FFV1 (RGB), FLAC, Matroska"},
};

}  // namespace

const Preset plain_preset = {"",
                             480,
                             false,
                             1,
                             {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p"},
                             {"-c:a", "aac", "-b:a", "192k"},
                             mp4_for_the_web,
                             ".mp4",
                             "640x480 4:3, H.264 CRF 18, AAC 192 kb/s, MP4"};

const Preset* find_preset(const std::string& name)
{
    for (const Preset& p : named)
        if (p.name == name) return &p;
    return nullptr;
}

std::string preset_help()
{
    std::string text;
    for (const Preset& p : named) {
        std::string name = p.name;
        name.resize(9, ' ');
        text += "                     " + name + p.summary + "\n";
    }
    return text;
}
