// GL/glu.h of the OpenGL ES build: gluPerspective, the one GLU call the demo
// makes, mapped onto our layer (gles/gl11.h).
#ifndef __glu_h__
#define __glu_h__

#include <GL/gl.h>

#define gluPerspective glu11_perspective

#endif
