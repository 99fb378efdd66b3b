// scene_rows.cpp: scene 5, five rows of fourteen tumbling prisms far away, a
// white wheel and ring to the right, and a picture card with a pulsing caption.
#include <GL/gl.h>
#include <cmath>

#include "geometry/mesh.h"
#include "geometry/primitives.h"
#include "geometry/visibility.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

void scene_rows()
{
    const float t = relaxed(demo_state.scene_time);
    const float s = relaxed(demo_state.spin_time);

    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);

    // 5 x 14 prisms; each turns with the phase x * y, so the middle row turns
    // in step. They keep tex_cloud1 and the texture coordinate of the cloud layer.
    // A prism whose bounding sphere lies outside the view (the ends of the
    // rows, off the sides) only sets its colour and leaves its normal.
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -100.0f);
    ViewPlanes view;
    load_view_planes(view);
    for (int y = -18; y <= 18; y += 9) {
        glPushMatrix();
        glTranslatef(0.0f, static_cast<float>(y), 0.0f);
        for (int x = -100; x < 100; x += 15) {
            if (outside_view(view, static_cast<float>(x), static_cast<float>(y), 0.0f, prism_bound_radius)) {
                glColor4f(1.0f, 1.0f, 1.0f, 0.7f);
                skip_prism();
                continue;
            }
            glPushMatrix();
            glTranslatef(static_cast<float>(x), 0.0f, 0.0f);
            glRotatef(-(4.0f * t + static_cast<float>(x * y)), 1.0f, 0.0f, 0.0f);
            glColor4f(1.0f, 1.0f, 1.0f, 0.7f);
            draw_prism();
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();

    // The wheel pair, to the right, spinning about its axle.
    glPushMatrix();
    glRotatef(-20.0f, 0.0f, 1.0f, 0.0f);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -20.0f);
    glRotatef(2.0f * s, 1.0f, 0.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    mesh_wheel();
    glColor4f(1.0f, 1.0f, 1.0f, 0.6f);
    mesh_ring();
    glPopMatrix();
    glPopMatrix();

    // The picture card and its caption, which passes over it by the less-or-equal depth test.
    glPushMatrix();
    glTranslatef(-5.0f, 0.0f, -10.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    draw_box(8.0f, 6.6f, 0.0f, tex_cameo, 1.0f, 0.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, (std::sin(0.33333334f * t) + 1.0f) * 0.5f);
    glTranslatef(0.6f, -2.0f, 0.0f);
    draw_box(1.5f, 6.0f, 0.0f, tex_dmove, 1.0f, 0.0f, 0.0f);
    glPopMatrix();
}
