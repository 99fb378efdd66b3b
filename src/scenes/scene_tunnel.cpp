// scene_tunnel.cpp: scene 8, fifty rings of 45 prisms winding along the viewing
// axis towards the viewer under a point light (light 1) that slides along
// them, and a card fading in over the tunnel.
#include <GL/gl.h>
#include <cmath>

#include "driver/demo_state.h"
#include "driver/textures.h"
#include "geometry/primitives.h"
#include "scenes/scenes.h"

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
    for (float r = -500.0f; r < 100.0f; r += 12.0f) {
        glPushMatrix();
        const float a = r * 0.01f + t * 0.2f;
        glTranslatef(10.0f * std::cos(a), 10.0f * std::sin(a), r);
        for (float k = 0.0f; k < 45.0f; k += 1.0f) {
            glPushMatrix();
            glTranslatef(40.0f * std::sin(k), 20.0f * std::cos(k), 0.0f);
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
