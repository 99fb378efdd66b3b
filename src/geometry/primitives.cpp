// Placeholder until the primitives land.
#include "geometry/primitives.h"

void draw_quad(float, float, signed char) {}
void draw_box(float, float, float, float, float, float, float) {}
void draw_prism() {}
