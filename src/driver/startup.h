// startup.h: the program's entry and the GLUT callbacks that are not about
// drawing a frame.
//
// demo_main runs the start-up sequence on the main thread and never returns.
// start_music loads the module into music_handle (state/music_handle.h).
#pragma once

[[noreturn]] void demo_main(int argc, char** argv);
void start_music();
void display();  // draw_frame, then swap the buffers (or the X server shows it)
void reshape(int width, int height);
void keyboard(unsigned char key, int x, int y);
void idle();
void window_status(int state);  // GLUT_HIDDEN (minimised): nothing drawn, no spinning
