// options.h: the command line of demo-capture.
//
// parse_options reads argv into CaptureOptions and checks each value on its
// own (4:3 or 16:9 size with a picture no smaller than 640x480, an order
// range, one kind of output, a preset name), then fills what was not given
// from the preset: explicit flags win whatever their place on the line.
// Capture main thread. Failures: false with a message; --help sets
// show_help.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presets.h"

struct CaptureOptions {
    std::string data_dir;     // where music.it and imgz/ are; empty: found as the demo finds its own
    bool data_found = false;  // data_dir was found as the demo finds its own, not given by --data
    int width = 640, height = 480;
    bool wide = false;    // --frame 16:9: the 4:3 picture centred between black pillars
    int supersample = 1;  // drawn at this many times the picture's size, then filtered down
    int jobs = 0;         // processes drawing at once; 0: one per core
    bool loudnorm = false;
    const Preset* preset = &plain_preset;
    int first_order = 0, last_order = -1;  // -1: up to the end of the demo
    bool orders_given = false;
    double max_seconds = 0;  // 0: no limit
    std::string video;       // --video FILE.mp4
    std::string frames;      // --frames DIR (PNG frames and audio.wav)
    std::string stills;      // --stills DIR (ten PNGs and contact_sheet.png)
    std::string sheet;       // --sheet FILE.png (the contact sheet alone)
    double at = 5.0;         // seconds into each scene for the stills (the first --at)
    bool at_given = false;
    // Every --at in the order given, as numbers and as written (the names of
    // the stills when there are several); empty when none was given.
    std::vector<double> ats;
    std::vector<std::string> at_texts;
    bool quiet = false;
    bool show_help = false;

    // One piece of a parallel capture (set only by the process that started
    // this one): frames piece_first .. piece_first + piece_count - 1, the
    // first of them named piece_index among the capture's frames, written to
    // piece_output (a video file, or the directory of --frames).
    int64_t piece_first = -1, piece_count = 0, piece_index = 0;
    std::string piece_output;
};

std::string capture_usage();  // the text of --help

bool parse_options(int argc, char** argv, CaptureOptions& options, std::string& error);
