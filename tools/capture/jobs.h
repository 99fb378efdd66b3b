// jobs.h: a capture drawn by several processes at once.
//
// split_range cuts the range's frames where the music enters a new order,
// into pieces of about equal length. run_pieces starts this program once per
// piece (each replays the timeline from the start, so its frames equal those
// of one process drawing the whole range), gives each a share of the cores
// for Mesa's rendering threads (LP_NUM_THREADS), reads their progress from a
// pipe and shows one progress line for the whole job. join_pieces joins
// video pieces with ffmpeg's concat demuxer, copying the video as it is,
// and encodes the range's audio once under it.
// Capture main thread. Failures: false with a message (a piece that failed
// has printed why); an interruption stops every piece first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plan.h"
#include "presets.h"

struct Piece {
    int64_t first, count;  // frames
    int64_t index;         // of its first frame among the capture's frames
    std::string output;    // its video file, or the directory of PNG frames
};

int core_count();  // cores this process may run on

std::vector<Piece> split_range(const CapturePlan& plan, int jobs);

// arguments: the options every piece is given (before its --piece and
// --piece-output).
bool run_pieces(const std::vector<Piece>& pieces, const std::vector<std::string>& arguments, const char* task,
                std::string& error);

bool join_pieces(const std::vector<Piece>& pieces, const std::string& list_path, const std::string& wav_path,
                 const Preset& preset, const std::string& output_path, std::string& error);
