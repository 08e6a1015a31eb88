// Lumps that are not pictures: each damage found by the check and refused by the decoder with
// a message naming it, and random bytes that never get further than a FormatError.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pictures/lump_codecs.hpp"
#include "tests/pictures/picture_fixtures.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

using Lump = std::vector<std::uint8_t>;

// 3 x 4: column 0 at byte 20 with posts at rows 0-1 and 3, column 1 at 32 with none, column
// 2 at 33 with one post over all four rows; 42 bytes.
Lump validLump() {
    return test::handMadeLump(3, 4, {20, 32, 33}, {0,    2, 5, 5, 6, 6, 3, 1, 7,   7, 7, 0xFF,  //
                                                   0xFF,                                        //
                                                   0,    4, 9, 9, 9, 9, 9, 9, 0xFF});
}

void setUint32(Lump& lump, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) lump[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// 64 columns of one row, each starting one post further down the same chain of 2000 empty
// posts: valid post by post, yet walking it costs some 60 times the lump.
Lump columnsSharingOneLongChain() {
    std::vector<std::uint8_t> lump = test::handMadeLump(64, 1, {}, {});
    const std::uint32_t chain = 8 + 64 * 4;
    for (std::uint32_t column = 0; column < 64; ++column)
        test::appendUint32(lump, chain + 4 * column);
    for (int post = 0; post < 2000; ++post) lump.insert(lump.end(), {0, 0, 0, 0});
    lump.push_back(0xFF);
    return lump;
}

struct DamageCase {
    const char* name;
    std::function<void(Lump&)> damage;
    const char* problem;  // found in the message
};

TEST(DamagedPictureTest, EveryDamageIsFoundAndNamed) {
    ASSERT_TRUE(isPictureLump(validLump()));
    const DamageCase cases[] = {
        {"header cut short", [](Lump& l) { l.resize(7); }, "8-byte header"},
        {"no bytes at all", [](Lump& l) { l.clear(); }, "8-byte header"},
        {"zero width", [](Lump& l) { l[0] = 0; }, "width, 0,"},
        {"huge width", [](Lump& l) { l[0] = 0x01, l[1] = 0x20; }, "width, 8193,"},
        {"negative width", [](Lump& l) { l[1] = 0x80; }, "width, -32765,"},
        {"zero height", [](Lump& l) { l[2] = 0; }, "height, 0,"},
        {"negative height", [](Lump& l) { l[2] = l[3] = 0xFF; }, "height, -1,"},
        {"pointer table past the end", [](Lump& l) { l.resize(18); }, "3 column pointers"},
        {"pointer into the table", [](Lump& l) { setUint32(l, 12, 19); },
         "column 1 starts at byte 19"},
        {"pointer at the end", [](Lump& l) { setUint32(l, 16, 42); }, "column 2 starts at byte 42"},
        {"pointer far past the end", [](Lump& l) { setUint32(l, 8, 0xFFFFFFFF); },
         "column 0 starts at byte 4294967295"},
        {"post longer than the lump", [](Lump& l) { l[34] = 40; },
         "post at byte 33 that runs past"},
        {"post cut by the end", [](Lump& l) { l.resize(38); }, "post at byte 33 that runs past"},
        {"last unused byte cut off", [](Lump& l) { l.resize(40); },
         "post at byte 33 that runs past"},
        {"length byte cut off", [](Lump& l) { l.resize(34); }, "post at byte 33 that runs past"},
        {"post past the height", [](Lump& l) { l[33] = 1; }, "rows 1 to 4, past the picture's 4"},
        {"a start counted from the previous post lands past the height",
         [](Lump& l) { l[20] = 2, l[26] = 2; }, "column 0 has a post covering rows 4 to 4"},
        {"column without its end mark", [](Lump& l) { l.pop_back(); }, "column 2 reaches the end"},
        {"columns walking one chain over and over",
         [](Lump& l) { l = columnsSharingOneLongChain(); }, "repeat their posts"},
    };
    for (const DamageCase& c : cases) {
        Lump lump = validLump();
        c.damage(lump);
        EXPECT_FALSE(isPictureLump(lump)) << c.name;
        try {
            decodePicture(lump);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

// Any outcome but a decoded picture for a lump the check accepts, or a FormatError for one
// it refuses, fails; so does a decoded picture that does not survive encoding.
void expectDecodedOrRefused(const Lump& lump, int& decoded, int& refused) {
    bool valid = isPictureLump(lump);
    try {
        IndexedPicture picture = decodePicture(lump);
        ++decoded;
        ASSERT_TRUE(valid) << "decoded a lump the check refuses";
        ASSERT_EQ(picture.width, lump[0] | lump[1] << 8);
        ASSERT_EQ(picture.height, lump[2] | lump[3] << 8);
        ASSERT_EQ(decodePicture(encodePicture(picture)), picture);
    } catch (const FormatError&) {
        ++refused;
        ASSERT_FALSE(valid) << "refused a lump the check accepts";
    }
}

TEST(DamagedPictureTest, RandomBytesAreDecodedOrRefused) {
    std::mt19937 random(31337);
    auto below = [&](int limit) {
        return std::uniform_int_distribution<int>(0, limit - 1)(random);
    };
    // Post bytes drawn mostly small, with plenty of end marks, so that many columns hold up.
    auto postByte = [&] {
        int pick = below(10);
        return static_cast<std::uint8_t>(pick < 3 ? 0xFF : pick < 8 ? below(6) : below(256));
    };
    int decoded = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Lump anyBytes(static_cast<std::size_t>(below(80)));
        for (std::uint8_t& byte : anyBytes) byte = static_cast<std::uint8_t>(below(256));
        expectDecodedOrRefused(anyBytes, decoded, refused);

        int width = 1 + below(4);
        Lump plausible = test::handMadeLump(width, 1 + below(12), {}, {});
        std::uint32_t tableEnd = 8 + 4 * static_cast<std::uint32_t>(width);
        std::uint32_t bodySize = 1 + static_cast<std::uint32_t>(below(40));
        for (int column = 0; column < width; ++column) {
            test::appendUint32(plausible,
                               tableEnd + static_cast<std::uint32_t>(below(int(bodySize))));
        }
        for (std::uint32_t i = 0; i < bodySize; ++i) plausible.push_back(postByte());
        expectDecodedOrRefused(plausible, decoded, refused);

        Lump damaged = validLump();
        for (int flips = 1 + below(3); flips > 0; --flips) {
            damaged[static_cast<std::size_t>(below(int(damaged.size())))] = postByte();
        }
        if (below(4) == 0) damaged.resize(static_cast<std::size_t>(below(int(damaged.size()))));
        expectDecodedOrRefused(damaged, decoded, refused);
        if (HasFatalFailure()) return;
    }
    // Both outcomes must really have been tried for the comparison to mean anything.
    EXPECT_GT(decoded, 300);
    EXPECT_GT(refused, 300);
}

}  // namespace
}  // namespace doomtools::dmgraph
