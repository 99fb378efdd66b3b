// scenes.h: the ten scene renderers and what they share.
//
// Each scene draws one frame of itself in immediate mode from the clocks of
// DemoState, starting from the scene entry state that the cloud layer leaves
// (model-view translate (0, 0, -1), depth test off, lighting on with light 0,
// blending on, tex_cloud1 bound, colour (1, 1, 1, 0.6), normal (-1, 0, 0),
// texture coordinate (0, 1)). Scenes keep no state between frames. Main thread.
#pragma once

struct GridPoint {
    float x, y, z, w;  // ground position (x, z); y and w stay 0
};

constexpr int grid_size = 1600;
extern GridPoint grid_points[grid_size];  // written once by build_grid, read-only afterwards

void build_grid();

void scene_title();                   // scene 1
void scene_field(int with_captions);  // scene 2 (with captions), scene 4 (without)
void scene_frames();                  // scene 3
void scene_wheels();                  // scene 4, over scene_field(0)
void scene_rows();                    // scene 5
void scene_greetings();               // scene 6
int greet_index(float greet_time);
void scene_chaos();   // scene 7
void scene_tunnel();  // scene 8
void scene_globe();   // scene 9
void scene_finale();  // scene 10
