// scene_globe.cpp: scene 9, a white globe with a bluish band turning about it
// under a light that circles it, and a panel of 12 x 4 blinking white cards.
#include <GL/gl.h>
#include <cmath>

#include "geometry/mesh.h"
#include "geometry/primitives.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"

void scene_globe()
{
    const float t = relaxed(demo_state.scene_time);
    const float s = relaxed(demo_state.spin_time);

    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT1);

    // Light 0 carried round the x axis at radius 60.
    glPushMatrix();
    const float a = t * 0.25f;
    glTranslatef(10.0f, 60.0f * std::cos(a), 60.0f * std::sin(a));
    const GLfloat light_position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-25.0f, 0.0f, -40.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPushMatrix();
    glRotatef(25.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(2.0f * t, 0.0f, -1.0f, 0.0f);
    mesh_globe();
    glColor4f(0.6f, 0.6f, 1.0f, 0.7f);
    glRotatef(4.0f * t, 0.0f, 1.0f, 0.0f);  // the band turns the other way
    mesh_band();
    glPopMatrix();
    glPopMatrix();

    // The card panel, column by column; negative heights mirror a card,
    // negative alphas hide it.
    for (float i = 0.0f; i < 12.0f; i += 1.0f)
        for (float j = 0.0f; j < 4.0f; j += 1.0f) {
            glPushMatrix();
            glDisable(GL_LIGHTING);
            glTranslatef(i - 3.2f, j - 1.5f, std::sin(t * 0.125f + j) - 10.0f);
            glColor4f(1.0f, 1.0f, 1.0f, std::sin(std::sqrt(i + j) + s * 0.125f));
            draw_box(2.0f * std::sin(std::sqrt(i * j) + t * 0.125f), 0.8f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
            glPopMatrix();
        }
}
