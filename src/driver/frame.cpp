// frame.cpp: the composition of one frame: per-frame state, the cloud
// background layer, the scene dispatch and the overlays (veil, twinkle rows,
// letterbox bars). Main thread only; the swap is the caller's (display).
#include "driver/frame.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>

#include "geometry/primitives.h"
#include "geometry/visibility.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

int twinkle_index;                     // written by choose_twinkle only
float twinkle_alpha[twinkle_columns];  // written by draw_twinkle_pair only

static const GLfloat light_ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
static const GLfloat light_diffuse[4] = {0.4f, 0.4f, 0.4f, 1.0f};
static const GLfloat light_specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
static const GLfloat light_position[4] = {0.0f, 0.0f, 0.0f, 1.0f};

void choose_twinkle()
{
    // r from 0 to 32767: the C library's rand() cut to 15 bits (where RAND_MAX
    // is 32767 this changes nothing; with glibc's 2^31 - 1 the product below
    // would overflow). Then 18 for r up to 1820, 0 only for r = 32767.
    const int r = std::rand() % 32768;
    twinkle_index = 18 - (r * 18) / 32767;
}

static void set_light(GLenum light)
{
    glLightfv(light, GL_AMBIENT, light_ambient);
    glLightfv(light, GL_DIFFUSE, light_diffuse);
    glLightfv(light, GL_SPECULAR, light_specular);
    glLightfv(light, GL_POSITION, light_position);
}

void draw_frame()
{
    begin_frame();
    const bool finale_drawn = draw_scene();
    // The finale is shown without veil and twinkle rows.
    if (!(finale_drawn && relaxed(demo_state.scene_id) == 10)) {
        draw_cloud_veil();
        draw_twinkles();
    }
    draw_letterbox();
}

void begin_frame()
{
    choose_twinkle();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    set_light(GL_LIGHT0);  // the model-view matrix is the identity here: lights at the eye
    set_light(GL_LIGHT1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    draw_cloud_layer();
}

bool draw_scene()
{
    // Ten independent tests: a cut between two of them may draw two scenes or none.
    if (relaxed(demo_state.scene_id) == 1) scene_title();
    if (relaxed(demo_state.scene_id) == 2) scene_field(1);
    if (relaxed(demo_state.scene_id) == 3) scene_frames();
    if (relaxed(demo_state.scene_id) == 4) {
        scene_field(0);
        scene_wheels();
    }
    if (relaxed(demo_state.scene_id) == 5) scene_rows();
    if (relaxed(demo_state.scene_id) == 6) scene_greetings();
    if (relaxed(demo_state.scene_id) == 7) scene_chaos();
    if (relaxed(demo_state.scene_id) == 8) scene_tunnel();
    if (relaxed(demo_state.scene_id) == 9) scene_globe();
    if (relaxed(demo_state.scene_id) == 10) {
        scene_finale();
        return true;
    }
    return false;
}

// One of the two swaying cloud cards, at the given alpha. At alpha 0 (the
// veil once it has faded) the card changes no pixel and only its state is left.
static void draw_cloud_card_a(float alpha)
{
    glPushMatrix();
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    if (blend_changes_nothing(alpha)) {
        skip_box(tex_cloud1, 1.0f, 0.0f, 0.0f);
    } else {
        glTranslatef(std::sin(relaxed(demo_state.scene_time) * 0.06666667f) * 0.5f, 0.0f, 0.0f);
        draw_box(4.0f, 4.0f, 0.0f, tex_cloud1, 1.0f, 0.0f, 0.0f);
    }
    glPopMatrix();
}

static void draw_cloud_card_b(float alpha)
{
    glPushMatrix();
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    if (blend_changes_nothing(alpha)) {
        skip_box(tex_cloud1, 1.0f, 0.0f, 0.0f);
    } else {
        glTranslatef(0.0f, std::sin(relaxed(demo_state.scene_time) * 0.2f) * 0.5f, 0.0f);
        draw_box(4.0f, 4.0f, 0.0f, tex_cloud1, 1.0f, 0.0f, 0.0f);
    }
    glPopMatrix();
}

void draw_cloud_layer()
{
    glDisable(GL_DEPTH_TEST);
    glTranslatef(0.0f, 0.0f, -1.0f);  // left in force for the scene
    glPushMatrix();
    draw_cloud_card_a(0.6f);
    draw_cloud_card_b(0.6f);
    glPopMatrix();
}

void draw_cloud_veil()
{
    glLoadIdentity();
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glTranslatef(0.0f, 0.0f, -0.5f);
    if (relaxed(demo_state.fade_mode) == 1) {
        float alpha = 1.0f - relaxed(demo_state.fade_time) * 0.055555556f;
        if (alpha < 0.0f) alpha = 0.0f;
        draw_cloud_card_a(alpha);
        draw_cloud_card_b(alpha);
    }
    if (relaxed(demo_state.fade_mode) == 2) {
        const float alpha = relaxed(demo_state.fade_time) * 0.09090909f;  // above 1 clamps to opaque
        draw_cloud_card_a(alpha);
        draw_cloud_card_b(alpha);
    }
    glPopMatrix();
}

void draw_twinkles()
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glLoadIdentity();
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -11.0f);
    for (int column = 0; column < twinkle_columns; ++column) draw_twinkle_pair(column);
    glPopMatrix();
}

void draw_twinkle_pair(int column)
{
    if (column == twinkle_index) {
        if (twinkle_alpha[column] >= 1.0f) twinkle_alpha[column] = 0.0f;
        twinkle_alpha[column] += 0.1;  // widened to double, stored back as float
    }
    glPushMatrix();
    glTranslatef(-9.0f, -3.35f, 0.0f);
    glTranslatef(static_cast<float>(column), 0.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, twinkle_alpha[column]);
    draw_box(1.0f, 1.0f, 0.0f, tex_circle, 1.0f, 0.0f, 0.0f);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(-9.0f, 3.35f, 0.0f);
    glTranslatef(static_cast<float>(column), 0.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, twinkle_alpha[column]);
    draw_box(1.0f, 1.0f, 0.0f, tex_circle, 1.0f, 0.0f, 0.0f);
    glPopMatrix();
}

void draw_letterbox()
{
    glLoadIdentity();
    glPushMatrix();
    glColor3f(0.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, -0.25f, -0.5f);
    draw_box(0.15f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.5f, 0.0f);
    draw_box(0.15f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    glPopMatrix();
}
