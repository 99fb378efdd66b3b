// startup.cpp: the program's entry, its start-up and the small GLUT callbacks.
//
// demo_main (main thread) first reads the command line (command_line.h):
// --help and --version print and end with status 0, any other argument prints
// the help on stderr and ends with status 2, in each case before anything is
// opened, with no display needed; --window and --monitor NAME stand for
// DEMO_WINDOW=1 and DEMO_MONITOR=NAME, and GLUT is given no argument. It then
// prepares the single way out (process_end.h), keeps
// the window system's messages off the terminal, opens the full-screen
// display (full_screen.h: game mode where the screen really changes to
// 640x480, otherwise a full-screen window; the picture keeps its 4:3 frame,
// centred, with black around it), loads the textures and the music from the
// data folder (platform/data/data_folder.h: DEMO_DATA, the working directory or
// the program's own), opens the audio output, registers the callbacks,
// builds the fixed geometry, starts the 20 ms tick and the music, and hands
// over to GLUT's main loop, which never returns.
//
// Callbacks, all on the main thread: display draws a frame and swaps (unless
// the X server already showed it, present.h), reshape sets the viewport, the
// projection and the OpenGL state fixed for the whole run, keyboard ends the
// demo on Escape, Q or q, idle answers an end asked for elsewhere and asks for
// the next frame, window_closed ends the demo on the window manager's close,
// window_status follows the window being hidden (minimised): then no frame is
// drawn and the loop waits instead of spinning, looking for an end every
// 20 ms, while the music and the tick go on; shown again, the next frame is
// that of the current moment.
// A failed load leaves a texture id or the music handle 0 and the demo goes
// on: without music no row is ever heard, so the title plays, silent, and
// the demo does not end by itself (a quit key, a signal or the window's close
// end it). Nothing is printed unless DEMO_VERBOSE=1 asks: then one line names
// the data folder and what of music.it or imgz/ was missing or unreadable. Every end goes through end_process,
// which leaves full-screen mode first; the clean-up that does so is set before
// full-screen mode is entered, and a thread that ends the process in a stuck
// main thread's place puts the video mode back itself.
//
// DEMO_TEST_STALL_SECONDS=S (a test hook, for the end-to-end test of a stuck
// main thread): the first frame drawn S seconds or more after start-up never
// returns, the main thread sleeping inside display. Unset, or anything but a
// positive number, it does nothing.
#include "driver/startup.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "driver/command_line.h"
#include "driver/fixed_state.h"
#include "driver/frame.h"
#include "driver/full_screen.h"
#include "driver/present.h"
#include "driver/tick_timer.h"
#include "geometry/mesh.h"
#include "geometry/visibility.h"
#include "platform/audio/audio.h"
#include "platform/data/data_folder.h"
#include "platform/data/data_report.h"
#include "platform/process/process_end.h"
#include "platform/process/verbose.h"
#include "scenes/scenes.h"
#include "state/music_handle.h"
#include "state/textures.h"

namespace {

constexpr unsigned display_mode = GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH;  // 18
constexpr const char* game_mode = "640x480:32@60";
constexpr int picture_width = 640, picture_height = 480;
constexpr const char* music_file = "music.it";
constexpr int output_rate = 44100;
constexpr int usage_status = 2;  // a command line refused

// The window manager's close (or any close of the window from outside).
void window_closed() { end_process(demo_exit_status); }

// The test hook's moment (see above); main thread. No stall when unset.
bool stall_set;
std::chrono::steady_clock::time_point stall_at;

void read_stall_from_environment()
{
    const char* text = std::getenv("DEMO_TEST_STALL_SECONDS");
    if (!text) return;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds > 0.0 && seconds < 1e6)) return;
    stall_set = true;
    stall_at = std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

void stall_when_due()
{
    if (!stall_set || std::chrono::steady_clock::now() < stall_at) return;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// --help, --version or a refused line: prints and ends at once, before
// anything is opened or any thread started. A help or version that cannot be
// written (stdout closed or full) ends with status 1.
[[noreturn]] void answer_command_line(const CommandLine& line, const char* program_path)
{
    if (line.action == refuse_usage) {
        std::fprintf(stderr, "%s: %s\n%s", "prism-weather", line.complaint.c_str(),
                     usage_text(program_path, data_folder).c_str());
        std::exit(usage_status);
    }
    const std::string text = line.action == show_help ? usage_text(program_path, data_folder) : version_text();
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    std::exit(written ? 0 : 1);
}

// With DEMO_VERBOSE=1: one line on stderr when music.it or images of imgz/
// did not load, naming the data folder; nothing when all loaded.
void report_data()
{
    const std::string line = data_report(data_folder, music_fault(data_file(music_file), music_handle != 0),
                                         images_fault(data_file("imgz"), textures_loaded(), texture_count));
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void start_music()
{
    audio_open_output(output_rate);
    music_handle = audio_load_music(data_file(music_file).c_str());
    audio_start();
}

void display()
{
    stall_when_due();
    present_begin();
    draw_frame();
    if (!present_end()) glutSwapBuffers();
}

void reshape(int width, int height)
{
    if (height == 0) height = 1;
    // In a 640x480 window the frame fills it. In any other the frame is drawn
    // at 640x480 into the picture's framebuffer, which display scales into the
    // window; without that framebuffer it is drawn straight into the largest
    // centred 4:3 rectangle. Either way the rest of the window stays black.
    const PictureRect viewport = frame_viewport(width, height);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    set_fixed_state();
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27 || key == 'Q' || key == 'q') end_process(demo_exit_status);
}

void idle()
{
    answer_end_request();  // an end asked for by a signal, the timer thread or Xlib
    glutPostRedisplay();
}

namespace {

constexpr int hidden_poll_ms = 20;

// Whether the window is hidden (minimised, unmapped), and which hiding the
// poll below belongs to (a poll of an earlier hiding stops by itself); main
// thread only.
bool window_hidden;
int hiding;

// While hidden GLUT has no idle callback and sleeps between events: this
// timer answers an end asked for elsewhere in the idle callback's place.
void poll_while_hidden(int of_hiding)
{
    if (!window_hidden || of_hiding != hiding) return;
    answer_end_request();
    glutTimerFunc(hidden_poll_ms, poll_while_hidden, of_hiding);
}

}  // namespace

void window_status(int state)
{
    const bool hidden = state == GLUT_HIDDEN;
    if (hidden == window_hidden) return;
    window_hidden = hidden;
    if (hidden) {
        glutIdleFunc(nullptr);
        glutTimerFunc(hidden_poll_ms, poll_while_hidden, ++hiding);
    } else {
        glutIdleFunc(idle);
        glutPostRedisplay();
    }
}

void demo_main(int argc, char** argv)
{
    CommandLine line = parse_command_line(argc, argv);
    add_environment(line, std::getenv("DEMO_WINDOW"), std::getenv("DEMO_MONITOR"));
    data_folder = find_data_folder();
    if (line.action != run_demo) answer_command_line(line, argv[0]);
    prepare_process_end();  // before any other thread starts
    read_stall_from_environment();
    quiet_window_system();
    // GLUT sees the program's name only: every argument was ours.
    int glut_argc = 1;
    char* glut_argv[] = {argv[0], nullptr};
    glutInit(&glut_argc, glut_argv);
    glutInitDisplayMode(display_mode);
    glutGameModeString(game_mode);
    // Set before entering: an end inside glutEnterGameMode puts the mode back.
    set_end_cleanup(leave_full_screen);
    set_stuck_end_cleanup(restore_video_mode);
    enter_full_screen(picture_width, picture_height, line.window,
                      line.monitor.empty() ? nullptr : line.monitor.c_str());
    load_textures();
    start_music();
    if (verbose_errors()) report_data();
    glutSetCursor(GLUT_CURSOR_NONE);
    present_open();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(idle);
    glutWindowStatusFunc(window_status);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutCloseFunc(window_closed);
    build_grid();
    build_meshes();
    read_draw_all_from_environment();
    start_timer();
    audio_play(music_handle, 0, 0);
    glutMainLoop();
    end_process(demo_exit_status);  // glutMainLoop does not return
}
