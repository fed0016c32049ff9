// Compares two PNG files pixel by pixel; prints how many differ and the first few.
#include "host/run/png.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_diff EXPECTED.png ACTUAL.png\n");
        return 2;
    }
    std::vector<uint32_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    std::string error;
    if (!host::loadPng(argv[1], a, aw, ah, error) || !host::loadPng(argv[2], b, bw, bh, error)) {
        std::fprintf(stderr, "png_diff: %s\n", error.c_str());
        return 2;
    }
    if (aw != bw || ah != bh) {
        std::printf("sizes differ: %dx%d expected, %dx%d actual\n", aw, ah, bw, bh);
        return 1;
    }
    long differing = 0;
    for (int y = 0; y < ah; ++y) {
        for (int x = 0; x < aw; ++x) {
            uint32_t e = a[static_cast<size_t>(y) * aw + x], g = b[static_cast<size_t>(y) * aw + x];
            if (e == g) continue;
            if (++differing <= 10) std::printf("(%d,%d): expected %06X, got %06X\n", x, y, e, g);
        }
    }
    if (differing) {
        std::printf("%ld pixels differ\n", differing);
        return 1;
    }
    return 0;
}
