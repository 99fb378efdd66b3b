// Placeholder until the scene lands.
#include "scenes/scenes.h"

void scene_chaos() {}
void draw_chaos_prism(int) {}
