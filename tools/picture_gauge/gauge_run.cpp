// gauge_run.cpp: the gauge's frames, drawn and measured. See gauge_run.h.
#include "gauge_run.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "driver/frame.h"
#include "driver/startup.h"
#include "geometry/mesh.h"
#include "image_set.h"
#include "measures.h"
#include "music_clock.h"
#include "platform/offscreen/offscreen.h"
#include "platform/png/png_write.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"
#include "word_cards.h"

namespace {

// The offscreen context, the masks, the ring search and the stills share this size. A rendering is
// 640 * 480 = 307200 pixels, so 1228800 bytes of RGBA, while a mask has one byte per pixel.
constexpr int frame_width = 640, frame_height = 480;
constexpr int frames_per_second = 60;
constexpr int64_t settle_frames = 210;  // 3.5 s after a cut, the veil is all but gone

// What a frame that is not drawn still changes for the frames after it.
void pass_frame()
{
    // This advances the twinkle choice, so a frame without a job has to come through here too;
    // otherwise later measured frames would start from another twinkle state.
    choose_twinkle();
    if (relaxed(demo_state.scene_id) != 10) draw_twinkles();
}

// Matches by exact name and gives null when the table has no such picture, which measure_card
// turns into an error.
const picture* find_picture(const char* name)
{
    for (const picture& pic : image_table())
        if (std::strcmp(pic.name, name) == 0) return &pic;
    return nullptr;
}

// Expects width * height * 4 bytes and needs a current GL context. The new texture stays bound,
// and the caller owns it and must delete it.
GLuint make_texture(const std::vector<uint8_t>& rgba, int width, int height)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // No mipmaps are uploaded, and GL's default minifying filter needs them: without this line the
    // texture would be incomplete and not sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return id;
}

// A picture's texels in RGBA: `letters` where `in_letters` says so, `rest` elsewhere.
template <typename F>
std::vector<uint8_t> variant_texels(size_t texels, F in_letters, const uint8_t (&letters)[4], const uint8_t (&rest)[4])
{
    std::vector<uint8_t> rgba(texels * 4);
    for (size_t i = 0; i < texels; ++i) std::memcpy(&rgba[i * 4], in_letters(i) ? letters : rest, 4);
    return rgba;
}

// Work to do on one frame. A frame can be a scene's moment and the best frame of several cards at
// once, and it is still drawn just once for its own picture.
struct frame_jobs {
    bool scene_moment = false;
    std::vector<int> cards;  // indices into word_cards
};

// rand() works on this state array (set up as the C library's unseeded
// start), so that a frame can be drawn again with the same twinkle choice:
// setstate() into `parked` records the position in `rand_table`, which can
// then be copied and put back. Written by run_gauge's helpers only.
char rand_table[128], parked[128];

// What a frame's twinkles start from: their alphas and rand()'s state.
struct twinkle_state {
    float alpha[twinkle_columns];
    char rand[sizeof rand_table];
};

twinkle_state save_twinkles()
{
    twinkle_state t;
    std::copy(twinkle_alpha, twinkle_alpha + twinkle_columns, t.alpha);
    // Switching away makes the C library write the current position into rand_table. A copy taken
    // before this call would hold an outdated position.
    setstate(parked);
    std::memcpy(t.rand, rand_table, sizeof rand_table);
    setstate(rand_table);
    return t;
}

void restore_twinkles(const twinkle_state& t)
{
    std::copy(t.alpha, t.alpha + twinkle_columns, twinkle_alpha);
    // Parking comes first here as well: the switch writes the old position into rand_table, and
    // would spoil the restored bytes if it came after the copy. The second setstate then reads the
    // position back from them.
    setstate(parked);
    std::memcpy(rand_table, t.rand, sizeof rand_table);
    setstate(rand_table);
}

// The frame drawn with *texture standing in for the card's picture (and
// *over for what lies over it, when given), twinkles as before the frame.
std::vector<uint8_t> draw_with(const word_card& card, GLuint texture, GLuint over, const twinkle_state& before)
{
    // The card's texture variables are shared with the drawing code, so the old names are kept and
    // put back after the drawing. Otherwise later frames would use a texture that measure_card has
    // deleted.
    const GLuint kept = *card.texture, kept_over = card.over ? *card.over : 0;
    *card.texture = texture;
    // An `over` of 0 leaves the covering picture in place, which works as a marker because
    // glGenTextures never hands out 0.
    if (card.over && over) *card.over = over;
    restore_twinkles(before);
    std::vector<uint8_t> rgba = offscreen_render(draw_frame);
    *card.texture = kept;
    if (card.over) *card.over = kept_over;
    return rgba;
}

// Pixels where two renderings differ by at least half their largest difference.
std::vector<uint8_t> difference_mask(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<uint8_t> diff(a.size() / 4), mask(a.size() / 4, 0);
    int largest = 0;
    for (size_t i = 0; i < diff.size(); ++i) {
        int d = 0;
        // The difference of two pixels is that of their most different colour channel; alpha is
        // ignored. It lies in 0 to 255, so it fits the byte it is stored in.
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])));
        diff[i] = static_cast<uint8_t>(d);
        largest = std::max(largest, d);
    }
    // Two equal renderings give an empty mask. Without this return the test below would read 0 >=
    // 0 and mark the whole frame.
    if (largest == 0) return mask;
    // With a largest difference of 200, a pixel differing by 100 is in (200 >= 200) and one
    // differing by 99 is out (198). The threshold follows the largest difference, so half-faded
    // letters are still found.
    for (size_t i = 0; i < diff.size(); ++i) mask[i] = 2 * diff[i] >= largest;
    return mask;
}

// Finds where each run of letters lands on the screen by drawing the frame twice, with only the
// colour of that run changed, then compares letters with their surroundings in the frame as shown.
// `row` comes by value with the card's fields filled in; each run overwrites the rest and appends
// a copy to `out`. All redraws start from `before`, so the twinkles cancel out.
bool measure_card(const word_card& card, const std::vector<uint8_t>& shown, const twinkle_state& before,
                  std::vector<word_measure>& out, word_measure row, std::string& error)
{
    const picture* pic = find_picture(card.picture);
    if (!pic) {
        error = std::string("no picture ") + card.picture + " in the image table";
        return false;
    }
    const std::vector<letter_run> runs = render_letter_runs(*pic);
    const size_t texels = static_cast<size_t>(pic->width) * pic->height;
    const uint8_t white[4] = {255, 255, 255, 255}, near_black[4] = {1, 1, 1, 255}, clear[4] = {0, 0, 0, 0};
    const uint8_t plate[4] = {0, 0, 32, 255};  // the darkest colour a stencil picture may show
    // A texel counts as a letter from half coverage on, 128 of 255, here for any run and below for
    // a single one.
    auto in_any = [&](size_t i) {
        for (const letter_run& r : runs)
            if (r.coverage[i] >= 128) return true;
        return false;
    };

    std::vector<std::vector<uint8_t>> masks;
    std::vector<uint8_t> all_letters(shown.size() / 4, 0);
    for (const letter_run& r : runs) {
        auto in_run = [&](size_t i) { return r.coverage[i] >= 128; };
        const GLuint lit = make_texture(variant_texels(texels, in_run, white, clear), pic->width, pic->height);
        const GLuint dark = make_texture(variant_texels(texels, in_run, near_black, clear), pic->width, pic->height);
        // Both variants have the same alpha and differ only in the letters' colour, so what
        // differs on screen is this run. The covering picture stays, and hidden letters do not
        // enter the mask.
        masks.push_back(difference_mask(draw_with(card, lit, 0, before), draw_with(card, dark, 0, before)));
        glDeleteTextures(1, &lit);
        glDeleteTextures(1, &dark);
        // Gathers the letters of all runs. The rings need the complete union, which is why they
        // are computed in a second loop.
        for (size_t i = 0; i < all_letters.size(); ++i) all_letters[i] |= masks.back()[i];
    }
    // The ceiling is the contrast this card could reach at this moment: white letters on the
    // darkest plate, with a transparent texel in place of whatever lies over them.
    const GLuint best = make_texture(variant_texels(texels, in_any, white, plate), pic->width, pic->height);
    const GLuint none = make_texture(std::vector<uint8_t>(4, 0), 1, 1);
    const std::vector<uint8_t> ceiling = draw_with(card, best, none, before);
    glDeleteTextures(1, &best);
    glDeleteTextures(1, &none);

    for (size_t k = 0; k < runs.size(); ++k) {
        // The letters are measured on the eroded mask, while the ring is built around the full
        // one. Thin strokes can erode to nothing; the pixel counts let missed_targets report that.
        const std::vector<uint8_t> letters = erode(masks[k], frame_width, frame_height);
        const std::vector<uint8_t> ring =
            ring_around(masks[k], all_letters, frame_width, frame_height, picture_first_row, picture_end_row);
        row.text = runs[k].text;
        row.letter_pixels = count_set(letters);
        row.ring_pixels = count_set(ring);
        // The contrast and its ceiling use the same two pixel sets, so they differ only in the
        // rendering measured.
        row.contrast = contrast_ratio(mean_luminance(shown, letters), mean_luminance(shown, ring));
        row.ceiling = contrast_ratio(mean_luminance(ceiling, letters), mean_luminance(ceiling, ring));
        out.push_back(row);
    }
    return true;
}

// Frame 1234 of scene 3 becomes "/scene03_001234.png" after the directory. The zero padding keeps
// the files in frame order when sorted by name.
bool write_still(const std::string& dir, const char* what, int64_t frame, const std::vector<uint8_t>& rgba,
                 std::string& error)
{
    char name[96];
    std::snprintf(name, sizeof name, "/%s_%06lld.png", what, static_cast<long long>(frame));
    // The screen shows colour only: the frame's alpha would make viewers blend it.
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    if (write_png_rgba((dir + name).c_str(), frame_width, frame_height, opaque)) return true;
    error = "cannot write " + dir + name;
    return false;
}

}  // namespace

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 3, 10 gives
// 2.5. An empty list gives 0.
double median_of(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Works in three passes: pick the frames worth measuring from the recorded states, play the demo
// from frame 0 to the last of them, then sum up per scene. On failure it returns false with
// `error` set, and `result` may be partly filled.
bool run_gauge(int moments, const std::vector<int>& scenes, bool words, const std::string& stills_dir,
               gauge_result& result, std::string& error)
{
    result = gauge_result{};
    if (!music_clock_open("music.it", error)) return false;
    const std::vector<StateSample> states = record_states();

    auto wanted_scene = [&](int s) { return scenes.empty() || std::count(scenes.begin(), scenes.end(), s) > 0; };
    // The first frame of each scene, indexed by scene id up to 10; -1 marks a scene that never
    // comes.
    int64_t cut[11];
    std::fill(cut, cut + 11, -1);
    for (size_t k = 0; k < states.size(); ++k)
        if (cut[states[k].scene_id] < 0) cut[states[k].scene_id] = int64_t(k);

    std::map<int64_t, frame_jobs> jobs;
    std::map<int, std::vector<int64_t>> moment_frames;
    for (int s = 1; s <= 10; ++s) {
        if (!wanted_scene(s) || cut[s] < 0) continue;
        std::vector<int64_t> span;
        for (size_t k = size_t(cut[s]); k < states.size() && states[k].scene_id == s; ++k)
            if (int64_t(k) >= cut[s] + settle_frames && (s == 10 || states[k].fade_mode != 2))
                span.push_back(int64_t(k));
        for (int i = 0; i < moments && !span.empty(); ++i) {
            // Spreads the moments evenly, both ends included: 5 moments over 101 frames take
            // entries 0, 25, 50, 75 and 100. A single moment takes the middle, which also avoids
            // dividing by zero. In a span shorter than `moments` a frame can be picked twice but
            // is measured once.
            const size_t at = moments == 1 ? span.size() / 2 : (span.size() - 1) * size_t(i) / size_t(moments - 1);
            moment_frames[s].push_back(span[at]);
            jobs[span[at]].scene_moment = true;
        }
        for (int c = 0; words && c < word_card_count; ++c) {
            if (word_cards[c].scene != s) continue;
            int64_t best = -1;
            float best_shown = 0;
            for (size_t k = size_t(cut[s]); k < states.size() && states[k].scene_id == s; ++k) {
                const float shown = word_cards[c].alpha(states[k]) * (1.0f - veil_alpha(states[k]));
                // A card is measured where it is most visible, veil included. The strict
                // comparison keeps the earliest of equal frames, and a card that never shows gets
                // no job.
                if (shown > best_shown) best_shown = shown, best = int64_t(k);
            }
            if (best >= 0) jobs[best].cards.push_back(c);
        }
    }
    if (jobs.empty()) {
        error = "no frame to measure";
        return false;
    }

    if (!offscreen_open(frame_width, frame_height)) {
        error = "no offscreen OpenGL context (EGL)";
        return false;
    }
    // The setup below uploads to GL, so it has to follow the opening of the context.
    reshape(frame_width, frame_height);
    load_textures();
    build_grid();
    build_meshes();
    // The unseeded start is seed 1 on a 128-byte table: the demo's twinkles.
    initstate(1, parked, sizeof parked);
    // The later call leaves rand_table active, as save_twinkles and restore_twinkles expect;
    // parked was set up first so that setstate has a valid table to switch to.
    initstate(1, rand_table, sizeof rand_table);
    std::fill(twinkle_alpha, twinkle_alpha + twinkle_columns, 0.0f);
    std::map<int, std::vector<area_stats>> stats;
    bool ok = true;
    // The map is ordered by frame, so its last key is the last frame needed.
    const int64_t last = jobs.rbegin()->first;
    for (int64_t k = 0; k <= last && ok; ++k) {
        put_state(states[size_t(k)]);
        const auto job = jobs.find(k);
        if (job == jobs.end()) {
            pass_frame();
            continue;
        }
        const StateSample& s = states[size_t(k)];
        // Measuring a card draws the frame again several times. `before` lets each redraw start
        // like the first drawing, and `after` lets the next frame go on as if this one had been
        // drawn once.
        const twinkle_state before = save_twinkles();
        const std::vector<uint8_t> shown = offscreen_render(draw_frame);
        const twinkle_state after = save_twinkles();
        if (job->second.scene_moment) {
            stats[s.scene_id].push_back(measure_area(shown, frame_width, picture_first_row, picture_end_row));
            char what[32];
            std::snprintf(what, sizeof what, "scene%02d", s.scene_id);
            if (!stills_dir.empty()) ok = write_still(stills_dir, what, k, shown, error);
        }
        for (int c : job->second.cards) {
            const word_card& card = word_cards[c];
            word_measure row{};
            row.picture = card.picture;
            row.scene = card.scene;
            row.frame = k;
            // Counted from the scene's cut: 90 frames after it is 1.5 s.
            row.seconds_in_scene = double(k - cut[card.scene]) / frames_per_second;
            row.shown = card.alpha(s) * (1.0f - veil_alpha(s));
            // Once something has failed, the remaining cards are skipped and the loop ends, so the
            // context is still closed below.
            ok = ok && measure_card(card, shown, before, result.words, row, error);
            if (ok && !stills_dir.empty()) ok = write_still(stills_dir, card.picture, k, shown, error);
        }
        restore_twinkles(after);
    }
    offscreen_close();
    if (!ok) return false;

    for (const auto& [scene, list] : stats) {
        std::vector<double> m, sd;
        for (const area_stats& a : list) m.push_back(a.colourfulness), sd.push_back(a.luma_sd);
        // A scene has an entry in `stats` only once a measurement was added, so the lists are not
        // empty and the minimum exists.
        result.scenes.push_back({scene, int(list.size()), *std::min_element(m.begin(), m.end()), median_of(m),
                                 *std::min_element(sd.begin(), sd.end()), median_of(sd)});
    }
    // Rows were added in frame order; this puts them in the order of word_cards. The stable sort
    // keeps the runs of one picture in the order they were measured.
    std::stable_sort(result.words.begin(), result.words.end(), [](const word_measure& a, const word_measure& b) {
        auto index = [](const char* p) {
            for (int c = 0; c < word_card_count; ++c)
                if (std::strcmp(word_cards[c].picture, p) == 0) return c;
            return word_card_count;
        };
        return index(a.picture) < index(b.picture);
    });
    return true;
}

// Gives one line per missed target, and an empty list when all are met. A value exactly on its
// limit passes.
std::vector<std::string> missed_targets(const gauge_result& result)
{
    std::vector<std::string> missed;
    char line[160];
    std::vector<double> medians;
    for (const scene_measure& s : result.scenes) {
        medians.push_back(s.m_median);
        if (s.m_worst < 33) {
            std::snprintf(line, sizeof line, "scene %d: colourfulness %.1f < 33", s.scene, s.m_worst);
            missed.push_back(line);
        }
        if (s.luma_sd_worst < 30) {
            std::snprintf(line, sizeof line, "scene %d: luma spread %.1f < 30", s.scene, s.luma_sd_worst);
            missed.push_back(line);
        }
    }
    // The limit of 45 applies to the median of the scenes' medians, so single scenes may lie below
    // it as long as their worst moment reaches 33.
    if (!medians.empty() && median_of(medians) < 45) {
        std::snprintf(line, sizeof line, "median scene colourfulness %.1f < 45", median_of(medians));
        missed.push_back(line);
    }
    for (const word_measure& w : result.words) {
        // Text needs 4.5, or 90% of its ceiling where that is less: a ceiling of 4.0 asks for 3.6,
        // one of 8.0 for 4.5. The two rules meet at a ceiling of 5.0.
        const double needed = std::min(4.5, 0.9 * w.ceiling);
        // Checked before the contrast, which means nothing when either pixel set is empty.
        if (w.letter_pixels == 0 || w.ring_pixels == 0) {
            std::snprintf(line, sizeof line, "\"%s\" (%s): no %s to measure (strokes of 2 pixels or less?)",
                          w.text.c_str(), w.picture, w.letter_pixels == 0 ? "letter pixel" : "ring");
            missed.push_back(line);
        } else if (w.contrast < needed) {
            std::snprintf(line, sizeof line, "\"%s\" (%s): contrast %.2f < %.2f (ceiling %.2f)", w.text.c_str(),
                          w.picture, w.contrast, needed, w.ceiling);
            missed.push_back(line);
        }
    }
    return missed;
}
