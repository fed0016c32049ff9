// Checkpoints: copies of the state marked PC98_STATE, the machine's and the program's alike, and
// of the machine's memory and VRAM. The linker gathers every marked variable into the section
// vilo_state. The memory and VRAM lie outside it, as parts of their own, so that the executable
// holds no image of their zeros. A checkpoint copies the parts in chunks, gathered in blocks. A
// chunk equal to the one before it is shared, not copied again; so is a block of such chunks.
#include "common/same_bytes.h"
#include "pc98/dos_file.h"
#include "pc98/machine.h"
#include "pc98/memory.h"
#include "pc98/pc98.h"
#include "pc98/video.h"

#include <algorithm>
#include <array>
#include <cstring>

extern "C" {
extern uint8_t __start_vilo_state[];
extern uint8_t __stop_vilo_state[];
}

namespace pc98 {
namespace {

struct Part {
    uint8_t* start;
    size_t size;
};

// What a checkpoint copies, in this order.
std::array<Part, 4> parts() {
    return {{{__start_vilo_state, static_cast<size_t>(__stop_vilo_state - __start_vilo_state)},
             {memory::raw(), memory::rawSize},
             {&video::page(0).plane[0][0], sizeof(video::Page)},
             {&video::page(1).plane[0][0], sizeof(video::Page)}}};
}

// A chunk's place in the state: where it starts and how many bytes it holds.
struct Span {
    uint8_t* start = nullptr;
    size_t bytes = 0;
};

// The chunks of every part, in order, a block's worth at a time.
class ChunkWalk {
  public:
    ChunkWalk() : parts_(parts()) { skipEmpty(); }
    bool done() const { return part_ == parts_.size(); }
    // The spans of the next block's chunks: all that are left, at most checkpointBlockChunks.
    size_t nextBlock(std::array<Span, checkpointBlockChunks>& spans) {
        size_t n = 0;
        for (; n < spans.size() && !done(); ++n) {
            const Part& p = parts_[part_];
            spans[n] = {p.start + offset_, std::min(checkpointChunk, p.size - offset_)};
            offset_ += spans[n].bytes;
            skipEmpty();
        }
        return n;
    }

  private:
    // Moves past the parts whose bytes are all walked.
    void skipEmpty() {
        while (!done() && offset_ == parts_[part_].size) {
            ++part_;
            offset_ = 0;
        }
    }
    std::array<Part, 4> parts_;
    size_t part_ = 0;
    size_t offset_ = 0;
};

// A copy of the bytes at `s`, made with its control block in one allocation. A partial chunk's
// bytes past its end are zero.
std::shared_ptr<const CheckpointChunk> copyOf(const Span& s) {
    auto chunk = std::make_shared<CheckpointChunk>();
    std::memcpy(chunk->data(), s.start, s.bytes);
    std::memset(chunk->data() + s.bytes, 0, chunk->size() - s.bytes);
    return chunk;
}

// Whether `chunk` holds the bytes at `s`. A null chunk holds none.
bool same(const std::shared_ptr<const CheckpointChunk>& chunk, const Span& s) {
    return chunk && sameBytes(chunk->data(), s.start, s.bytes);
}

} // namespace

size_t checkpointStateBytes() {
    size_t bytes = 0;
    for (const Part& p : parts()) bytes += p.size;
    return bytes;
}

bool takeCheckpoint(Checkpoint& out, const Checkpoint* previous) {
    if (files::anyOpen()) return false;
    out.blocks.clear();
    if (previous) out.blocks.reserve(previous->blocks.size());
    std::array<Span, checkpointBlockChunks> spans;
    ChunkWalk walk;
    while (!walk.done()) {
        const size_t n = walk.nextBlock(spans);
        const size_t b = out.blocks.size();
        const CheckpointBlock* before =
            previous && b < previous->blocks.size() ? previous->blocks[b].get() : nullptr;
        // The chunks before the first that changed are shared. None changed: the block is.
        size_t kept = 0;
        while (before && kept < n && same(before->chunks[kept], spans[kept])) ++kept;
        if (before && kept == n) {
            out.blocks.push_back(previous->blocks[b]);
            continue;
        }
        // The chunk at `kept` is known to differ. Those after it are compared.
        auto block = std::make_shared<CheckpointBlock>();
        for (size_t k = 0; k < n; ++k) {
            const bool shared =
                before && (k < kept || (k > kept && same(before->chunks[k], spans[k])));
            block->chunks[k] = shared ? before->chunks[k] : copyOf(spans[k]);
        }
        out.blocks.push_back(std::move(block));
    }
    return true;
}

void restoreCheckpoint(const Checkpoint& checkpoint) {
    std::array<Span, checkpointBlockChunks> spans;
    ChunkWalk walk;
    for (const auto& block : checkpoint.blocks) {
        const size_t n = walk.nextBlock(spans);
        for (size_t k = 0; k < n; ++k)
            std::memcpy(spans[k].start, block->chunks[k]->data(), spans[k].bytes);
    }
    // The frames shown since no longer describe the screen: every byte of page 0, the text
    // screen and the pointer count as changed.
    video::touch();
    video::noteWritten(video::page(0), 0, video::planeBytes);
}

} // namespace pc98
