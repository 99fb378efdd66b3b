// frame.h: the composition of one frame.
//
// draw_frame() draws a whole frame into the current OpenGL context, everything
// but the buffer swap: per-frame state, the cloud background layer, the current
// scene, the veil, the twinkle rows and the letterbox bars. It needs the fixed
// state of reshape and reads DemoState as it goes. Main thread (or a test or
// tool thread that owns the context); twinkle_index and twinkle_alpha belong to
// it alone.
#pragma once

constexpr int twinkle_columns = 18;

extern int twinkle_index;                     // chosen anew every frame, 0 to 18
extern float twinkle_alpha[twinkle_columns];  // written by draw_twinkle_pair only

void draw_frame();

// The three stages of draw_frame, for tests and tools that look in between:
// begin_frame leaves the scene entry state; draw_scene dispatches on scene_id
// and says whether the last test drew the finale.
void begin_frame();
bool draw_scene();

void draw_cloud_layer();
void draw_cloud_veil();
void draw_twinkles();
void draw_twinkle_pair(int column);
void draw_letterbox();
void choose_twinkle();  // step 1 of a frame: twinkle_index from rand()
