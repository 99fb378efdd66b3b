// framebuffer.cpp: an RGBA8 + 24-bit depth framebuffer object. See
// framebuffer.h. Thread of the current context only; an incomplete
// framebuffer is reported by the return value, nothing is printed.
#define GL_GLEXT_PROTOTYPES 1  // before any OpenGL header: the framebuffer calls
#include "platform/gl/framebuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

bool framebuffer_make(int width, int height, GLuint& framebuffer, GLuint& colour, GLuint& depth)
{
    GLint renderbuffer_before = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_before);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_before));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void framebuffer_delete(GLuint& framebuffer, GLuint& colour, GLuint& depth)
{
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (colour != 0) glDeleteRenderbuffers(1, &colour);
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
    framebuffer = colour = depth = 0;
}
