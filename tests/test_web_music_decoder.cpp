// The page's music decoder (src/web/music_decoder, built natively here) on
// the module that jumps and loops (tests/support/jumping_module.h), decoded
// to its end: the rows it reports entered are exactly those the module
// plays, in play order, and none after its end (libopenmpt's position once
// the module has ended is no row played; the desktop's audio layer marks
// none there either).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "itwriter.h"
#include "jumping_module.h"
#include "web/music_decoder.h"

TEST(web_music_decoder, reports_the_rows_played_and_none_after_the_end)
{
    const std::vector<uint8_t> file = write_it(jumping_module());
    ASSERT_EQ(music_decoder_open(file.data(), file.size()), 1);
    std::vector<uint32_t> rows;
    for (int steps = 0; steps < 100000; ++steps) {
        const int got = music_decoder_step();
        for (int i = 0; i < music_decoder_rows_entered(); ++i) {
            const uint32_t position = music_decoder_row_entered(i);  // order << 16 | row
            rows.push_back(music_position(position >> 16, position & 0xFFFFu));
        }
        if (got == 0) break;
    }
    const std::vector<uint32_t> played = jumping_module_rows();
    EXPECT_EQ(rows.size(), played.size());
    EXPECT_EQ(rows, played);
    if (rows.size() > played.size()) {
        const uint32_t after = rows[played.size()];
        ADD_FAILURE() << "after the end: order " << (after & 0xFFFFu) << ", row " << (after >> 16);
    }
}
