// The music decoded natively by the page's own decoder (src/web/music_decoder)
// over Debian's libopenmpt, in the same 20 ms steps as the page's worklet:
// native_decode MODULE SECONDS writes the first SECONDS x 44100 sample frames
// as interleaved stereo 32-bit floats (little-endian, as in memory) to
// standard output. The web tests hash it against what the worklet decoded.
// Exit status 1 when the module cannot be read or loaded.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "web/music_decoder.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: native_decode MODULE SECONDS\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    if (!file) return 1;
    std::vector<char> data;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) data.insert(data.end(), block, block + got);
    std::fclose(file);
    if (!music_decoder_open(data.data(), data.size())) return 1;
    char* end = nullptr;
    const double seconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(seconds >= 0.0)) {
        std::fprintf(stderr, "native_decode: SECONDS must be a number of seconds\n");
        return 2;
    }
    long frames = long(seconds * music_decoder_rate);
    while (frames > 0) {
        music_decoder_step();
        const long take = frames < music_decoder_step_frames ? frames : music_decoder_step_frames;
        std::fwrite(music_decoder_samples(), sizeof(float) * 2, size_t(take), stdout);
        frames -= take;
    }
    return 0;
}
