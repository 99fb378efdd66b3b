// scene_fixture.h: what rendering tests share: one offscreen 640x480 context
// for the test program, the committed images as textures, the grid and the
// meshes, and a way to set DemoState by hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/frame.h"
#include "driver/startup.h"
#include "geometry/mesh.h"
#include "platform/offscreen/offscreen.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

inline bool open_scene_context()
{
    static bool opened = false;
    if (opened) return true;
    if (!offscreen_open(640, 480)) return false;
    reshape(640, 480);
    if (chdir(DEMO_SOURCE_DIR "/data") != 0) return false;
    load_textures();
    build_grid();
    build_meshes();
    opened = true;
    return true;
}

// A new context in OpenGL's initial state, as the demo's first frame finds
// it (reshape applied, the textures loaded again under the same names), and
// the frame's own globals as the program starts them: a test that uses it
// sees nothing an earlier test in the same program left behind. The grid and
// the meshes are kept: nothing draws into them.
inline bool fresh_scene_context()
{
    if (!open_scene_context()) return false;
    offscreen_close();
    if (!offscreen_open(640, 480)) return false;
    reshape(640, 480);
    load_textures();
    for (float& alpha : twinkle_alpha) alpha = 0.0f;
    twinkle_index = 0;
    srand(1);  // the C library's sequence from its start, as in a new process
    put_state({1, 0, 0.0f, 0.0f, 0.0f, 0.0f});
    return true;
}

inline void set_demo_state(int32_t scene, float scene_time, float spin_time = 0.0f, float greet_time = 0.0f,
                           int32_t fade_mode = 0, float fade_time = 0.0f)
{
    put_state({scene, fade_mode, scene_time, spin_time, greet_time, fade_time});
}

inline bool gl_enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

inline GLint gl_int(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

inline std::vector<float> gl_floats(GLenum name, int n)
{
    std::vector<float> values(16, 0.0f);
    glGetFloatv(name, values.data());
    values.resize(n);
    return values;
}

// The pixel at (x, y), y counted from the top row.
inline const uint8_t* pixel(const std::vector<uint8_t>& rgba, int x, int y) { return &rgba[(y * 640 + x) * 4]; }

inline bool row_is_black(const std::vector<uint8_t>& rgba, int y)
{
    for (int x = 0; x < 640; ++x) {
        const uint8_t* p = pixel(rgba, x, y);
        if (p[0] || p[1] || p[2]) return false;
    }
    return true;
}
