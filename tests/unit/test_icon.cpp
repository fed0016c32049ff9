// The icon: transparent corners, an opaque head in the middle, strands above it, at every size.
#include "common/icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t alphaOf(uint32_t pixel) {
    return pixel >> 24;
}

} // namespace

TEST(Icon, EverySizeHasTransparentCornersAnOpaqueHeadAndDarkStrandsAbove) {
    for (int size : {16, 22, 32, 48, 64, 128, 256}) {
        std::vector<uint32_t> pixels(size * size + 1, 0xdeadbeef);
        host::drawIcon(size, pixels.data());
        EXPECT_EQ(pixels[size * size], 0xdeadbeefu) << size << ": wrote past the end";
        const auto at = [&](int x, int y) { return pixels[y * size + x]; };
        for (int c : {0, size - 1}) {
            EXPECT_EQ(at(c, 0), 0u) << size;
            EXPECT_EQ(at(c, size - 1), 0u) << size;
        }
        // The middle of the head: opaque skin (light, red above blue).
        const uint32_t centre = at(size / 2, size * 6 / 10);
        EXPECT_EQ(alphaOf(centre), 255u) << size;
        EXPECT_GT((centre >> 16) & 0xff, 0xc0u) << size;
        EXPECT_GT((centre >> 16) & 0xff, centre & 0xff) << size;
        // Above the head some pixels are dark strands, and most are transparent.
        int dark = 0, clear = 0;
        for (int y = 0; y < size * 2 / 10; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint32_t p = at(x, y);
                if (alphaOf(p) == 0) ++clear;
                if (alphaOf(p) > 128 && ((p >> 16) & 0xff) < 0x80) ++dark;
            }
        }
        EXPECT_GT(dark, 0) << size;
        EXPECT_GT(clear, size * (size * 2 / 10) / 2) << size;
    }
}

TEST(Icon, ASizeOutOfRangeIsClamped) {
    std::vector<uint32_t> small(16 * 16), clamped(16 * 16);
    host::drawIcon(16, small.data());
    host::drawIcon(3, clamped.data());
    EXPECT_EQ(small, clamped);
}

// The hair script's icon: a light sheet with its top right corner folded away, transparent around
// it, and the head (opaque skin) on it.
TEST(Icon, TheScriptIconIsASheetWithTheHeadOnIt) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        std::vector<uint32_t> pixels(size * size + 1, 0xdeadbeef);
        host::drawSceneIcon(size, pixels.data());
        EXPECT_EQ(pixels[size * size], 0xdeadbeefu) << size << ": wrote past the end";
        const auto at = [&](int x, int y) { return pixels[y * size + x]; };
        EXPECT_EQ(at(0, 0), 0u) << size;
        EXPECT_EQ(at(size - 1, size / 2), 0u) << size << ": left and right of the sheet are clear";
        EXPECT_EQ(at(size * 82 / 100, size * 5 / 100), 0u) << size << ": the folded corner";
        const uint32_t sheet = at(size * 25 / 100, size * 15 / 100);
        EXPECT_EQ(alphaOf(sheet), 255u) << size;
        EXPECT_GT(sheet & 0xff, 0xe0u) << size << ": the paper is white";
        const uint32_t head = at(size / 2, size * 70 / 100);
        EXPECT_EQ(alphaOf(head), 255u) << size;
        EXPECT_GT((head >> 16) & 0xff, head & 0xff) << size << ": skin, red above blue";
    }
}
