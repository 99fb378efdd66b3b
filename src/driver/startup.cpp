// Placeholder until start-up lands.
#include "driver/startup.h"

#include <cstdlib>

uint32_t music_handle;

void demo_main(int, char**) { std::exit(1); }
void start_music() {}
void display() {}
void reshape(int, int) {}
void keyboard(unsigned char, int, int) {}
void idle() {}
