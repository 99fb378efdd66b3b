// scene_wheels.cpp: scene 4's foreground over the prism field: a big white
// wheel and ring circling the viewing axis, and a frame card with a small black
// copy of the pair turning inside it.
#include <GL/gl.h>

#include "geometry/mesh.h"
#include "geometry/primitives.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

void scene_wheels()
{
    const float t = relaxed(demo_state.scene_time);

    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);

    // The big pair, edge-on, 2 units in front of the eye.
    glPushMatrix();
    glRotatef(2.0f * t, 0.0f, 0.0f, 1.0f);
    glTranslatef(0.0f, -9.8f, -1.0f);
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
    glRotatef(2.0f * t, 1.0f, 0.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    mesh_wheel();
    glColor4f(1.0f, 1.0f, 1.0f, 0.8f);
    mesh_ring();
    glPopMatrix();
    glPopMatrix();

    glDisable(GL_DEPTH_TEST);

    // The frame card and the black copy over it, facing the viewer.
    glPushMatrix();
    glTranslatef(-5.5f, 0.0f, -10.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    draw_box(5.0f, 6.0f, 0.0f, tex_ramka, 1.0f, 0.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glPushMatrix();
    glRotatef(-2.0f * t, 1.0f, 0.0f, 0.0f);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glScalef(0.1f, 0.1f, 0.1f);
    mesh_wheel();
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    mesh_ring();
    glPopMatrix();
    glPopMatrix();
}
