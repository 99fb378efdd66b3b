// fixed_state.cpp: the OpenGL state fixed for the whole run (see
// fixed_state.h). Main thread; nothing can fail.
#include "driver/fixed_state.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

constexpr int picture_width = 640, picture_height = 480;

}  // namespace

void set_fixed_state()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(picture_width) / double(picture_height), 0.5, 400.0);
    glEnable(GL_CULL_FACE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_MODELVIEW);
    glClearDepth(20.0);
    glEnable(GL_COLOR_MATERIAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glLoadIdentity();
}
