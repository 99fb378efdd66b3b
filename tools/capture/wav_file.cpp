// wav_file.cpp: the decoded music in memory and as a WAV file. See
// wav_file.h. Capture main thread.
#include "wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "music_clock.h"

namespace {

std::vector<int16_t> kept;  // interleaved stereo; written by audio_store_* only

int16_t to_pcm16(float v)
{
    if (!(v > -1.0f)) v = -1.0f;  // NaN too
    if (v > 1.0f) v = 1.0f;
    return int16_t(std::lrint(v * 32767.0f));
}

void put_u32(unsigned char* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = (unsigned char)(v >> (8 * i));
}

void put_u16(unsigned char* at, uint16_t v)
{
    at[0] = (unsigned char)(v & 0xFF);
    at[1] = (unsigned char)(v >> 8);
}

}  // namespace

void audio_store_clear() { kept.clear(); }

void audio_store_sink(int64_t first, const float* stereo, int frames)
{
    kept.resize(size_t(first) * 2);  // the music clock hands every sample once, in order
    for (int i = 0; i < frames * 2; ++i) kept.push_back(to_pcm16(stereo[i]));
}

int64_t audio_store_frames() { return int64_t(kept.size() / 2); }

bool write_wav(const std::string& path, int64_t first, int64_t count, std::string& error)
{
    const uint64_t data_bytes = uint64_t(count) * 4;
    if (data_bytes > 0xFFFFFFFFull - 36) {
        error = "the audio is too long for a WAV file";
        return false;
    }
    unsigned char header[44];
    std::copy_n("RIFF", 4, header);
    put_u32(header + 4, uint32_t(36 + data_bytes));
    std::copy_n("WAVEfmt ", 8, header + 8);
    put_u32(header + 16, 16);
    put_u16(header + 20, 1);  // PCM
    put_u16(header + 22, 2);  // stereo
    put_u32(header + 24, music_rate);
    put_u32(header + 28, music_rate * 4);
    put_u16(header + 32, 4);
    put_u16(header + 34, 16);
    std::copy_n("data", 4, header + 36);
    put_u32(header + 40, uint32_t(data_bytes));

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    const int64_t have = audio_store_frames();
    std::vector<int16_t> block;
    for (int64_t at = first; ok && at < first + count;) {
        const int64_t n = std::min<int64_t>(65536, first + count - at);
        block.assign(size_t(n) * 2, 0);
        for (int64_t i = 0; i < n; ++i)
            if (at + i >= 0 && at + i < have) {
                block[size_t(i) * 2] = kept[size_t(at + i) * 2];
                block[size_t(i) * 2 + 1] = kept[size_t(at + i) * 2 + 1];
            }
        // Little-endian samples: this program is built for x86-64 and other
        // little-endian machines only.
        ok = std::fwrite(block.data(), sizeof(int16_t), block.size(), file) == block.size();
        at += n;
    }
    const int saved_errno = errno;
    if (std::fclose(file) != 0 && ok) ok = false;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(saved_errno ? saved_errno : errno);
    return ok;
}
