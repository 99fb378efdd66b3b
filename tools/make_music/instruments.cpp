// The instruments. Drums and effects are one-shots that ring on under the next
// hit (new-note action continue) or cut it (kick, hats). Held sounds (pad,
// leads) rise on a volume envelope, hold on its sustain node and, when the
// next note comes, are released into their sample's release and reverb tail
// while the new note starts (new-note action note off): chords cross-fade,
// melodies overlap by their tails. The bass is cut by its next note and
// shaped by a filter envelope that closes after each attack. The lead's
// echoes play the lead's samples of the next range up, which have fewer
// partials: darker, without a filter.
#include "instruments.h"

#include "synth.h"

namespace {

it_instrument make(const char* name, int sample, int action)
{
    it_instrument i;
    i.name = name;
    i.sample = sample;
    i.note_samples = synth_note_table(music_sample(sample), 0);
    i.new_note_action = action;
    return i;
}

// Rises over `attack` ticks (0: at once, the sample's own attack shapes the
// note), holds until released, then stays up while the sample's own release
// and tail play; a slow fadeout, if any, ends what remains.
it_instrument held(const char* name, int sample, int attack, int fadeout)
{
    it_instrument i = make(name, sample, it_nna_note_off);
    if (attack > 0) {
        i.volume.nodes = {{0, 0}, {attack, 64}, {attack + 1, 64}};
    } else {
        i.volume.nodes = {{0, 64}, {1, 64}};
    }
    i.volume.sustain_begin = i.volume.sustain_end = int(i.volume.nodes.size()) - 1;
    i.fadeout = fadeout;
    return i;
}

}  // namespace

std::vector<it_instrument> music_instruments()
{
    std::vector<it_instrument> all;
    all.push_back(make("kick", smp_kick, it_nna_cut));
    // a snare hit fades over half a second when the next comes, so rolls and
    // toms do not pile up
    it_instrument snare = make("snare", smp_snare, it_nna_note_fade);
    snare.fadeout = 40;
    all.push_back(snare);
    all.push_back(make("hat", smp_hat, it_nna_cut));
    all.push_back(make("open hat", smp_open_hat, it_nna_cut));
    all.push_back(make("crash", smp_crash, it_nna_continue));
    all.push_back(make("reverse crash", smp_reverse, it_nna_cut));
    all.push_back(make("riser", smp_riser, it_nna_cut));

    it_instrument bass = make("bass", smp_bass, it_nna_cut);
    bass.volume.nodes = {{0, 30}, {2, 64}, {5, 64}, {9, 0}};
    bass.volume.sustain_begin = bass.volume.sustain_end = 2;
    bass.filter_cutoff = 88;
    bass.filter_resonance = 64;
    bass.filter.nodes = {{0, 32}, {5, 8}, {16, -6}};
    bass.filter.sustain_begin = bass.filter.sustain_end = 2;
    all.push_back(bass);

    all.push_back(held("pad", smp_pad, 14, 4));
    // the leads have no fadeout: their samples' tails end them, and a fade
    // stepped at every tick is heard differently at different output rates
    all.push_back(held("lead", smp_lead, 1, 0));
    it_instrument echo = held("lead echo", smp_lead, 1, 0);
    echo.note_samples = synth_note_table(smp_lead, 1);
    all.push_back(echo);
    // the glass rises in its sample: an envelope stepped at every tick is
    // heard differently at different output rates
    all.push_back(held("glass", smp_glass, 0, 0));
    all.push_back(make("pluck", smp_pluck, it_nna_continue));
    all.push_back(make("bell", smp_bell, it_nna_continue));
    all.push_back(make("ring", smp_ring, it_nna_continue));
    // before the closing chord the released notes must not ring on under it
    it_instrument pad_end = held("pad end", smp_pad, 14, 48);
    all.push_back(pad_end);
    return all;
}
