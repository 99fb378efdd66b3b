// gl11_lighting.cpp: fixed-function lighting of our OpenGL 1.1 layer, on the
// CPU, one vertex at a time.
//
// Eight lights with ambient, diffuse, specular and position (stored in eye
// coordinates, transformed by the model-view at the call); positional lights
// (w != 0) light from their point, directional ones from their direction;
// the viewer at infinity, one-sided, global ambient (0.2, 0.2, 0.2, 1). The
// material is OpenGL's default (ambient 0.2, diffuse 0.8, no specular or
// emission), with the colour material tracking ambient, diffuse or both on
// the front face. Spot lights and attenuation other than the default are not
// covered (their parameters are ignored). Each sum is formed in the order
// Mesa's fixed-function vertex program forms it. Main thread (the context's).
#include <cmath>

#include "gles/gl11_internal.h"

bool gl11_lighting_on, gl11_colour_material_on, gl11_normalize_on;
bool gl11_light_on[8];
GLenum gl11_colour_material_face, gl11_colour_material_mode;
bool gl11_flat;

namespace {

struct Light {
    float ambient[4], diffuse[4], specular[4];
    float position[4];   // eye coordinates
    float direction[3];  // the unit direction of a directional light
};
Light lights[8];
float global_ambient[4];
int two_side;
const float material_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const float material_diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};

void set4(float* to, float a, float b, float c, float d)
{
    to[0] = a;
    to[1] = b;
    to[2] = c;
    to[3] = d;
}

void update_direction(Light& l)
{
    const float* p = l.position;
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    for (int i = 0; i < 3; ++i) l.direction[i] = p[i] * scale;
}

}  // namespace

void gl11_lighting_reset()
{
    gl11_lighting_on = gl11_colour_material_on = gl11_normalize_on = false;
    gl11_colour_material_face = GL_FRONT_AND_BACK;
    gl11_colour_material_mode = GL_AMBIENT_AND_DIFFUSE;
    gl11_flat = false;
    for (int i = 0; i < 8; ++i) {
        gl11_light_on[i] = false;
        Light& l = lights[i];
        set4(l.ambient, 0, 0, 0, 1);
        const float on = i == 0 ? 1.0f : 0.0f;
        set4(l.diffuse, on, on, on, 1);
        set4(l.specular, on, on, on, 1);
        set4(l.position, 0, 0, 1, 0);
        update_direction(l);
    }
    set4(global_ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    two_side = 0;
}

void gl11_light_vertex(const float* eye, const float* n, const float* colour, float* out)
{
    const bool track = gl11_colour_material_on &&
        (gl11_colour_material_face == GL_FRONT || gl11_colour_material_face == GL_FRONT_AND_BACK);
    const bool track_ambient =
        track && (gl11_colour_material_mode == GL_AMBIENT || gl11_colour_material_mode == GL_AMBIENT_AND_DIFFUSE);
    const bool track_diffuse =
        track && (gl11_colour_material_mode == GL_DIFFUSE || gl11_colour_material_mode == GL_AMBIENT_AND_DIFFUSE);
    const float* ma = track_ambient ? colour : material_ambient;
    const float* md = track_diffuse ? colour : material_diffuse;

    float normal[3] = {n[0], n[1], n[2]};
    if (gl11_normalize_on) {
        const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        if (length > 0.0f)
            for (float& v : normal) v *= 1.0f / length;
    }

    // Emission (none) plus the light model's ambient times the material's.
    float sum[3];
    for (int i = 0; i < 3; ++i) sum[i] = global_ambient[i] * ma[i];
    for (int k = 0; k < 8; ++k) {
        if (!gl11_light_on[k]) continue;
        const Light& l = lights[k];
        float to_light[3];
        if (l.position[3] != 0.0f) {
            float d[3];
            for (int i = 0; i < 3; ++i) d[i] = l.position[i] - eye[i];
            const float scale = 1.0f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int i = 0; i < 3; ++i) to_light[i] = d[i] * scale;
        } else {
            for (int i = 0; i < 3; ++i) to_light[i] = l.direction[i];
        }
        const float n_dot_l = normal[0] * to_light[0] + normal[1] * to_light[1] + normal[2] * to_light[2];
        const float diffuse = n_dot_l > 0.0f ? n_dot_l : 0.0f;
        for (int i = 0; i < 3; ++i) {
            sum[i] = l.ambient[i] * ma[i] + sum[i];
            sum[i] = diffuse * (l.diffuse[i] * md[i]) + sum[i];
            // The default material has no specular colour: that term adds 0.
        }
    }
    for (int i = 0; i < 3; ++i) out[i] = sum[i] < 0.0f ? 0.0f : (sum[i] > 1.0f ? 1.0f : sum[i]);
    const float alpha = md[3];
    out[3] = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}

extern "C" {

void gl11_lightfv(unsigned int light, unsigned int name, const float* p)
{
    if (light < GL_LIGHT0 || light > GL_LIGHT7) return;
    Light& l = lights[light - GL_LIGHT0];
    switch (name) {
    case GL_AMBIENT: set4(l.ambient, p[0], p[1], p[2], p[3]); break;
    case GL_DIFFUSE: set4(l.diffuse, p[0], p[1], p[2], p[3]); break;
    case GL_SPECULAR: set4(l.specular, p[0], p[1], p[2], p[3]); break;
    case GL_POSITION: {
        const float* m = gl11_top_modelview().m;
        for (int i = 0; i < 4; ++i) l.position[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i] * p[3];
        update_direction(l);
        break;
    }
    default: break;
    }
}

void gl11_light_modelfv(unsigned int name, const float* p)
{
    if (name == GL_LIGHT_MODEL_AMBIENT) set4(global_ambient, p[0], p[1], p[2], p[3]);
    if (name == GL_LIGHT_MODEL_TWO_SIDE) two_side = p[0] != 0.0f;
}

void gl11_light_modeli(unsigned int name, int param)
{
    if (name == GL_LIGHT_MODEL_TWO_SIDE) two_side = param != 0;
}

void gl11_color_material(unsigned int face, unsigned int mode)
{
    gl11_colour_material_face = face;
    gl11_colour_material_mode = mode;
}

void gl11_shade_model(unsigned int mode)
{
    if (mode == GL_FLAT || mode == GL_SMOOTH) gl11_flat = mode == GL_FLAT;
}

}  // extern "C"

int gl11_light_model_two_side() { return two_side; }
