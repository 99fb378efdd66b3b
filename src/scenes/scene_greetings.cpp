// scene_greetings.cpp: scene 6, three groups of swinging stars with lagging
// trails, the greeting cards one at a time, and the heading over them. The
// scene leaves its translation (0, 0, -50) in force; the overlays reset it.
#include <GL/gl.h>
#include <cmath>

#include "geometry/mesh.h"
#include "geometry/primitives.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

// Where the outer and the centre stars stood `lag` units of scene_time ago.
static float angle_outer(float t, float lag) { return -90.0f * std::sin((t - lag) * 0.083333336f) - 45.0f; }
static float angle_centre(float t, float lag) { return 90.0f * std::sin((t - lag) * 0.083333336f); }

static void draw_star(float angle, float alpha)
{
    glPushMatrix();
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    mesh_star();
    glPopMatrix();
}

static void draw_outer_group(float t, float x)
{
    glPushMatrix();
    glTranslatef(x, 0.0f, 0.0f);
    draw_star(angle_outer(t, 0.0f), 0.3f);
    draw_star(angle_outer(t, 1.0f), 0.1f);
    draw_star(angle_outer(t, 2.0f), 0.05f);
    glPopMatrix();
}

int greet_index(float greet_time) { return static_cast<int>(greet_time * 0.125f); }

struct GreetCard {
    float x, height;
    const GLuint* texture;
};

// Cards 1 to 7: where each stands and how tall it is.
static const GreetCard greet_cards[7] = {
    {-25.5f, 3.2f, &tex_greet1}, {25.5f, 3.2f, &tex_greet2},  {0.0f, 3.2f, &tex_greet3}, {-25.0f, 3.2f, &tex_greet4},
    {0.0f, 3.2f, &tex_greet5},   {-25.5f, 3.1f, &tex_greet6}, {0.0f, 3.2f, &tex_greet7},
};

void scene_greetings()
{
    const float t = relaxed(demo_state.scene_time);

    glShadeModel(GL_FLAT);
    glDisable(GL_DEPTH_TEST);
    glTranslatef(0.0f, 0.0f, -50.0f);  // not undone
    glBindTexture(GL_TEXTURE_2D, 0);

    draw_outer_group(t, -25.0f);
    draw_star(angle_centre(t, 0.0f), 0.5f);
    draw_star(angle_centre(t, 1.0f), 0.3f);
    draw_star(angle_centre(t, 2.0f), 0.2f);
    draw_star(angle_centre(t, 3.0f), 0.1f);
    draw_star(angle_centre(t, 4.0f), 0.05f);
    draw_outer_group(t, 25.0f);

    glPushMatrix();
    glColor4f(1.0f, 1.0f, 1.0f, 0.8f);
    const int index = greet_index(relaxed(demo_state.greet_time));
    if (index >= 1 && index <= 7) {
        const GreetCard& card = greet_cards[index - 1];
        glTranslatef(card.x, 0.0f, 0.0f);
        draw_box(card.height, 18.0f, 0.0f, static_cast<float>(*card.texture), 1.0f, 0.0f, 0.0f);
    }
    glPopMatrix();

    glPushMatrix();
    glDisable(GL_LIGHTING);
    glTranslatef(0.0f, 12.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    draw_quad(4.5f, 15.0f, static_cast<signed char>(tex_welove));
    glPopMatrix();
}
