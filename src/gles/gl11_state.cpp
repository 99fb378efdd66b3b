// gl11_state.cpp: enables, fragment state, frame calls and queries of our
// OpenGL 1.1 layer.
//
// States OpenGL ES has (blend, depth test, culling, scissor, viewport, clear
// values) go to it, after the collected triangles are drawn with the state
// they were collected under; states it lacks (lighting, colour material,
// GL_TEXTURE_2D, shade model, hints, polygon mode) live here. Queries answer
// from the layer's own record where OpenGL ES 2 has no answer, and from
// OpenGL ES otherwise. gl11_reset returns everything to OpenGL's initial
// state. Main thread (the context's).
#include "gles/gl11_internal.h"

namespace {

// Answers and filters state calls from a record kept here, and forwards to OpenGL ES what it can
// hold. Enables and disables go through set_cap, which finds the flag with record; the other
// setters compare with their own variable where one exists. In a setter gl11_before_change comes
// before both the record and the OpenGL ES call, because the collected triangles belong to the old
// state. The filtering works only while record and context agree, and gl11_reset's own assignments
// here set just the record, so they suit a context whose state is still the initial one.
GLenum blend_source, blend_destination, depth_func_now, cull_mode, front_mode, shade_hint;
bool stencil_on, dither_on;
bool blend_on, depth_on, cull_on, scissor_on;

// The GLES capability a 1.1 capability stands for (0 when it has none);
// flag points at the layer's record of it.
bool* record(GLenum cap, GLenum* es_cap)
{
    *es_cap = 0;
    switch (cap) {
    case GL_LIGHTING: return &gl11_lighting_on;
    case GL_COLOR_MATERIAL: return &gl11_colour_material_on;
    case GL_NORMALIZE: return &gl11_normalize_on;
    case GL_TEXTURE_2D: return &gl11_texture_2d_on;
    case GL_BLEND: *es_cap = GL_BLEND; return &blend_on;
    case GL_DEPTH_TEST: *es_cap = GL_DEPTH_TEST; return &depth_on;
    case GL_CULL_FACE: *es_cap = GL_CULL_FACE; return &cull_on;
    case GL_SCISSOR_TEST: *es_cap = GL_SCISSOR_TEST; return &scissor_on;
    case GL_STENCIL_TEST: *es_cap = GL_STENCIL_TEST; return &stencil_on;
    case GL_DITHER: *es_cap = GL_DITHER; return &dither_on;
    default:
        // The eight light names are consecutive, so GL_LIGHT3 gives index 3. A null result means
        // the layer does not know the capability.
        if (cap >= GL_LIGHT0 && cap <= GL_LIGHT7) return &gl11_light_on[cap - GL_LIGHT0];
        return nullptr;
    }
}

void set_cap(GLenum cap, bool on)
{
    GLenum es_cap = 0;
    bool* flag = record(cap, &es_cap);
    // An unknown capability is ignored, and a repeated value returns before it can break up the
    // collected run.
    if (!flag || *flag == on) return;
    if (es_cap != 0) {
        // The run has to be drawn before the flag or the context changes.
        gl11_before_change();
        *flag = on;
        if (on)
            glEnable(es_cap);
        else
            glDisable(es_cap);
    } else if (cap == GL_TEXTURE_2D) {
        bool clamp_st = false;
        // The switch matters to the run only if it changes the texture actually used. With name 0
        // bound, both calls return 0 and the run goes on. The flag must be flipped between the two
        // calls, as gl11_effective_texture reads it.
        const GLuint before = gl11_effective_texture(&clamp_st);
        *flag = on;
        const GLuint after = gl11_effective_texture(&clamp_st);
        if (before != after) {
            *flag = !on;
            // The flag is back at its old value for this call, so that the run is drawn with the
            // texturing it was collected under.
            gl11_before_change();
            *flag = on;
        }
    } else {
        *flag = on;
    }
}

void copy_matrix(const Gl11Matrix& m, float* to)
{
    for (int i = 0; i < 16; ++i) to[i] = m.m[i];
}

}  // namespace

extern "C" {

void gl11_reset()
{
    gl11_matrix_reset();
    gl11_lighting_reset();
    gl11_immediate_reset();
    gl11_texture_reset();
    gl11_draw_reset();
    blend_source = GL_ONE;
    blend_destination = GL_ZERO;
    depth_func_now = GL_LESS;
    cull_mode = GL_BACK;
    front_mode = GL_CCW;
    shade_hint = GL_DONT_CARE;
    stencil_on = blend_on = depth_on = cull_on = scissor_on = false;
    // Dithering is the one capability here that OpenGL starts enabled. Recorded as off, a first
    // gl11_disable(GL_DITHER) would look like a repeat and never reach OpenGL ES.
    dither_on = true;
}

void gl11_enable(unsigned int cap) { set_cap(cap, true); }
void gl11_disable(unsigned int cap) { set_cap(cap, false); }

unsigned char gl11_is_enabled(unsigned int cap)
{
    GLenum es_cap = 0;
    const bool* flag = record(cap, &es_cap);
    // A capability that record does not know reads as disabled, without asking OpenGL ES.
    return flag && *flag ? GL_TRUE : GL_FALSE;
}

void gl11_get_integerv(unsigned int name, int* params)
{
    switch (name) {
    case GL_TEXTURE_BINDING_2D: *params = static_cast<int>(gl11_bound_texture); return;
    case GL_COLOR_MATERIAL_FACE: *params = static_cast<int>(gl11_colour_material_face); return;
    case GL_COLOR_MATERIAL_PARAMETER: *params = static_cast<int>(gl11_colour_material_mode); return;
    case GL_LIGHT_MODEL_TWO_SIDE: *params = gl11_light_model_two_side() ? GL_TRUE : GL_FALSE; return;
    case GL_BLEND_SRC: *params = static_cast<int>(blend_source); return;
    case GL_BLEND_DST: *params = static_cast<int>(blend_destination); return;
    case GL_DEPTH_FUNC: *params = static_cast<int>(depth_func_now); return;
    case GL_CULL_FACE_MODE: *params = static_cast<int>(cull_mode); return;
    case GL_FRONT_FACE: *params = static_cast<int>(front_mode); return;
    case GL_SHADE_MODEL: *params = gl11_flat ? GL_FLAT : GL_SMOOTH; return;
    case GL_MATRIX_MODE: *params = static_cast<int>(gl11_matrix_mode_now); return;
    // The depth counts the current matrix, so it is 1 after a reset.
    case GL_MODELVIEW_STACK_DEPTH: *params = static_cast<int>(gl11_modelview.size()); return;
    case GL_PROJECTION_STACK_DEPTH: *params = static_cast<int>(gl11_projection.size()); return;
    case GL_MAX_MODELVIEW_STACK_DEPTH:
    // Has to stay equal to max_depth in gl11_matrix.cpp, the limit the push applies.
    case GL_MAX_PROJECTION_STACK_DEPTH: *params = 32; return;
    // OpenGL ES may write several values for one name, such as four for GL_VIEWPORT, so params
    // must have room for them.
    default: glGetIntegerv(name, params); return;
    }
}

void gl11_get_floatv(unsigned int name, float* params)
{
    switch (name) {
    // Matrix queries read their own stack whatever the matrix mode is, and write 16 floats in
    // column-major order.
    case GL_MODELVIEW_MATRIX: copy_matrix(gl11_modelview.back(), params); return;
    case GL_PROJECTION_MATRIX: copy_matrix(gl11_projection.back(), params); return;
    case GL_CURRENT_COLOR:
        for (int i = 0; i < 4; ++i) params[i] = gl11_current_colour[i];
        return;
    case GL_CURRENT_NORMAL:
        for (int i = 0; i < 3; ++i) params[i] = gl11_current_normal[i];
        return;
    case GL_CURRENT_TEXTURE_COORDS:
        params[0] = gl11_current_st[0];
        params[1] = gl11_current_st[1];
        // Only s and t are recorded; r = 0 and q = 1 are what OpenGL fills in for a two-component
        // coordinate.
        params[2] = 0.0f;
        params[3] = 1.0f;
        return;
    default: glGetFloatv(name, params); return;
    }
}

void gl11_get_booleanv(unsigned int name, unsigned char* params)
{
    int value = 0;
    gl11_get_integerv(name, &value);
    *params = value != 0 ? GL_TRUE : GL_FALSE;
}

const unsigned char* gl11_get_string(unsigned int name) { return glGetString(name); }

unsigned int gl11_get_error() { return glGetError(); }

void gl11_viewport(int x, int y, int width, int height)
{
    // No viewport is recorded to compare with, so even a call repeating the same values draws the
    // collected run first.
    gl11_before_change();
    glViewport(x, y, width, height);
}

void gl11_scissor(int x, int y, int width, int height)
{
    gl11_before_change();
    glScissor(x, y, width, height);
}

void gl11_clear(unsigned int mask)
{
    // Triangles collected before the clear must reach the buffer before it; drawn later, they
    // would show on top of the cleared picture.
    gl11_before_change();
    glClear(mask);
}

void gl11_clear_color(float r, float g, float b, float a)
{
    gl11_before_change();
    glClearColor(r, g, b, a);
}

void gl11_clear_depth(double depth)
{
    gl11_before_change();
    // OpenGL ES takes the depth as a float. The value is limited to [0, 1] while still a double,
    // so 1.5 becomes 1 and -0.2 becomes 0.
    glClearDepthf(static_cast<float>(depth < 0.0 ? 0.0 : (depth > 1.0 ? 1.0 : depth)));
}

void gl11_blend_func(unsigned int source, unsigned int destination)
{
    // Both factors must match for the call to count as a repeat; a change of either one draws the
    // run and sets the pair again.
    if (source == blend_source && destination == blend_destination) return;
    gl11_before_change();
    blend_source = source;
    blend_destination = destination;
    glBlendFunc(source, destination);
}

void gl11_depth_func(unsigned int func)
{
    if (func == depth_func_now) return;
    gl11_before_change();
    depth_func_now = func;
    glDepthFunc(func);
}

void gl11_depth_mask(unsigned char flag)
{
    // The mask is not recorded. Triangles collected under the old one have to be drawn first, or
    // they would write depth, or fail to, by the new setting.
    gl11_before_change();
    glDepthMask(flag);
}

void gl11_cull_face(unsigned int mode)
{
    if (mode == cull_mode) return;
    gl11_before_change();
    cull_mode = mode;
    glCullFace(mode);
}

void gl11_front_face(unsigned int mode)
{
    if (mode == front_mode) return;
    gl11_before_change();
    front_mode = mode;
    glFrontFace(mode);
}

void gl11_polygon_mode(unsigned int, unsigned int) {}  // filled is the only mode drawn

void gl11_hint(unsigned int target, unsigned int mode)
{
    if (target == GL_PERSPECTIVE_CORRECTION_HINT) shade_hint = mode;  // interpolation is always perspective-correct
}

// Pixel storage governs how images are laid out in memory and not how triangles are drawn, so the
// run need not be drawn first.
void gl11_pixel_storei(unsigned int name, int param) { glPixelStorei(name, param); }

void gl11_read_pixels(int x, int y, int width, int height, unsigned int format, unsigned int type, void* pixels)
{
    // The pixels read must include the triangles still waiting in the layer.
    gl11_before_change();
    glReadPixels(x, y, width, height, format, type, pixels);
}

void gl11_finish()
{
    // glFinish waits only for commands OpenGL ES has been given, so the collected triangles are
    // handed over first.
    gl11_before_change();
    glFinish();
}

void gl11_flush()
{
    gl11_before_change();
    glFlush();
}

}  // extern "C"
