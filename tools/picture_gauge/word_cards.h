// word_cards.h: the cards of the demo that carry words, where they are shown
// and how opaque the scene draws them at a given moment.
//
// The alphas restate the scenes' own colour formulas (clamped to [0, 1] as
// OpenGL does), so the gauge can find the moment when a card shows best
// without drawing every frame. Read-only table; any thread.
#pragma once

#include <GL/gl.h>

#include "state_sample.h"

struct word_card {
    const char* picture;  // file name without .png, as in the image table
    int scene;            // scene_id that shows it
    GLuint* texture;      // its texture id
    GLuint* over;         // an image drawn over it, left out for its ceiling; or null
    float (*alpha)(const StateSample& s);
};

extern const word_card word_cards[];
extern const int word_card_count;

// Alpha of the cloud veil drawn over the whole picture, 0 to 1.
float veil_alpha(const StateSample& s);
