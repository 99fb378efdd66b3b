// scene_finale.cpp: scene 10, a landscape behind a fading white flash, a
// rosette of glowing blue quads winding ever tighter, and the closing caption.
#include <GL/gl.h>
#include <cmath>

#include "geometry/primitives.h"
#include "geometry/visibility.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

void scene_finale()
{
    const float t = relaxed(demo_state.scene_time);

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    draw_quad(10.0f, 17.0f, static_cast<signed char>(tex_japan));
    glPopMatrix();

    // The flash: opaque at t = 0, gone from t = 5.1 on.
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -1.0f);
    float flash = 255.0f - 50.0f * t;
    if (flash < 0.0f) flash = 0.0f;
    const GLubyte flash_byte = static_cast<GLubyte>(static_cast<int>(flash));
    glColor4ub(255, 255, 255, flash_byte);
    if (blend_changes_nothing(flash_byte / 255.0f))
        skip_quad(0);  // faded: it would change no pixel
    else
        draw_quad(5.0f, 5.0f, 0);
    glPopMatrix();

    // The rosette: the turning steps add up from quad to quad; each quad's
    // offset is its own. Quad 0 has no width; the float counter makes 220 steps.
    glPushMatrix();
    glTranslatef(-13.0f, -12.0f, -50.0f);
    for (float k = 0.0f; k <= 219.905f; k += 1.0f) {
        glRotatef(0.05f * t + 2.0f, 0.0f, 0.0f, 1.0f);
        glPushMatrix();
        glColor4ub(100, 100, 255, static_cast<GLubyte>(static_cast<int>(std::sqrt(100.0f * k)) + 20));
        const float offset = k == 0.0f ? 0.0f : 8.0f * std::cos(t * 0.1f / k) * std::cos(k + t * 0.04f);
        glTranslatef(0.0f, offset, 0.0f);
        draw_quad(1.0f, std::sqrt(k) * 0.1f, static_cast<signed char>(tex_blob));
        glPopMatrix();
    }
    glPopMatrix();

    glPushMatrix();
    glColor4f(1.0f, 1.0f, 1.0f, t * 0.033333335f - 0.5f);
    glTranslatef(-3.5f, 0.0f, -20.0f);
    draw_quad(2.0f, 18.0f, static_cast<signed char>(tex_village));
    glPopMatrix();
}
