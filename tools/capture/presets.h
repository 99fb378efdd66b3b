// presets.h: the encodings a video can be written with, and the presets that
// name the usual ones.
//
// A preset gives an output size (by its height, the width following from the
// frame), a frame (4:3 or 16:9), a supersampling factor and ffmpeg's
// arguments for the video, the audio and the container. The plain preset is
// the capture without --preset: H.264 and AAC in MP4 at 640x480, 4:3, not
// supersampled. Read-only tables; any thread. find_preset returns null for an
// unknown name.
#pragma once

#include <string>
#include <vector>

struct Preset {
    std::string name;  // as given to --preset; empty for the plain capture
    int height;        // output height; the width follows from the frame
    bool wide;         // 16:9
    int supersample;
    std::vector<std::string> video_arguments;      // encoder and pixel format, from raw RGBA frames
    std::vector<std::string> audio_arguments;      // encoder, from a 44100 Hz 16-bit WAV
    std::vector<std::string> container_arguments;  // muxer and its flags
    std::string extension;                         // of the file it writes, with its dot
    std::string summary;                           // one line for --help and the closing message
};

extern const Preset plain_preset;
const Preset* find_preset(const std::string& name);
std::string preset_help();  // one line per named preset
