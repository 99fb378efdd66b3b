// GL/gl.h of the OpenGL ES build: the OpenGL 1.1 names the demo uses, mapped
// onto our layer (gles/gl11.h). A build that puts src/gles/include before the
// system's headers compiles the demo's sources unchanged against the layer.
#ifndef __gl_h_
#define __gl_h_
#define __GL_H__

// Lets sources written for desktop OpenGL compile against the layer: it defines the GL scalar
// types, pulls in the layer's functions and constants, and then renames the gl calls by macro. The
// types match the plain C types in the layer's definitions, so a GLuint array passes as unsigned
// int* without a cast. The renaming happens in the preprocessor, so it reaches only code that
// comes after this header.
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;
typedef long GLintptr;
typedef long GLsizeiptr;

#ifndef GLAPI
// This and the macros below are defined only if absent, so a definition made earlier by a build or
// another header stands.
#define GLAPI extern
#endif
#ifndef APIENTRY
#define APIENTRY
#endif
#ifndef GLAPIENTRY
#define GLAPIENTRY
#endif
#ifndef APIENTRYP
// For function pointer types: void (APIENTRYP f)(int) becomes void (* f)(int) when APIENTRY is
// empty.
#define APIENTRYP APIENTRY*
#endif

#define GL_VERSION_1_1 1

#include "gles/gl11.h"
#include "gles/gl11_constants.h"

// The macros take no parameters, so they also replace a name used without a call, as in taking its
// address. A further gl call needs its own line here to reach the layer.
#define glBegin gl11_begin
#define glEnd gl11_end
#define glVertex3f gl11_vertex3f
#define glVertex2f gl11_vertex2f
#define glNormal3f gl11_normal3f
#define glTexCoord2f gl11_tex_coord2f
#define glColor3f gl11_color3f
#define glColor4f gl11_color4f
#define glColor3ub gl11_color3ub
#define glColor4ub gl11_color4ub
#define glMatrixMode gl11_matrix_mode
#define glLoadIdentity gl11_load_identity
#define glPushMatrix gl11_push_matrix
#define glPopMatrix gl11_pop_matrix
#define glTranslatef gl11_translatef
#define glRotatef gl11_rotatef
#define glScalef gl11_scalef
#define glMultMatrixf gl11_mult_matrixf
#define glMultMatrixd gl11_mult_matrixd
#define glLoadMatrixf gl11_load_matrixf
#define glLightfv gl11_lightfv
#define glLightModelfv gl11_light_modelfv
#define glLightModeli gl11_light_modeli
#define glColorMaterial gl11_color_material
#define glShadeModel gl11_shade_model
#define glGenTextures gl11_gen_textures
#define glDeleteTextures gl11_delete_textures
#define glBindTexture gl11_bind_texture
#define glTexImage2D gl11_tex_image2d
#define glTexParameteri gl11_tex_parameteri
#define glTexParameterf gl11_tex_parameterf
// Accepted but without effect, while glGetTexEnviv reports GL_MODULATE as the mode.
#define glTexEnvi gl11_tex_envi
#define glGetTexEnviv gl11_get_tex_enviv
#define glGetTexLevelParameteriv gl11_get_tex_level_parameteriv
#define glEnable gl11_enable
#define glDisable gl11_disable
#define glIsEnabled gl11_is_enabled
#define glGetIntegerv gl11_get_integerv
#define glGetFloatv gl11_get_floatv
#define glGetBooleanv gl11_get_booleanv
#define glGetString gl11_get_string
#define glGetError gl11_get_error
#define glViewport gl11_viewport
#define glScissor gl11_scissor
#define glClear gl11_clear
#define glClearColor gl11_clear_color
#define glClearDepth gl11_clear_depth
#define glBlendFunc gl11_blend_func
#define glDepthFunc gl11_depth_func
#define glDepthMask gl11_depth_mask
#define glCullFace gl11_cull_face
#define glFrontFace gl11_front_face
#define glPolygonMode gl11_polygon_mode
#define glHint gl11_hint
#define glPixelStorei gl11_pixel_storei
#define glReadPixels gl11_read_pixels
#define glFinish gl11_finish
#define glFlush gl11_flush

#endif
