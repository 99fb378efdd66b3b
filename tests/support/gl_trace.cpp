// gl_trace.cpp: the recorders behind the linker's --wrap. See gl_trace.h.
#include "gl_trace.h"

bool gl_trace_on = false;
std::vector<GlCall> gl_calls;

void gl_trace_start()
{
    // Calls left from an earlier recording are dropped here, not in gl_trace_stop(), so they can
    // still be counted after stopping.
    gl_calls.clear();
    gl_trace_on = true;
}

void gl_trace_stop() { gl_trace_on = false; }

int gl_count(const std::string& name)
{
    int n = 0;
    for (const GlCall& call : gl_calls) n += call.name == name;
    return n;
}

// The comparison is exact and in double: a glColor4f red of 0.5f matches 0.5, but 0.1f widens to
// about 0.1000000015 and does not match 0.1; pass 0.1f instead.
int gl_count(const std::string& name, double first_arg)
{
    int n = 0;
    for (const GlCall& call : gl_calls) n += call.name == name && call.args[0] == first_arg;
    return n;
}

// Arguments a call does not have are stored as 0, so gl_count("glEnd", 0) counts every recorded
// glEnd.
static void record(const char* name, double a = 0, double b = 0, double c = 0, double d = 0)
{
    if (gl_trace_on) gl_calls.push_back({name, {a, b, c, d}});
}

extern "C" {
// With --wrap=glBegin the linker sends calls of glBegin to __wrap_glBegin and resolves
// __real_glBegin to the library's own. It matches plain symbol names, hence the C linkage.
void __real_glBegin(GLenum);
void __real_glEnd();
void __real_glBindTexture(GLenum, GLuint);
void __real_glColor4f(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glColor4ub(GLubyte, GLubyte, GLubyte, GLubyte);
void __real_glColor3f(GLfloat, GLfloat, GLfloat);
void __real_glPushMatrix();
void __real_glPopMatrix();
void __real_glTranslatef(GLfloat, GLfloat, GLfloat);
void __real_glRotatef(GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glEnable(GLenum);
void __real_glVertex3f(GLfloat, GLfloat, GLfloat);
void __real_glDisable(GLenum);

void __wrap_glBegin(GLenum mode)
{
    record("glBegin", mode);
    __real_glBegin(mode);
}
void __wrap_glEnd()
{
    record("glEnd");
    __real_glEnd();
}
void __wrap_glBindTexture(GLenum target, GLuint name)
{
    // The target is left out so that the texture name is the first argument, which gl_count can
    // match.
    record("glBindTexture", name);
    __real_glBindTexture(target, name);
}
void __wrap_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    record("glColor4f", r, g, b, a);
    __real_glColor4f(r, g, b, a);
}
void __wrap_glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    // Recorded as 0 to 255, not scaled to the 0 to 1 of glColor4f.
    record("glColor4ub", r, g, b, a);
    __real_glColor4ub(r, g, b, a);
}
void __wrap_glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    // The fourth value stays 0 in the record, although OpenGL sets alpha to 1 here.
    record("glColor3f", r, g, b);
    __real_glColor3f(r, g, b);
}
void __wrap_glPushMatrix()
{
    record("glPushMatrix");
    __real_glPushMatrix();
}
void __wrap_glPopMatrix()
{
    record("glPopMatrix");
    __real_glPopMatrix();
}
void __wrap_glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    record("glTranslatef", x, y, z);
    __real_glTranslatef(x, y, z);
}
void __wrap_glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z)
{
    record("glRotatef", a, x, y, z);
    __real_glRotatef(a, x, y, z);
}
void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    record("glVertex3f", x, y, z);
    __real_glVertex3f(x, y, z);
}
void __wrap_glEnable(GLenum cap)
{
    record("glEnable", cap);
    __real_glEnable(cap);
}
void __wrap_glDisable(GLenum cap)
{
    record("glDisable", cap);
    __real_glDisable(cap);
}
}
