// startup.h: the program's entry and the GLUT callbacks that are not about
// drawing a frame.
//
// demo_main runs the start-up sequence on the main thread and never returns.
// music_handle is written once by start_music, before the timer starts, and
// only read afterwards (by the play call and by every tick).
#pragma once

#include <cstdint>

extern uint32_t music_handle;  // written by start_music only; 0 when loading failed

[[noreturn]] void demo_main(int argc, char** argv);
void start_music();
void display();  // draw_frame, then swap the buffers
void reshape(int width, int height);
void keyboard(unsigned char key, int x, int y);
void idle();
