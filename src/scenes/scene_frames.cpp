// scene_frames.cpp: scene 3, a tumbling fan of 91 faint picture cards and two
// captions fading in one after the other.
#include <GL/gl.h>

#include "geometry/primitives.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

void scene_frames()
{
    const float t = relaxed(demo_state.scene_time);

    glDisable(GL_LIGHTING);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -15.0f);
    glRotatef(10.0f * t, -1.0f, 1.0f, 0.0f);

    // The float counter's rounding ends the fan at a = 282.73489, the 91st card.
    float a = 0.0f;
    do {
        glPushMatrix();
        glColor4f(0.6f, 0.6f, 0.7f, 0.1f);
        glRotatef(a, 1.0f, 0.0f, 0.0f);
        glRotatef(2.0f * t + a, 0.0f, 1.0f, 0.0f);
        glRotatef(t - a, 0.0f, 0.0f, 1.0f);
        draw_box(7.0f, 8.0f, 0.0f, tex_m4, 1.0f, 0.0f, 0.0f);
        glPopMatrix();
        a += 3.1415f;
    } while (a < 282.735f);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-6.8f, 0.0f, -10.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.05f * t - 0.5f);
    draw_quad(1.0f, 2.5f, static_cast<signed char>(tex_notice));
    glPopMatrix();

    glPushMatrix();
    glTranslatef(6.0f, 0.0f, -10.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.05f * t - 1.3f);
    draw_quad(1.0f, 4.0f, static_cast<signed char>(tex_thebeauty));
    glPopMatrix();
}
