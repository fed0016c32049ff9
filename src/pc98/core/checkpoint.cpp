// Checkpoints: copies of the state marked PC98_STATE, the machine's and the program's alike, and
// of the machine's memory and VRAM. The linker gathers every marked variable into the section
// vilo_state. The memory and VRAM lie outside it, as blocks of their own, so that the executable
// holds no image of their zeros. A checkpoint copies the blocks in chunks. A chunk equal to the
// one before it is shared, not copied again.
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

} // namespace

size_t checkpointStateBytes() {
    size_t bytes = 0;
    for (const Block& b : blocks()) bytes += b.size;
    return bytes;
}

void takeCheckpoint(Checkpoint& out, const Checkpoint* previous) {
    out.chunks.clear();
    forEachChunk([&](size_t i, const uint8_t* from, size_t bytes) {
        if (previous && i < previous->chunks.size() && previous->chunks[i]->size() == bytes &&
            std::memcmp(previous->chunks[i]->data(), from, bytes) == 0) {
            out.chunks.push_back(previous->chunks[i]);
            return;
        }
        out.chunks.push_back(std::make_shared<const std::vector<uint8_t>>(from, from + bytes));
    });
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
