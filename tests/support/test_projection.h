// test_projection.h: the projection the demo runs with (60 degrees, 4:3, near
// 0.5, far 400, back faces culled), set by a test itself so that it does not
// depend on reshape. Leaves the model-view matrix current and the identity.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

inline void set_test_projection()
{
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 640.0 / 480.0, 0.5, 400);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
