// audio_it_check.cpp: is an Impulse Tracker file whole?
//
// libopenmpt loads what it can of an IT file that was cut short (missing
// patterns play as empty, missing sample data as silence) and says nothing.
// audio_file_cut_short walks the file's own offsets and sizes (the order,
// instrument, sample and pattern tables, each sample's data, compressed or
// not, and the song message) and tells whether any of it lies past the end.
// Files of other formats are left to libopenmpt. Pure function, any thread.
#include "platform/audio/audio.h"

#include <cstring>

namespace {

struct Reader {
    const unsigned char* data;
    size_t size;
    bool past_end = false;

    unsigned u8(size_t at)
    {
        if (at >= size) {
            past_end = true;
            return 0;
        }
        return data[at];
    }
    unsigned u16(size_t at) { return u8(at) | u8(at + 1) << 8; }
    size_t u32(size_t at) { return size_t(u16(at)) | size_t(u16(at + 2)) << 16; }
    void need(size_t begin, size_t length)
    {
        if (begin > size || length > size - begin) past_end = true;
    }
};

// IT's compressed samples: blocks of 0x8000 frames (0x4000 when 16-bit), each
// a 16-bit byte count and that many bytes; stereo holds each channel in turn.
void walk_compressed(Reader& file, size_t at, size_t frames, bool wide, bool stereo)
{
    const size_t block_frames = wide ? 0x4000 : 0x8000;
    for (int channel = 0; channel < (stereo ? 2 : 1) && !file.past_end; ++channel)
        for (size_t left = frames; left > 0 && !file.past_end;) {
            const size_t bytes = file.u16(at);
            file.need(at + 2, bytes);
            at += 2 + bytes;
            left -= left < block_frames ? left : block_frames;
        }
}

void check_sample(Reader& file, size_t header)
{
    file.need(header, 0x50);
    if (file.past_end) return;
    const unsigned flags = file.u8(header + 0x12);
    const size_t frames = file.u32(header + 0x30);
    const size_t at = file.u32(header + 0x48);
    if (!(flags & 1) || frames == 0) return;  // no sample data
    const bool wide = flags & 2, stereo = flags & 4, compressed = flags & 8;
    if (compressed)
        walk_compressed(file, at, frames, wide, stereo);
    else
        file.need(at, frames * (wide ? 2 : 1) * (stereo ? 2 : 1));
}

void check_pattern(Reader& file, size_t at)
{
    if (at == 0) return;  // an empty pattern of 64 rows, stored as nothing
    file.need(at, 8);
    file.need(at + 8, file.u16(at));
}

}  // namespace

bool audio_file_cut_short(const unsigned char* data, size_t size)
{
    if (size < 4 || std::memcmp(data, "IMPM", 4) != 0) return false;
    Reader file{data, size};
    const size_t orders = file.u16(0x20), instruments = file.u16(0x22);
    const size_t samples = file.u16(0x24), patterns = file.u16(0x26);
    const size_t table = 0xC0 + orders;
    file.need(0, table + 4 * (instruments + samples + patterns));
    if (file.past_end) return true;
    if (file.u16(0x2E) & 1) file.need(file.u32(0x38), file.u16(0x36));  // song message
    for (size_t i = 0; i < instruments; ++i) file.need(file.u32(table + 4 * i), 4);
    for (size_t i = 0; i < samples; ++i) check_sample(file, file.u32(table + 4 * (instruments + i)));
    for (size_t i = 0; i < patterns; ++i) check_pattern(file, file.u32(table + 4 * (instruments + samples + i)));
    return file.past_end;
}
