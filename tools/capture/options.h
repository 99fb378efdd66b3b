// options.h: the command line of demo-capture.
//
// parse_options reads argv into CaptureOptions and checks each value on its
// own (4:3 size no smaller than 640x480, an order range, one kind of
// output). Capture main thread. Failures: false with a message; --help sets
// show_help.
#pragma once

#include <string>

struct CaptureOptions {
    std::string data_dir = ".";  // where music.it and imgz/ are
    int width = 640, height = 480;
    int first_order = 0, last_order = -1;  // -1: up to the end of the demo
    bool orders_given = false;
    double max_seconds = 0;  // 0: no limit
    std::string video;       // --video FILE.mp4
    std::string frames;      // --frames DIR (PNG frames and audio.wav)
    std::string stills;      // --stills DIR (ten PNGs and contact_sheet.png)
    std::string sheet;       // --sheet FILE.png (the contact sheet alone)
    double at = 5.0;         // seconds into each scene for the stills
    bool at_given = false;
    bool quiet = false;
    bool show_help = false;
};

extern const char* capture_usage;

bool parse_options(int argc, char** argv, CaptureOptions& options, std::string& error);
