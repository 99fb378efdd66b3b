// scene_tunnel.cpp: scene 8, fifty rings of 45 prisms winding along the viewing
// axis towards the viewer under a point light (light 1) that slides along
// them, and a card fading in over the tunnel.
#include <GL/gl.h>
#include <cmath>

#include "geometry/primitives.h"
#include "geometry/visibility.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

// A ring's prisms stand on an ellipse of half-axes 40 and 20 about its centre.
static const float ring_bound_radius = 40.0f + prism_bound_radius;

void scene_tunnel()
{
    const float t = relaxed(demo_state.scene_time);

    glDisable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 2.0f * t - 100.0f);

    glPushMatrix();
    const GLfloat light_position[4] = {0.0f, 0.0f, 350.0f * std::sin(t * 0.2f) - 150.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, light_position);
    glPopMatrix();

    // The prisms keep the entry colour, tex_cloud1 and its texture coordinate.
    // A ring, or a prism, whose bounding sphere lies outside the view (beyond
    // the far plane, behind the eye, off the sides) only leaves the normal that
    // drawing its prisms leaves.
    ViewPlanes view;
    load_view_planes(view);
    for (float r = -500.0f; r < 100.0f; r += 12.0f) {
        const float a = r * 0.01f + t * 0.2f;
        const float ring_x = 10.0f * std::cos(a), ring_y = 10.0f * std::sin(a);
        if (outside_view(view, ring_x, ring_y, r, ring_bound_radius)) {
            skip_prism();
            continue;
        }
        glPushMatrix();
        glTranslatef(ring_x, ring_y, r);
        for (float k = 0.0f; k < 45.0f; k += 1.0f) {
            const float x = 40.0f * std::sin(k), y = 20.0f * std::cos(k);
            if (outside_view(view, ring_x + x, ring_y + y, r, prism_bound_radius)) {
                skip_prism();
                continue;
            }
            glPushMatrix();
            glTranslatef(x, y, 0.0f);
            glRotatef(4.0f * k, 0.0f, 0.0f, 1.0f);
            draw_prism();
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();

    glDisable(GL_LIGHT1);
    glEnable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);

    glPushMatrix();
    glDisable(GL_LIGHTING);
    glTranslatef(0.0f, 0.0f, -10.0f);
    glColor4f(1.0f, 1.0f, 1.0f, t * 0.05f);
    draw_quad(1.0f, 8.0f, static_cast<signed char>(tex_sigil));
    glPopMatrix();
}
