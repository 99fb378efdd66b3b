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
// a video are joined at the end. Every output is written under a temporary
// name beside its final one and renamed when whole. Failures (unreadable or
// unusable music.it, missing images, an output that cannot be written, no
// ffmpeg, no EGL, an interruption) print one line on stderr, remove what was
// written and end with status 1 (130 after SIGINT/SIGTERM).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "platform/data_folder.h"
#include "platform/offscreen.h"
#include "progress.h"
#include "scenes/scenes.h"
#include "staged_output.h"
#include "state/textures.h"
#include "wav_file.h"

namespace {

// Set up by capture() before the frames run; read by the sinks.
std::string staging_dir;                         // --frames or --stills directory, temporary name
int64_t index_offset = 0;                        // name of the first PNG frame (a piece's first index)
std::vector<std::vector<uint8_t>> still_pixels;  // the stills' 4:3 pictures, in play order
std::vector<int> still_scenes;                   // their scene ids
bool is_piece = false;                           // this process draws one piece for another
bool data_given = false;                         // --data on the command line (else found as the demo does)

int fail(const std::string& message)
{
    progress_finish();
    ffmpeg_abort();
    staged_discard_all();
    // An interrupted piece leaves the message to the process that started it.
    if (interrupted && !is_piece)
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

bool make_staging_dir(const std::string& final_path, std::string& error)
{
    if (!directory_free(final_path, error)) return false;
    staging_dir = staged_name(final_path, "partial");
    if (mkdir(staging_dir.c_str(), 0755) != 0) {
        error = "cannot write in " + parent_directory(final_path) + ": " + std::strerror(errno);
        return false;
    }
    staged_track(staging_dir, true);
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

bool video_sink(int64_t, int64_t, const std::vector<uint8_t>& picture, int, std::string& error)
{
    return ffmpeg_write_frame(frame_from_picture(picture), error);
}

bool write_frame_png(const std::string& path, const std::vector<uint8_t>& picture)
{
    return write_png_rgba(path.c_str(), picture_layout.frame_width, picture_layout.frame_height,
                          frame_from_picture(picture));
}

bool png_sink(int64_t, int64_t index, const std::vector<uint8_t>& picture, int, std::string& error)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(index_offset) + index);
    const std::string path = staging_dir + name;
    if (write_frame_png(path, picture)) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

bool still_sink(int64_t, int64_t index, const std::vector<uint8_t>& picture, int scene, std::string& error)
{
    still_pixels.push_back(picture);
    still_scenes.push_back(scene);
    if (staging_dir.empty()) return true;
    char name[40];
    std::snprintf(name, sizeof name, "/%02lld_scene_%d.png", (long long)index + 1, scene);
    const std::string path = staging_dir + name;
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
int capture_piece(const CaptureOptions& o)
{
    is_piece = true;
    watch_interrupts();
    fcntl(3, F_SETFD, FD_CLOEXEC);  // the progress pipe is ours, not ffmpeg's
    progress_report_fd = 3;
    std::string error;
    if (chdir(o.data_dir.c_str()) != 0) return fail("cannot enter " + o.data_dir + ": " + std::strerror(errno));
    const std::string music_path = o.data_dir + "/music.it";
    if (!open_picture(o, error)) return fail(error);
    const std::vector<int64_t> wanted = frames_from(o.piece_first, o.piece_count);
    if (!o.video.empty()) {
        if (!ffmpeg_start(o.width, o.height, *o.preset, "", o.piece_output, error)) return fail(error);
        if (!run_frames(music_path, wanted, video_sink, "video", error)) return fail(error);
        if (!ffmpeg_finish(error) || interrupted) return fail(error);
    } else {
        staging_dir = o.piece_output;
        index_offset = o.piece_index;
        if (!run_frames(music_path, wanted, png_sink, "frames", error)) return fail(error);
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

int capture(CaptureOptions o)
{
    watch_interrupts();
    plan_picture(o.width, o.height, o.wide, o.supersample);
    std::string error;

    // Paths are taken from where we were started; the demo's files are then
    // read from the data directory, as the demo reads them from its own.
    for (std::string* path : {&o.video, &o.frames, &o.stills, &o.sheet})
        if (!path->empty()) *path = absolute_path(*path);
    const std::string data_named = (data_given ? "--data " : "the data folder ") + o.data_dir;
    if (!is_directory(o.data_dir)) return fail(data_named + ": no such directory");
    const std::string data_dir = absolute_path(o.data_dir);
    const std::string music_path = data_dir + "/music.it";
    if (!is_directory(data_dir + "/imgz"))
        return fail(data_named +
                    "/imgz: no such directory (the 25 images of the demo; --data DIR names "
                    "the directory holding music.it and imgz/)");
    if (!o.video.empty() && !ffmpeg_found())
        return fail(std::string("ffmpeg is not on PATH, and the video needs it; ") + ffmpeg_install_hint +
                    " (or write PNG frames and a WAV file with --frames DIR)");

    std::string wav_temp, mp4_temp, sheet_temp;
    bool ok = true;
    if (!o.video.empty())
        ok = make_staging_file(o.video, "audio", wav_temp, error) &&
            make_staging_file(o.video, "partial", mp4_temp, error);
    if (ok && !o.frames.empty()) ok = make_staging_dir(o.frames, error);
    if (ok && !o.stills.empty()) ok = make_staging_dir(o.stills, error);
    if (ok && !o.sheet.empty()) ok = make_staging_file(o.sheet, "partial", sheet_temp, error);
    if (!ok) return fail(error);
    if (chdir(data_dir.c_str()) != 0) return fail("cannot enter " + data_dir + ": " + std::strerror(errno));

    // First pass: the frames to write, the audio under them.
    const bool stills = !o.stills.empty() || !o.sheet.empty();
    const int64_t max_frames = o.max_seconds > 0 ? int64_t(std::floor(o.max_seconds * 60.0 + 1e-9)) : 0;
    if (o.max_seconds > 0 && max_frames == 0) return fail("--max-seconds is shorter than one frame (1/60 s)");
    audio_store_clear();
    music_audio_sink = stills ? nullptr : audio_store_sink;
    CapturePlan plan;
    if (!make_plan(music_path, o.first_order, o.last_order < 0 ? 0xFFFF : o.last_order, max_frames, plan, error))
        return fail(error);
    music_audio_sink = nullptr;
    if (o.orders_given && o.last_order >= plan_num_orders())
        return fail("--orders " + std::to_string(o.first_order) + "-" + std::to_string(o.last_order) +
                    ": the music has orders 0 to " + std::to_string(plan_num_orders() - 1));
    if (plan.music_ran_out)
        std::fprintf(stderr, "demo-capture: note: the music ends before the timeline's end (order 18, row 38)\n");

    std::vector<int64_t> wanted;
    std::vector<Piece> pieces;
    if (stills) {
        const int64_t offset = int64_t(std::ceil(o.at * 60.0 - 1e-9));
        for (int s : plan.play_order) {
            if (s < 1 || s > scene_count || plan.scene_start[s] < 0)
                return fail("the timeline never shows all ten scenes with this music");
            const int64_t length = plan.scene_end[s] - plan.scene_start[s];
            if (offset >= length)
                return fail("--at " + seconds_text(int64_t(std::lround(o.at * 60.0))) + " is past the end of scene " +
                            std::to_string(s) + ", which lasts " + seconds_text(length) + "; choose a smaller --at");
            wanted.push_back(plan.scene_start[s] + offset);
        }
    } else {
        wanted = frames_from(plan.first_frame, plan.frame_count);
        pieces = split_range(plan, o.jobs > 0 ? o.jobs : core_count());
    }
    const bool parallel = pieces.size() > 1;
    if (!parallel && !open_picture(o, error)) return fail(error);

    // Second pass: the frames.
    const int64_t first_sample = plan.first_frame * frame_samples;
    const int64_t samples = plan.frame_count * frame_samples;
    if (!o.video.empty()) {
        if (!write_wav(wav_temp, first_sample, samples, error)) return fail(error);
        std::string audio = wav_temp, loudness_summary;
        if (o.loudnorm) {
            if (!make_staging_file(o.video, "loudnorm", audio, error)) return fail(error);
            if (!normalise_loudness(wav_temp, audio, loudness_summary, error)) return fail(error);
        }
        if (parallel) {
            const std::string pieces_dir = staged_name(o.video, "pieces");
            if (mkdir(pieces_dir.c_str(), 0755) != 0)
                return fail("cannot write in " + parent_directory(o.video) + ": " + std::strerror(errno));
            staged_track(pieces_dir, true);
            for (size_t i = 0; i < pieces.size(); ++i)
                pieces[i].output = pieces_dir + "/piece_" + std::to_string(i) + o.preset->extension;
            if (!run_pieces(pieces, piece_arguments(o, data_dir), "video", error)) return fail(error);
            if (!join_pieces(pieces, pieces_dir + "/pieces.txt", audio, *o.preset, mp4_temp, error)) return fail(error);
            staged_discard(pieces_dir);
        } else {
            if (!ffmpeg_start(o.width, o.height, *o.preset, audio, mp4_temp, error)) return fail(error);
            if (!run_frames(music_path, wanted, video_sink, "video", error)) return fail(error);
            if (!ffmpeg_finish(error) || interrupted) return fail(error);
        }
        if (interrupted) return fail("interrupted");
        staged_discard(wav_temp);
        if (o.loudnorm) staged_discard(audio);
        if (!staged_commit(mp4_temp, o.video, error)) return fail(error);
        std::fprintf(stderr, "demo-capture: wrote %s: %lld frames, %s, %s, %s%s\n", o.video.c_str(),
                     (long long)plan.frame_count, seconds_text(plan.frame_count).c_str(), size_text(o).c_str(),
                     o.preset->name.empty() ? "H.264 and AAC" : ("preset " + o.preset->name).c_str(),
                     pieces_text(pieces).c_str());
        if (o.loudnorm) std::fprintf(stderr, "demo-capture: %s\n", loudness_summary.c_str());
    } else if (!o.frames.empty()) {
        if (!write_wav(staging_dir + "/audio.wav", first_sample, samples, error)) return fail(error);
        if (parallel) {
            for (Piece& p : pieces) p.output = staging_dir;
            if (!run_pieces(pieces, piece_arguments(o, data_dir), "frames", error)) return fail(error);
        } else if (!run_frames(music_path, wanted, png_sink, "frames", error)) {
            return fail(error);
        }
        if (!staged_commit(staging_dir, o.frames, error)) return fail(error);
        std::fprintf(stderr, "demo-capture: wrote %s: %lld PNG frames, %s, %s, and audio.wav%s\n", o.frames.c_str(),
                     (long long)plan.frame_count, seconds_text(plan.frame_count).c_str(), size_text(o).c_str(),
                     pieces_text(pieces).c_str());
    } else {
        if (o.stills.empty()) staging_dir.clear();
        if (!run_frames(music_path, wanted, still_sink, "stills", error)) return fail(error);
        const std::vector<uint8_t> sheet =
            make_contact_sheet(still_pixels, picture_layout.picture_width, picture_layout.picture_height);
        if (!o.stills.empty()) {
            const std::string path = staging_dir + "/contact_sheet.png";
            if (!write_png_rgba(path.c_str(), sheet_width, sheet_height, sheet))
                return fail("cannot write " + path + ": " + std::strerror(errno));
        }
        if (!o.sheet.empty() && !write_png_rgba(sheet_temp.c_str(), sheet_width, sheet_height, sheet))
            return fail("cannot write " + sheet_temp + ": " + std::strerror(errno));
        if (!o.stills.empty() && !staged_commit(staging_dir, o.stills, error)) return fail(error);
        if (!o.sheet.empty() && !staged_commit(sheet_temp, o.sheet, error)) return fail(error);
        std::fprintf(stderr, "demo-capture: wrote %s%s%s: ten stills %.2f s into each scene\n", o.stills.c_str(),
                     !o.stills.empty() && !o.sheet.empty() ? " and " : "", o.sheet.c_str(), o.at);
    }
    if (!parallel) offscreen_close();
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
    data_given = !options.data_dir.empty();
    if (!data_given) options.data_dir = find_data_folder();
    if (options.piece_first >= 0) return capture_piece(options);
    return capture(options);
}
