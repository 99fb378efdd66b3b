// main.cpp: demo-capture, the demo rendered offscreen to an MP4 video, PNG
// frames with a WAV file, or one still per scene with a contact sheet.
//
// A capture runs in two passes on the main thread (no other thread of ours):
// make_plan runs the timeline with the music clock to find the frames to
// write and keeps the audio; then an offscreen context (EGL, no display) is
// opened at the chosen size, the demo's start-up work is done (textures,
// grid, meshes, from the --data directory) and run_frames draws the frames
// with the demo's own draw_frame. Every output is written under a temporary
// name beside its final one and renamed when whole. Failures (unreadable or
// unusable music.it, missing images, an output that cannot be written, no
// ffmpeg, no EGL, an interruption) print one line on stderr, remove what was
// written and end with status 1 (130 after SIGINT/SIGTERM).
#include <dirent.h>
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
#include "driver/textures.h"
#include "ffmpeg_pipe.h"
#include "frame_run.h"
#include "geometry/mesh.h"
#include "geometry/visibility.h"
#include "music_clock.h"
#include "options.h"
#include "plan.h"
#include "platform/offscreen.h"
#include "progress.h"
#include "scenes/scenes.h"
#include "staged_output.h"
#include "wav_file.h"

namespace {

// Set up by capture() before the frames run; read by the sinks.
int picture_width = 640, picture_height = 480;
std::string staging_dir;                         // --frames or --stills directory, temporary name
std::vector<std::vector<uint8_t>> still_pixels;  // the stills, in play order
std::vector<int> still_scenes;                   // their scene ids

int fail(const std::string& message)
{
    progress_finish();
    ffmpeg_abort();
    staged_discard_all();
    if (interrupted)
        std::fprintf(stderr, "demo-capture: interrupted; the partial output was removed\n");
    else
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

bool video_sink(int64_t, int64_t, const std::vector<uint8_t>& rgba, int, std::string& error)
{
    return ffmpeg_write_frame(rgba, error);
}

bool png_sink(int64_t, int64_t index, const std::vector<uint8_t>& rgba, int, std::string& error)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", (long long)index);
    const std::string path = staging_dir + name;
    if (write_png_rgba(path.c_str(), picture_width, picture_height, rgba)) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

bool still_sink(int64_t, int64_t index, const std::vector<uint8_t>& rgba, int scene, std::string& error)
{
    still_pixels.push_back(rgba);
    still_scenes.push_back(scene);
    if (staging_dir.empty()) return true;
    char name[40];
    std::snprintf(name, sizeof name, "/%02lld_scene_%d.png", (long long)index + 1, scene);
    const std::string path = staging_dir + name;
    if (write_png_rgba(path.c_str(), picture_width, picture_height, rgba)) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

// The offscreen context at the chosen size, with what start-up makes once.
bool open_picture(const CaptureOptions& o, std::string& error)
{
    if (!offscreen_open(o.width, o.height)) {
        error = "cannot open an offscreen OpenGL context of " + std::to_string(o.width) + "x" +
            std::to_string(o.height) + " (Mesa's EGL with llvmpipe; is libegl-mesa0 installed?)";
        return false;
    }
    reshape(o.width, o.height);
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

int capture(CaptureOptions o)
{
    watch_interrupts();
    picture_width = o.width;
    picture_height = o.height;
    std::string error;

    // Paths are taken from where we were started; the demo's files are then
    // read from the data directory, as the demo reads them from its own.
    for (std::string* path : {&o.video, &o.frames, &o.stills, &o.sheet})
        if (!path->empty()) *path = absolute_path(*path);
    if (!is_directory(o.data_dir)) return fail("--data " + o.data_dir + ": no such directory");
    const std::string data_dir = absolute_path(o.data_dir);
    const std::string music_path = data_dir + "/music.it";
    if (!is_directory(data_dir + "/imgz"))
        return fail(o.data_dir +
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
        for (int64_t k = 0; k < plan.frame_count; ++k) wanted.push_back(plan.first_frame + k);
    }

    if (!open_picture(o, error)) return fail(error);

    // Second pass: the frames.
    const int64_t first_sample = plan.first_frame * frame_samples;
    const int64_t samples = plan.frame_count * frame_samples;
    if (!o.video.empty()) {
        if (!write_wav(wav_temp, first_sample, samples, error)) return fail(error);
        if (!ffmpeg_start(o.width, o.height, wav_temp, mp4_temp, error)) return fail(error);
        if (!run_frames(music_path, wanted, video_sink, "video", error)) return fail(error);
        if (!ffmpeg_finish(error) || interrupted) return fail(error);
        staged_discard(wav_temp);
        if (!staged_commit(mp4_temp, o.video, error)) return fail(error);
        std::fprintf(stderr, "demo-capture: wrote %s: %lld frames, %s, %dx%d, H.264 and AAC\n", o.video.c_str(),
                     (long long)plan.frame_count, seconds_text(plan.frame_count).c_str(), o.width, o.height);
    } else if (!o.frames.empty()) {
        if (!write_wav(staging_dir + "/audio.wav", first_sample, samples, error)) return fail(error);
        if (!run_frames(music_path, wanted, png_sink, "frames", error)) return fail(error);
        if (!staged_commit(staging_dir, o.frames, error)) return fail(error);
        std::fprintf(stderr, "demo-capture: wrote %s: %lld PNG frames, %s, %dx%d, and audio.wav\n", o.frames.c_str(),
                     (long long)plan.frame_count, seconds_text(plan.frame_count).c_str(), o.width, o.height);
    } else {
        if (o.stills.empty()) staging_dir.clear();
        if (!run_frames(music_path, wanted, still_sink, "stills", error)) return fail(error);
        const std::vector<uint8_t> sheet = make_contact_sheet(still_pixels, o.width, o.height);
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
    offscreen_close();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CaptureOptions options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "demo-capture: %s\n\n%s", error.c_str(), capture_usage);
        return 2;
    }
    if (options.show_help) {
        std::fputs(capture_usage, stdout);
        return 0;
    }
    progress_quiet = options.quiet;
    return capture(options);
}
