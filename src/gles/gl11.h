// gl11.h: our OpenGL 1.1 layer over OpenGL ES 2, the calls the demo makes.
//
// Each gl11_* function does what the OpenGL 1.1 call of the same meaning does
// (gl11_begin is glBegin, gl11_vertex3f is glVertex3f, ...). Code written for
// OpenGL 1.1 reaches them through the headers in src/gles/include/GL/, which
// map the usual names onto these, so the demo's sources compile unchanged
// against the layer; the layer itself calls OpenGL ES 2 by its own names
// (GLES2/gl2.h), and nothing here needs a window system.
//
// Immediate mode is collected into one vertex array: every vertex is
// transformed to clip coordinates and lit on the CPU, in single precision, so
// that matrix, lighting and colour changes never interrupt a run; the array
// is drawn in one call when a state the rasteriser sees changes (texture,
// blend, depth, culling, scissor, viewport), before clears, read-backs and
// texture uploads, and at gl11_flush and gl11_finish.
//
// All calls come from the thread whose OpenGL ES context is current (the main
// thread in every program here). Failures follow OpenGL: a call it does not
// cover is absent at link time; an argument it does not handle is ignored.
// The shader program and the vertex buffer are made on the first draw.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Immediate mode and current values.
void gl11_begin(unsigned int mode);
void gl11_end(void);
void gl11_vertex3f(float x, float y, float z);
void gl11_vertex2f(float x, float y);
void gl11_normal3f(float x, float y, float z);
void gl11_tex_coord2f(float s, float t);
void gl11_color3f(float r, float g, float b);
void gl11_color4f(float r, float g, float b, float a);
void gl11_color3ub(unsigned char r, unsigned char g, unsigned char b);
void gl11_color4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a);

// Matrices.
void gl11_matrix_mode(unsigned int mode);
void gl11_load_identity(void);
void gl11_push_matrix(void);
void gl11_pop_matrix(void);
void gl11_translatef(float x, float y, float z);
void gl11_rotatef(float angle, float x, float y, float z);
void gl11_scalef(float x, float y, float z);
void gl11_mult_matrixf(const float* m);
void gl11_mult_matrixd(const double* m);
void gl11_load_matrixf(const float* m);
void glu11_perspective(double fovy, double aspect, double z_near, double z_far);

// Lighting.
void gl11_lightfv(unsigned int light, unsigned int name, const float* params);
void gl11_light_modelfv(unsigned int name, const float* params);
void gl11_light_modeli(unsigned int name, int param);
void gl11_color_material(unsigned int face, unsigned int mode);
void gl11_shade_model(unsigned int mode);

// Textures.
void gl11_gen_textures(int n, unsigned int* names);
void gl11_delete_textures(int n, const unsigned int* names);
void gl11_bind_texture(unsigned int target, unsigned int name);
void gl11_tex_image2d(unsigned int target, int level, int internal_format, int width, int height, int border,
                      unsigned int format, unsigned int type, const void* pixels);
void gl11_tex_parameteri(unsigned int target, unsigned int name, int param);
void gl11_tex_parameterf(unsigned int target, unsigned int name, float param);
void gl11_tex_envi(unsigned int target, unsigned int name, int param);
void gl11_get_tex_enviv(unsigned int target, unsigned int name, int* params);
void gl11_get_tex_level_parameteriv(unsigned int target, int level, unsigned int name, int* params);

// Frame, fragments, state and queries.
void gl11_enable(unsigned int cap);
void gl11_disable(unsigned int cap);
unsigned char gl11_is_enabled(unsigned int cap);
void gl11_get_integerv(unsigned int name, int* params);
void gl11_get_floatv(unsigned int name, float* params);
void gl11_get_booleanv(unsigned int name, unsigned char* params);
const unsigned char* gl11_get_string(unsigned int name);
unsigned int gl11_get_error(void);
void gl11_viewport(int x, int y, int width, int height);
void gl11_scissor(int x, int y, int width, int height);
void gl11_clear(unsigned int mask);
void gl11_clear_color(float r, float g, float b, float a);
void gl11_clear_depth(double depth);
void gl11_blend_func(unsigned int source, unsigned int destination);
void gl11_depth_func(unsigned int func);
void gl11_depth_mask(unsigned char flag);
void gl11_cull_face(unsigned int mode);
void gl11_front_face(unsigned int mode);
void gl11_polygon_mode(unsigned int face, unsigned int mode);
void gl11_hint(unsigned int target, unsigned int mode);
void gl11_pixel_storei(unsigned int name, int param);
void gl11_read_pixels(int x, int y, int width, int height, unsigned int format, unsigned int type, void* pixels);
void gl11_finish(void);
void gl11_flush(void);

// The layer's own calls (no OpenGL 1.1 counterpart).
// Forgets everything about the current context and returns to OpenGL's
// initial state. Call it once the context is current, before any other call
// here, and again after a context is destroyed or another made current.
void gl11_reset(void);
// Draw calls made since the last gl11_reset.
long gl11_draw_calls(void);

#ifdef __cplusplus
}
#endif
