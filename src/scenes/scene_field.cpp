// Placeholder until the scene lands.
#include "scenes/scenes.h"

GridPoint grid_points[grid_size];
void build_grid() {}
void draw_field_prism(int) {}
void scene_field(int) {}
