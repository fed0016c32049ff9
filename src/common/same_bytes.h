// Whether two runs of bytes are equal, compared a word at a time. A library memcmp may go byte
// by byte (wasi-libc's does). The checkpoints compare their chunks with it, and the undo history
// the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Thirty-two words are told apart together, with no branch between them, so the compiler may take
// them as vectors. The loads go through memcpy: no alignment is assumed. The bytes past the last
// group are compared one at a time.
inline bool sameBytes(const uint8_t* a, const uint8_t* b, size_t bytes) {
    constexpr size_t word = sizeof(uint64_t);
    constexpr size_t group = 32 * word;
    size_t i = 0;
    for (; i + group <= bytes; i += group) {
        uint64_t differ = 0;
        for (size_t w = 0; w < group; w += word) {
            uint64_t x, y;
            std::memcpy(&x, a + i + w, word);
            std::memcpy(&y, b + i + w, word);
            differ |= x ^ y;
        }
        if (differ) return false;
    }
    for (; i < bytes; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
