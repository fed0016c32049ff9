// The import core's own steps where the browser build must agree with libvips: laying
// transparent pixels over black.
#include "import_core.h"
#include "picture_tool_run.h"

#include <gtest/gtest.h>

#include <vips/vips.h>

#include <vector>

namespace {

// Every colour byte with every alpha, laid over black by libvips' flatten (as vilo-picture import
// does) and by layOverBlack, which the browser build uses on the pixels the page decoded.
TEST(ImportCore, LayOverBlackIsLibvipsFlatten) {
    test::startVipsOnce();
    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int value = 0; value < 256; ++value) {
            uint8_t* p = &rgba[(alpha * 256 + value) * 4];
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(255 - value);
            p[2] = static_cast<uint8_t>(value ^ 0x5A);
            p[3] = static_cast<uint8_t>(alpha);
        }
    VipsImage* in =
        vips_image_new_from_memory(rgba.data(), rgba.size(), 256, 256, 4, VIPS_FORMAT_UCHAR);
    ASSERT_NE(in, nullptr) << vips_error_buffer();
    VipsImage *flat = nullptr, *bytes = nullptr;
    ASSERT_EQ(vips_flatten(in, &flat, nullptr), 0) << vips_error_buffer();
    ASSERT_EQ(vips_cast_uchar(flat, &bytes, nullptr), 0) << vips_error_buffer();
    size_t size = 0;
    auto* flattened = static_cast<uint8_t*>(vips_image_write_to_memory(bytes, &size));
    ASSERT_EQ(size, 256u * 256 * 3);

    std::vector<uint8_t> ours = rgba;
    tool::layOverBlack(ours.data(), 256 * 256);
    int wrong = 0;
    for (size_t i = 0; i < 256 * 256; ++i) {
        for (int c = 0; c < 3; ++c)
            if (ours[4 * i + c] != flattened[3 * i + c] && ++wrong <= 5)
                ADD_FAILURE() << "byte " << int(rgba[4 * i + c]) << " at alpha "
                              << int(rgba[4 * i + 3]) << ": libvips " << int(flattened[3 * i + c])
                              << ", layOverBlack " << int(ours[4 * i + c]);
        EXPECT_EQ(ours[4 * i + 3], 255) << "pixel " << i;
    }
    EXPECT_EQ(wrong, 0);
    g_free(flattened);
    g_object_unref(bytes);
    g_object_unref(flat);
    g_object_unref(in);
}

} // namespace
