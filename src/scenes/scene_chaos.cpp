// scene_chaos.cpp: scene 7, the ground grid as a cloud of tumbling prisms that
// rise and sink with one slow common swell, and a small title card at the left.
#include <GL/gl.h>
#include <cmath>

#include "geometry/primitives.h"
#include "geometry/visibility.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

// The height of grid record `index` at scene time t: each point's own
// amplitude is the sine of x^2 + z^2 radians, a fixed scattered value; every
// point crosses the ground plane together.
static float chaos_height(int index, float t)
{
    const float x = grid_points[index].x;
    const float z = grid_points[index].z;
    return static_cast<float>(60.0 * std::sin(static_cast<double>(x * x + z * z)) *
                              std::sin(static_cast<double>(t * 0.025f)));
}

// The prism of record `index` at height y, tumbling by scene time t.
static void draw_chaos_prism(int index, float t, float y)
{
    glPushMatrix();
    glTranslatef(grid_points[index].x, y, grid_points[index].z);
    glBindTexture(GL_TEXTURE_2D, tex_cloud1);
    glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    glRotatef(t * 6.0f, 1.0f, 0.0f, 0.0f);
    glPushMatrix();
    glRotatef(t * 6.0f, 0.0f, 1.0f, 1.0f);
    draw_prism();
    glPopMatrix();
    glPopMatrix();
}

void scene_chaos()
{
    const float t = relaxed(demo_state.scene_time);
    const float s = relaxed(demo_state.spin_time);

    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslatef(0.0f, -10.0f, -130.0f);
    glRotatef(10.0f * std::sin(t * 0.06666667f), 1.0f, 0.0f, 0.0f);
    glRotatef(s * 0.5f, 0.0f, 1.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    // A prism whose bounding sphere lies outside the view only makes the
    // state-setting calls of drawing it: texture, colour, normal.
    ViewPlanes view;
    load_view_planes(view);
    for (int index = 0; index < grid_size; ++index) {
        const float now = relaxed(demo_state.scene_time);  // read afresh for every prism, as drawing one does
        const float y = chaos_height(index, now);
        if (outside_view(view, grid_points[index].x, y, grid_points[index].z, prism_bound_radius)) {
            glBindTexture(GL_TEXTURE_2D, tex_cloud1);
            glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
            skip_prism();
        } else {
            draw_chaos_prism(index, now, y);
        }
    }
    glPopMatrix();

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTranslatef(-1.1f, 0.0f, 0.0f);
    draw_box(0.25f, 0.8f, 0.0f, tex_chaos, 1.0f, 0.0f, 0.0f);
    glPopMatrix();
}
