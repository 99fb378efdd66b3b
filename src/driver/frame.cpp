// Placeholder until frame composition lands.
#include "driver/frame.h"

int twinkle_index;
float twinkle_alpha[twinkle_columns];

void draw_frame() {}
void draw_cloud_layer() {}
void draw_cloud_veil() {}
void draw_twinkles() {}
void draw_twinkle_pair(int) {}
void draw_letterbox() {}
void choose_twinkle() {}
