// main.cpp: demo-capture, the demo rendered offscreen to a video, PNG frames
// with a WAV file, or one still per scene with a contact sheet.
//
// A capture runs in two passes on the main thread (no other thread of ours):
// make_plan runs the timeline with the music clock to find the frames to
// write and keeps the audio; then an offscreen context (EGL, no display) is
// opened at the size to draw (the picture times the supersampling factor),
// the demo's start-up work is done (textures, grid, meshes, from the --data
// directory) and run_frames draws the frames with the demo's own draw_frame.
// With more than one job the second pass is split into pieces, each drawn by
// another process of this program (started with --piece), and the pieces of
// a video are joined at the end. One function per output (write_video,
// write_frames, write_stills, and draw_piece in a piece's process), each
// reading the options as a plain value and what the first pass found; what a
// sink writes to is handed to it by run_frames, not kept in globals. Every output is written under a temporary
// name beside its final one and renamed when whole. Failures (unreadable or
// unusable music.it, missing images, an output that cannot be written, no
// ffmpeg, no EGL, an interruption) print one line on stderr, remove what was
// written and end with status 1 (130 after SIGINT/SIGTERM).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "driver/startup.h"
#include "ffmpeg_pipe.h"
#include "frame_run.h"
#include "geometry/mesh.h"
#include "geometry/visibility.h"
#include "jobs.h"
#include "loudness.h"
#include "music_clock.h"
#include "options.h"
#include "picture.h"
#include "plan.h"
#include "platform/data/data_folder.h"
#include "platform/offscreen/offscreen.h"
#include "platform/png/png_write.h"
#include "progress.h"
#include "scenes/scenes.h"
#include "staged_output.h"
#include "state/textures.h"
#include "wav_file.h"

namespace {

int fail(const std::string& message, bool piece = false)
{
    progress_finish();
    ffmpeg_abort();
    staged_discard_all();
    // An interrupted piece leaves the message to the process that started it.
    if (interrupted && !piece)
        std::fprintf(stderr, "demo-capture: interrupted; the partial output was removed\n");
    else if (!interrupted)
        std::fprintf(stderr, "demo-capture: %s\n", message.c_str());
    return interrupted ? 130 : 1;
}

bool is_directory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A new directory's final place must be free or an empty directory.
bool directory_free(const std::string& path, std::string& error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return true;
    if (S_ISDIR(info.st_mode)) {
        // An empty directory is replaced by the rename at the end.
        bool empty = true;
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) empty = false;
            closedir(dir);
        }
        if (empty) return true;
    }
    error = path + " already exists and is not an empty directory; remove it or choose another name";
    return false;
}

// Makes the temporary directory for final_path now (its name in `dir`).
bool make_staging_dir(const std::string& final_path, std::string& dir, std::string& error)
{
    if (!directory_free(final_path, error)) return false;
    dir = staged_name(final_path, "partial");
    if (mkdir(dir.c_str(), 0755) != 0) {
        error = "cannot write in " + parent_directory(final_path) + ": " + std::strerror(errno);
        return false;
    }
    staged_track(dir, true);
    return true;
}

// Makes an empty temporary file for final_path now, so that an output that
// cannot be written is known before any rendering.
bool make_staging_file(const std::string& final_path, const char* tag, std::string& temp, std::string& error)
{
    if (is_directory(final_path)) {
        error = final_path + " is a directory; give a file name";
        return false;
    }
    temp = staged_name(final_path, tag);
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        error = "cannot write in " + parent_directory(final_path) + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    staged_track(temp, false);
    return true;
}

// Where PNG frames go: a directory, and the name of the first frame.
struct FramesOutput {
    std::string dir;
    int64_t first_index = 0;
};

// Where stills go: a directory (none when empty), the file name of each
// wanted frame and the moment (index into --at) it belongs to, and the
// pictures kept for the contact sheets, in the order drawn.
struct StillsOutput {
    std::string dir;
    std::vector<std::string> names;
    std::vector<int> moments;
    std::vector<std::vector<uint8_t>> pictures;
};

bool video_sink(void*, int64_t, int64_t, const std::vector<uint8_t>& picture, int, std::string& error)
{
    return ffmpeg_write_frame(frame_from_picture(picture), error);
}

// A frame or a still as a PNG: its colour as drawn, fully opaque. The
// framebuffer's alpha is what the blending left there, not a coverage, and
// image viewers would show the picture washed out over their background.
bool write_frame_png(const std::string& path, const std::vector<uint8_t>& picture)
{
    std::vector<uint8_t> frame = frame_from_picture(picture);
    make_opaque(frame);
    return write_png_rgba(path.c_str(), picture_layout.frame_width, picture_layout.frame_height, frame);
}

bool png_sink(void* output, int64_t, int64_t index, const std::vector<uint8_t>& picture, int, std::string& error)
{
    const FramesOutput& frames = *static_cast<const FramesOutput*>(output);
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(frames.first_index) + index);
    const std::string path = frames.dir + name;
    if (write_frame_png(path, picture)) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

bool still_sink(void* output, int64_t, int64_t index, const std::vector<uint8_t>& picture, int, std::string& error)
{
    StillsOutput& stills = *static_cast<StillsOutput*>(output);
    stills.pictures.push_back(picture);
    if (stills.dir.empty()) return true;
    const std::string path = stills.dir + "/" + stills.names[size_t(index)];
    if (write_frame_png(path, picture)) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

// The offscreen context at the size to draw, with what start-up makes once.
bool open_picture(const CaptureOptions& o, std::string& error)
{
    plan_picture(o.width, o.height, o.wide, o.supersample);
    const int width = picture_layout.render_width, height = picture_layout.render_height;
    // The driver's limits first, from a small context: a pbuffer beyond them
    // may still be made, at the cost of its memory, and then drawn wrong.
    if (offscreen_open(64, 48)) {
        const bool fits = picture_fits_driver(error);
        offscreen_close();
        if (!fits) return false;
    }
    if (!offscreen_open(width, height)) {
        error = "cannot open an offscreen OpenGL context of " + std::to_string(width) + "x" + std::to_string(height) +
            " (Mesa's EGL with llvmpipe; is libegl-mesa0 installed?)";
        return false;
    }
    reshape(width, height);
    load_textures();
    build_grid();
    build_meshes();
    read_draw_all_from_environment();
    const GLuint textures[] = {tex_cloud1, tex_title,  tex_title_light, tex_circle,    tex_ramka,
                               tex_greet1, tex_greet2, tex_greet3,      tex_greet4,    tex_greet5,
                               tex_greet6, tex_greet7, tex_cameo,       tex_dmove,     tex_chaos,
                               tex_m4,     tex_notice, tex_thebeauty,   tex_startmove, tex_veryslow,
                               tex_welove, tex_sigil,  tex_japan,       tex_blob,      tex_village};
    int missing = 0;
    for (GLuint t : textures) missing += t == 0;
    if (missing > 0) {
        error = std::to_string(missing) + " of the 25 images in " + o.data_dir +
            "/imgz could not be loaded (the demo would draw them blank)";
        return false;
    }
    return true;
}

std::string seconds_text(int64_t frames)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", double(frames) / 60.0);
    return text;
}

// The options every piece of a parallel capture is given.
std::vector<std::string> piece_arguments(const CaptureOptions& o, const std::string& data_dir)
{
    std::vector<std::string> arguments = {"--data",        data_dir,
                                          "--size",        std::to_string(o.width) + "x" + std::to_string(o.height),
                                          "--frame",       o.wide ? "16:9" : "4:3",
                                          "--supersample", std::to_string(o.supersample)};
    if (!o.preset->name.empty()) {
        arguments.emplace_back("--preset");
        arguments.push_back(o.preset->name);
    }
    arguments.emplace_back(o.video.empty() ? "--frames" : "--video");
    arguments.push_back(o.video.empty() ? o.frames : o.video);
    return arguments;
}

std::vector<int64_t> frames_from(int64_t first, int64_t count)
{
    std::vector<int64_t> frames;
    for (int64_t k = 0; k < count; ++k) frames.push_back(first + k);
    return frames;
}

// One piece for the process that started this one: its frames into its
// video file (video alone) or into the capture's directory of frames.
int draw_piece(const CaptureOptions& o)
{
    watch_interrupts();
    fcntl(3, F_SETFD, FD_CLOEXEC);  // the progress pipe is ours, not ffmpeg's
    progress_report_fd = 3;
    std::string error;
    if (chdir(o.data_dir.c_str()) != 0) return fail("cannot enter " + o.data_dir + ": " + std::strerror(errno), true);
    const std::string music_path = o.data_dir + "/music.it";
    if (!open_picture(o, error)) return fail(error, true);
    const std::vector<int64_t> wanted = frames_from(o.piece_first, o.piece_count);
    if (!o.video.empty()) {
        if (!ffmpeg_start(o.width, o.height, *o.preset, "", o.piece_output, error)) return fail(error, true);
        if (!run_frames(music_path, wanted, video_sink, nullptr, "video", error)) return fail(error, true);
        if (!ffmpeg_finish(error) || interrupted) return fail(error, true);
    } else {
        FramesOutput frames{o.piece_output, o.piece_index};
        if (!run_frames(music_path, wanted, png_sink, &frames, "frames", error)) return fail(error, true);
    }
    offscreen_close();
    return 0;
}

std::string size_text(const CaptureOptions& o)
{
    std::string text = std::to_string(o.width) + "x" + std::to_string(o.height);
    if (o.wide)
        text += " (16:9, picture " + std::to_string(picture_layout.picture_width) + "x" +
            std::to_string(picture_layout.picture_height) + ")";
    if (o.supersample > 1) text += ", supersampled " + std::to_string(o.supersample) + "x";
    return text;
}

std::string pieces_text(const std::vector<Piece>& pieces)
{
    return pieces.size() > 1 ? "; drawn in " + std::to_string(pieces.size()) + " pieces at once" : "";
}

// The temporary names of the outputs asked for, made before any rendering.
struct Staging {
    std::string wav, video;  // --video: its audio and the video itself
    std::string dir;         // --frames or --stills
    std::string sheet;       // --sheet
};

bool stage_outputs(const CaptureOptions& o, Staging& staging, std::string& error)
{
    if (!o.video.empty() &&
        (!make_staging_file(o.video, "audio", staging.wav, error) ||
         !make_staging_file(o.video, "partial", staging.video, error)))
        return false;
    if (!o.frames.empty() && !make_staging_dir(o.frames, staging.dir, error)) return false;
    if (!o.stills.empty() && !make_staging_dir(o.stills, staging.dir, error)) return false;
    return o.sheet.empty() || make_staging_file(o.sheet, "partial", staging.sheet, error);
}

// What the first pass found, for the output's function.
struct FirstPass {
    std::string data_dir, music_path;  // absolute
    CapturePlan plan;
    std::vector<int64_t> wanted;  // the frames to draw, ascending
    std::vector<Piece> pieces;    // more than one: drawn by other processes
};

bool parallel(const FirstPass& pass) { return pass.pieces.size() > 1; }

// The frames to draw for the stills: each --at's seconds into each scene, in
// ascending order (one pass draws them all), each with its file name:
// NN_scene_S.png (NN its place in play order) for one moment,
// NN_scene_S_at_T.png (T as --at was written) for several.
bool still_frames(const CaptureOptions& o, FirstPass& pass, StillsOutput& stills, std::string& error)
{
    struct Still {
        int64_t frame;
        std::string name;
        int moment;
    };
    std::vector<Still> all;
    for (size_t m = 0; m < o.ats.size(); ++m) {
        const double at = o.ats[m];
        const int64_t offset = int64_t(std::ceil(at * 60.0 - 1e-9));
        int place = 0;
        for (int s : pass.plan.play_order) {
            ++place;
            if (s < 1 || s > scene_count || pass.plan.scene_start[s] < 0) {
                error = "the timeline never shows all ten scenes with this music";
                return false;
            }
            const int64_t length = pass.plan.scene_end[s] - pass.plan.scene_start[s];
            if (offset >= length) {
                error = "--at " + seconds_text(int64_t(std::lround(at * 60.0))) + " is past the end of scene " +
                    std::to_string(s) + ", which lasts " + seconds_text(length) + "; choose a smaller --at";
                return false;
            }
            char name[40];
            std::snprintf(name, sizeof name, "%02d_scene_%d", place, s);
            const std::string moment = o.ats.size() > 1 ? "_at_" + o.at_texts[m] : "";
            all.push_back({pass.plan.scene_start[s] + offset, name + moment + ".png", int(m)});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Still& a, const Still& b) { return a.frame < b.frame; });
    for (const Still& still : all) {
        pass.wanted.push_back(still.frame);
        stills.names.push_back(still.name);
        stills.moments.push_back(still.moment);
    }
    return true;
}

// The video: the audio written first (and normalised when asked), then the
// frames through ffmpeg, or in pieces joined at the end.
bool write_video(const CaptureOptions& o, FirstPass& pass, const Staging& staging, std::string& error)
{
    const CapturePlan& plan = pass.plan;
    if (!write_wav(staging.wav, plan.first_frame * frame_samples, plan.frame_count * frame_samples, error))
        return false;
    std::string audio = staging.wav, loudness_summary;
    if (o.loudnorm) {
        if (!make_staging_file(o.video, "loudnorm", audio, error)) return false;
        if (!normalise_loudness(staging.wav, audio, loudness_summary, error)) return false;
    }
    if (parallel(pass)) {
        const std::string pieces_dir = staged_name(o.video, "pieces");
        if (mkdir(pieces_dir.c_str(), 0755) != 0) {
            error = "cannot write in " + parent_directory(o.video) + ": " + std::strerror(errno);
            return false;
        }
        staged_track(pieces_dir, true);
        for (size_t i = 0; i < pass.pieces.size(); ++i)
            pass.pieces[i].output = pieces_dir + "/piece_" + std::to_string(i) + o.preset->extension;
        if (!run_pieces(pass.pieces, piece_arguments(o, pass.data_dir), "video", error)) return false;
        if (!join_pieces(pass.pieces, pieces_dir + "/pieces.txt", audio, *o.preset, staging.video, error)) return false;
        staged_discard(pieces_dir);
    } else {
        if (!ffmpeg_start(o.width, o.height, *o.preset, audio, staging.video, error)) return false;
        if (!run_frames(pass.music_path, pass.wanted, video_sink, nullptr, "video", error)) return false;
        if (!ffmpeg_finish(error) || interrupted) return false;
    }
    if (interrupted) {
        error = "interrupted";
        return false;
    }
    staged_discard(staging.wav);
    if (o.loudnorm) staged_discard(audio);
    if (!staged_commit(staging.video, o.video, error)) return false;
    std::fprintf(stderr, "demo-capture: wrote %s: %lld frames, %s, %s, %s%s\n", o.video.c_str(),
                 (long long)plan.frame_count, seconds_text(plan.frame_count).c_str(), size_text(o).c_str(),
                 o.preset->name.empty() ? "H.264 and AAC" : ("preset " + o.preset->name).c_str(),
                 pieces_text(pass.pieces).c_str());
    if (o.loudnorm) std::fprintf(stderr, "demo-capture: %s\n", loudness_summary.c_str());
    return true;
}

// PNG frames and audio.wav in one directory, drawn here or in pieces.
bool write_frames(const CaptureOptions& o, FirstPass& pass, const Staging& staging, std::string& error)
{
    const CapturePlan& plan = pass.plan;
    if (!write_wav(staging.dir + "/audio.wav", plan.first_frame * frame_samples, plan.frame_count * frame_samples,
                   error))
        return false;
    if (parallel(pass)) {
        for (Piece& p : pass.pieces) p.output = staging.dir;
        if (!run_pieces(pass.pieces, piece_arguments(o, pass.data_dir), "frames", error)) return false;
    } else {
        FramesOutput frames{staging.dir, 0};
        if (!run_frames(pass.music_path, pass.wanted, png_sink, &frames, "frames", error)) return false;
    }
    if (!staged_commit(staging.dir, o.frames, error)) return false;
    std::fprintf(stderr, "demo-capture: wrote %s: %lld PNG frames, %s, %s, and audio.wav%s\n", o.frames.c_str(),
                 (long long)plan.frame_count, seconds_text(plan.frame_count).c_str(), size_text(o).c_str(),
                 pieces_text(pass.pieces).c_str());
    return true;
}

// One still per scene and the contact sheet of the ten.
bool write_stills(const CaptureOptions& o, const FirstPass& pass, StillsOutput& stills, const Staging& staging,
                  std::string& error)
{
    stills.dir = o.stills.empty() ? std::string() : staging.dir;
    if (!run_frames(pass.music_path, pass.wanted, still_sink, &stills, "stills", error)) return false;
    // A sheet per moment: its ten pictures, which were drawn in play order.
    std::vector<uint8_t> sheet;
    for (size_t m = 0; m < o.ats.size(); ++m) {
        std::vector<std::vector<uint8_t>> pictures;
        for (size_t i = 0; i < stills.pictures.size(); ++i)
            if (stills.moments[i] == int(m)) pictures.push_back(stills.pictures[i]);
        sheet = make_contact_sheet(pictures, picture_layout.picture_width, picture_layout.picture_height);
        if (o.stills.empty()) continue;
        const std::string moment = o.ats.size() > 1 ? "_at_" + o.at_texts[m] : "";
        const std::string path = staging.dir + "/contact_sheet" + moment + ".png";
        if (!write_png_rgba(path.c_str(), sheet_width, sheet_height, sheet)) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    // --sheet goes with one moment only (parse_options): the sheet made last.
    if (!o.sheet.empty() && !write_png_rgba(staging.sheet.c_str(), sheet_width, sheet_height, sheet)) {
        error = "cannot write " + staging.sheet + ": " + std::strerror(errno);
        return false;
    }
    if (!o.stills.empty() && !staged_commit(staging.dir, o.stills, error)) return false;
    if (!o.sheet.empty() && !staged_commit(staging.sheet, o.sheet, error)) return false;
    std::string moments;
    for (double at : o.ats) moments += (moments.empty() ? "" : ", ") + seconds_text(int64_t(std::lround(at * 60.0)));
    std::fprintf(stderr, "demo-capture: wrote %s%s%s: ten stills at %s into each scene\n", o.stills.c_str(),
                 !o.stills.empty() && !o.sheet.empty() ? " and " : "", o.sheet.c_str(), moments.c_str());
    return true;
}

// The options with every output path made absolute: paths are taken from
// where we were started, the demo's files then read from the data directory,
// as the demo reads them from its own.
CaptureOptions with_absolute_paths(CaptureOptions o)
{
    for (std::string* path : {&o.video, &o.frames, &o.stills, &o.sheet})
        if (!path->empty()) *path = absolute_path(*path);
    return o;
}

int capture(const CaptureOptions& given)
{
    watch_interrupts();
    const CaptureOptions o = with_absolute_paths(given);
    plan_picture(o.width, o.height, o.wide, o.supersample);
    std::string error;

    const std::string data_named = (o.data_found ? "the data folder " : "--data ") + o.data_dir;
    if (!is_directory(o.data_dir)) return fail(data_named + ": no such directory");
    FirstPass pass;
    pass.data_dir = absolute_path(o.data_dir);
    pass.music_path = pass.data_dir + "/music.it";
    if (!is_directory(pass.data_dir + "/imgz"))
        return fail(data_named +
                    "/imgz: no such directory (the 25 images of the demo; --data DIR names "
                    "the directory holding music.it and imgz/)");
    if (!o.video.empty() && !ffmpeg_found())
        return fail(std::string("ffmpeg is not on PATH, and the video needs it; ") + ffmpeg_install_hint +
                    " (or write PNG frames and a WAV file with --frames DIR)");
    Staging staging;
    if (!stage_outputs(o, staging, error)) return fail(error);
    if (chdir(pass.data_dir.c_str()) != 0) return fail("cannot enter " + pass.data_dir + ": " + std::strerror(errno));

    // First pass: the frames to write, the audio under them.
    const bool stills = !o.stills.empty() || !o.sheet.empty();
    const int64_t max_frames = o.max_seconds > 0 ? int64_t(std::floor(o.max_seconds * 60.0 + 1e-9)) : 0;
    if (o.max_seconds > 0 && max_frames == 0) return fail("--max-seconds is shorter than one frame (1/60 s)");
    audio_store_clear();
    music_audio_sink = stills ? nullptr : audio_store_sink;
    if (!make_plan(pass.music_path, o.first_order, o.last_order < 0 ? 0xFFFF : o.last_order, max_frames, pass.plan,
                   error))
        return fail(error);
    music_audio_sink = nullptr;
    if (o.orders_given && o.last_order >= plan_num_orders())
        return fail("--orders " + std::to_string(o.first_order) + "-" + std::to_string(o.last_order) +
                    ": the music has orders 0 to " + std::to_string(plan_num_orders() - 1));
    if (pass.plan.music_ran_out)
        std::fprintf(stderr, "demo-capture: note: the music ends before the timeline's end (order 18, row 38)\n");

    StillsOutput still_output;
    if (stills) {
        if (!still_frames(o, pass, still_output, error)) return fail(error);
    } else {
        pass.wanted = frames_from(pass.plan.first_frame, pass.plan.frame_count);
        pass.pieces = split_range(pass.plan, o.jobs > 0 ? o.jobs : core_count());
    }
    if (!parallel(pass) && !open_picture(o, error)) return fail(error);

    // Second pass: the frames.
    bool written;
    if (!o.video.empty())
        written = write_video(o, pass, staging, error);
    else if (!o.frames.empty())
        written = write_frames(o, pass, staging, error);
    else
        written = write_stills(o, pass, still_output, staging, error);
    if (!written) return fail(error);
    if (!parallel(pass)) offscreen_close();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CaptureOptions options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "demo-capture: %s\n\n%s", error.c_str(), capture_usage().c_str());
        return 2;
    }
    if (options.show_help) {
        std::fputs(capture_usage().c_str(), stdout);
        return 0;
    }
    progress_quiet = options.quiet;
    if (options.data_dir.empty()) {
        options.data_dir = find_data_folder();
        options.data_found = true;
    }
    if (options.piece_first >= 0) return draw_piece(options);
    return capture(options);
}
