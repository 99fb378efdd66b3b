// Placeholder until the scene lands.
#include "scenes/scenes.h"

void scene_frames() {}
