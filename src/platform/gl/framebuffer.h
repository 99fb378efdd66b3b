// framebuffer.h: an offscreen framebuffer with the window's formats.
//
// framebuffer_make builds a framebuffer object with an 8-bit RGBA colour
// renderbuffer and a 24-bit depth renderbuffer of the given size, the formats
// of the demo's window, and leaves it bound to GL_FRAMEBUFFER (the binding of
// GL_RENDERBUFFER is put back). It returns whether the framebuffer is
// complete; the objects are made either way, and framebuffer_delete frees
// them and sets the three names to 0. The entry points are linked directly:
// the OpenGL library exports them whatever the driver, so the caller first
// checks that the driver behind the context has framebuffer objects (OpenGL
// 3.0 or GL_ARB_framebuffer_object).
//
// Threads: the thread whose context is current (the main thread in the demo).
#pragma once

#include <GL/gl.h>

bool framebuffer_make(int width, int height, GLuint& framebuffer, GLuint& colour, GLuint& depth);
void framebuffer_delete(GLuint& framebuffer, GLuint& colour, GLuint& depth);
