// Checkpoints: copies of the state marked PC98_STATE, the machine's and the program's alike, and
// of the machine's memory and VRAM. The linker gathers every marked variable into the section
// vilo_state. The memory and VRAM lie outside it, as blocks of their own, so that the executable
// holds no image of their zeros. A checkpoint copies the blocks in chunks. A chunk equal to the
// one before it is shared, not copied again.
#include "pc98/dos_file.h"
#include "pc98/machine.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/video.h"

#include <algorithm>
#include <cstring>

extern "C" {
extern uint8_t __start_vilo_state[];
extern uint8_t __stop_vilo_state[];
}

namespace pc98 {
namespace {

struct Block {
    uint8_t* start;
    size_t size;
};

// What a checkpoint copies, in this order.
std::vector<Block> blocks() {
    return {{__start_vilo_state, static_cast<size_t>(__stop_vilo_state - __start_vilo_state)},
            {memory::raw(), memory::rawSize},
            {&video::page(0).plane[0][0], sizeof(video::Page)},
            {&video::page(1).plane[0][0], sizeof(video::Page)}};
}

// Calls each(i, start, bytes) for every chunk of every block, numbered from 0.
template <typename Each> void forEachChunk(Each each) {
    size_t i = 0;
    for (const Block& b : blocks())
        for (size_t offset = 0; offset < b.size; offset += checkpointChunk)
            each(i++, b.start + offset, std::min(checkpointChunk, b.size - offset));
}

// Whether two chunks hold the same bytes, compared a word at a time: a library memcmp may go
// byte by byte (wasi-libc's does). Eight words are told apart together, with no branch between
// them, so the compiler may take them as vectors. The loads go through memcpy: no alignment is
// assumed.
bool sameBytes(const uint8_t* a, const uint8_t* b, size_t bytes) {
    constexpr size_t word = sizeof(uint64_t);
    constexpr size_t group = 8 * word;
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

} // namespace

size_t checkpointStateBytes() {
    size_t bytes = 0;
    for (const Block& b : blocks()) bytes += b.size;
    return bytes;
}

bool takeCheckpoint(Checkpoint& out, const Checkpoint* previous) {
    if (files::anyOpen()) return false;
    out.chunks.clear();
    if (previous) out.chunks.reserve(previous->chunks.size());
    forEachChunk([&](size_t i, const uint8_t* from, size_t bytes) {
        if (previous && i < previous->chunks.size() && previous->chunks[i]->size() == bytes &&
            sameBytes(previous->chunks[i]->data(), from, bytes)) {
            out.chunks.push_back(previous->chunks[i]);
            return;
        }
        out.chunks.push_back(std::make_shared<const std::vector<uint8_t>>(from, from + bytes));
    });
    return true;
}

void restoreCheckpoint(const Checkpoint& checkpoint) {
    forEachChunk([&](size_t i, uint8_t* to, size_t bytes) {
        std::memcpy(to, checkpoint.chunks[i]->data(), bytes);
    });
    // The frames shown since no longer describe the screen: every byte of page 0, the text
    // screen and the pointer count as changed.
    video::touch();
    video::noteWritten(video::page(0), 0, video::planeBytes);
}

} // namespace pc98
