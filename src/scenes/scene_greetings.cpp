// Placeholder until the scene lands.
#include "scenes/scenes.h"

void scene_greetings() {}
int greet_index(float) { return 0; }
