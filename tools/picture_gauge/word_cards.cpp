// word_cards.cpp: the table of word cards. See word_cards.h.
#include "word_cards.h"

#include <algorithm>
#include <cmath>

#include "state/textures.h"

namespace {

float unit(float a) { return std::clamp(a, 0.0f, 1.0f); }

float title(const StateSample& s) { return std::min(4.0f * s.scene_time, 255.0f) / 255.0f; }
float field_caption(const StateSample& s) { return unit(0.5f * std::sin(0.2f * s.scene_time) + 0.4f); }
float notice(const StateSample& s) { return unit(0.05f * s.scene_time - 0.5f); }
float thebeauty(const StateSample& s) { return unit(0.05f * s.scene_time - 1.3f); }
float dmove(const StateSample& s) { return unit((std::sin(0.33333334f * s.scene_time) + 1.0f) * 0.5f); }
float always(const StateSample&) { return 1.0f; }
float sigil(const StateSample& s) { return unit(s.scene_time * 0.05f); }
float village(const StateSample& s) { return unit(s.scene_time * 0.033333335f - 0.5f); }
template <int n> float greeting(const StateSample& s)
{
    return static_cast<int>(s.greet_time * 0.125f) == n ? 0.8f : 0.0f;
}

}  // namespace

const word_card word_cards[] = {
    {"title", 1, &tex_title, &tex_title_light, title},
    {"startmove", 2, &tex_startmove, nullptr, field_caption},
    {"veryslow", 2, &tex_veryslow, nullptr, field_caption},
    {"notice", 3, &tex_notice, nullptr, notice},
    {"thebeauty", 3, &tex_thebeauty, nullptr, thebeauty},
    {"dmove", 5, &tex_dmove, nullptr, dmove},
    {"greet1", 6, &tex_greet1, nullptr, greeting<1>},
    {"greet2", 6, &tex_greet2, nullptr, greeting<2>},
    {"greet3", 6, &tex_greet3, nullptr, greeting<3>},
    {"greet4", 6, &tex_greet4, nullptr, greeting<4>},
    {"greet5", 6, &tex_greet5, nullptr, greeting<5>},
    {"greet6", 6, &tex_greet6, nullptr, greeting<6>},
    {"greet7", 6, &tex_greet7, nullptr, greeting<7>},
    {"welove", 6, &tex_welove, nullptr, always},
    {"chaos", 7, &tex_chaos, nullptr, always},
    {"sigil", 8, &tex_sigil, nullptr, sigil},
    {"village", 10, &tex_village, nullptr, village},
};
const int word_card_count = sizeof word_cards / sizeof word_cards[0];

float veil_alpha(const StateSample& s)
{
    if (s.scene_id == 10) return 0.0f;  // the finale is drawn without the veil
    if (s.fade_mode == 1) return unit(1.0f - s.fade_time * 0.055555556f);
    if (s.fade_mode == 2) return unit(s.fade_time * 0.09090909f);
    return 0.0f;
}
