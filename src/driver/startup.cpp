// startup.cpp: the program's entry, its start-up and the small GLUT callbacks.
//
// demo_main (main thread) opens the full-screen display, loads the textures,
// opens the audio output and the music, registers the callbacks, builds the
// fixed geometry, starts the 20 ms tick and the music, and hands over to
// GLUT's main loop, which never returns. Where the display mode cannot be
// changed (virtual X servers, many desktops and virtual machines) game mode
// would give no window at all, so a full-screen window takes its place; the
// picture keeps its 4:3 frame, centred, with black around it.
//
// Callbacks, all on the main thread: display draws a frame and swaps, reshape
// sets the viewport, the projection and the OpenGL state fixed for the whole
// run, keyboard ends the demo on Escape, Q or q, idle asks for the next frame.
// Nothing is tested or reported: a failed load leaves a texture id or the
// music handle 0 and the demo goes on. Every end goes through end_process.
#include "driver/startup.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "driver/frame.h"
#include "driver/present.h"
#include "driver/textures.h"
#include "driver/tick_timer.h"
#include "geometry/mesh.h"
#include "geometry/visibility.h"
#include "platform/audio.h"
#include "platform/process_end.h"
#include "scenes/scenes.h"

uint32_t music_handle;  // written by start_music only, before the timer starts

namespace {

constexpr unsigned display_mode = GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH;  // 18
constexpr const char* game_mode = "640x480:32@60";
constexpr int picture_width = 640, picture_height = 480;
constexpr const char* music_file = "music.it";
constexpr int output_rate = 44100;
constexpr int exit_status = 1;

void enter_full_screen()
{
    if (glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) {
        glutEnterGameMode();
        return;
    }
    glutInitWindowSize(picture_width, picture_height);
    glutCreateWindow("demo");
    glutFullScreen();
}

}  // namespace

void start_music()
{
    audio_open_output(output_rate);
    music_handle = audio_load_music(music_file);
    audio_start();
}

void display()
{
    present_begin();
    draw_frame();
    present_end();
    glutSwapBuffers();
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
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(picture_width) / double(picture_height), 0.5, 400.0);
    glEnable(GL_CULL_FACE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_MODELVIEW);
    glClearDepth(20.0);
    glEnable(GL_COLOR_MATERIAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glLoadIdentity();
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27 || key == 'Q' || key == 'q') end_process(exit_status);
}

void idle() { glutPostRedisplay(); }

void demo_main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(display_mode);
    glutGameModeString(game_mode);
    enter_full_screen();
    load_textures();
    start_music();
    glutSetCursor(GLUT_CURSOR_NONE);
    present_open();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(idle);
    build_grid();
    build_meshes();
    read_draw_all_from_environment();
    start_timer();
    audio_play(music_handle, 0, 0);
    glutMainLoop();
    end_process(exit_status);  // glutMainLoop does not return
}
