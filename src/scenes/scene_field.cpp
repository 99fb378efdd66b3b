// scene_field.cpp: the prism field (scene 2 with its captions, the background
// of scene 4 without) and the ground grid it stands on, which the chaos field
// shares.
#include <GL/gl.h>
#include <cmath>

#include "geometry/primitives.h"
#include "geometry/visibility.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

GridPoint grid_points[grid_size];  // written by build_grid only, at start-up

void build_grid()
{
    // 40 x 40 points 11 apart from -220 up to (not including) 220, x running
    // fastest: record 40 * row + column, record 820 at the origin.
    int index = 0;
    for (int z = -220; z < 220; z += 11)
        for (int x = -220; x < 220; x += 11) {
            grid_points[index].x = static_cast<float>(x);
            grid_points[index].z = static_cast<float>(z);
            grid_points[index].w = 0.0f;
            ++index;
        }
}

// The distance of grid record `index` from the origin and its height on the
// outward wave at scene time t.
static void field_wave(int index, float t, float& r, float& h)
{
    const float x = grid_points[index].x;
    const float z = grid_points[index].z;
    r = std::sqrt(x * x + z * z);
    h = 7.0f * std::sin(r / 12.0f - t / 8.0f);
}

// The prism of record `index`, r from the origin and h high, turned by scene time t.
static void draw_field_prism(int index, float t, float r, float h)
{
    glBindTexture(GL_TEXTURE_2D, tex_cloud1);
    glPushMatrix();
    glTranslatef(grid_points[index].x, h, grid_points[index].z);
    glRotatef(r, 1.0f, 1.0f, 0.0f);  // tilted by its distance from the origin
    glRotatef(t, 0.0f, 1.0f, 0.0f);  // spinning about its own axis
    draw_prism();
    glPopMatrix();
}

void scene_field(int with_captions)
{
    const float t = relaxed(demo_state.scene_time);
    const float s = relaxed(demo_state.spin_time);

    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslatef(0.0f, -10.0f, -130.0f);
    glRotatef(30.0f + 20.0f * std::sin(0.05f * s), 1.0f, 0.0f, 0.0f);  // rocking view
    glRotatef(0.5f * s, 0.0f, 1.0f, 0.0f);
    glColor4ub(255, 255, 255, 50);
    // A prism whose bounding sphere lies outside the view only binds its texture
    // and leaves its normal, as drawing it would.
    ViewPlanes view;
    load_view_planes(view);
    for (int index = 0; index < grid_size; ++index) {
        const float now = relaxed(demo_state.scene_time);  // read afresh for every prism, as drawing one does
        float r, h;
        field_wave(index, now, r, h);
        if (outside_view(view, grid_points[index].x, h, grid_points[index].z, prism_bound_radius)) {
            glBindTexture(GL_TEXTURE_2D, tex_cloud1);
            skip_prism();
        } else {
            draw_field_prism(index, now, r, h);
        }
    }
    glPopMatrix();

    if (with_captions == 1) {
        glDisable(GL_LIGHTING);
        const float pulse = 0.5f * std::sin(0.2f * t) + 0.4f;

        glPushMatrix();
        glTranslatef(t * 0.033333335f - 5.0f, 2.0f, -10.0f);
        glColor4f(1.0f, 1.0f, 1.0f, pulse);
        draw_quad(1.0f, 5.5f, static_cast<signed char>(tex_startmove));
        glPopMatrix();

        glPushMatrix();
        glTranslatef(6.0f - t * 0.033333335f, -2.0f, -10.0f);
        glColor4f(1.0f, 1.0f, 1.0f, pulse);
        draw_quad(1.0f, 4.5f, static_cast<signed char>(tex_veryslow));
        glPopMatrix();
    }
    glEnable(GL_DEPTH_TEST);
}
