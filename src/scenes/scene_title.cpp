// scene_title.cpp: scene 1, the title fading in behind swaying light layers.
#include <GL/gl.h>
#include <cmath>

#include "geometry/primitives.h"
#include "geometry/visibility.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

void scene_title()
{
    const float t = relaxed(demo_state.scene_time);

    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -10.0f);

    // The title card, opaque from t = 63.75 on.
    glPushMatrix();
    float title_alpha = 4.0f * t;
    if (title_alpha > 255.0f) title_alpha = 255.0f;
    const GLubyte title_byte = static_cast<GLubyte>(static_cast<int>(title_alpha));
    glColor4ub(255, 255, 255, title_byte);
    if (blend_changes_nothing(title_byte / 255.0f))
        skip_box(tex_title, 1.0f, 0.0f, 0.0f);
    else
        draw_box(5.0f, 10.0f, 0.0f, tex_title, 1.0f, 0.0f, 0.0f);
    glPopMatrix();

    // 51 light layers from the title plane (d = 0) towards the eye (d ~ 10);
    // the float counter's rounding gives the 51st pass. Alphas go to OpenGL as
    // computed: from the 24th layer on they are negative and add nothing, so
    // those layers (the nearest, largest ones) only leave their state.
    const float sway = std::sin(0.05f * t) * 0.25f;
    float d = 0.0f;
    do {
        glPushMatrix();
        const float alpha = 0.05f - 0.011111111f * d;
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        if (blend_changes_nothing(alpha)) {
            skip_box(tex_title_light, 1.0f, 0.0f, 0.0f);
        } else {
            glTranslatef(sway * d, 0.0f, d);
            draw_box(5.0f, 10.0f, 0.0f, tex_title_light, 1.0f, 0.0f, 0.0f);
        }
        glPopMatrix();
        d += 0.2;
    } while (d < 10.0f);

    glPopMatrix();
}
