// The real-mode address space of the machine. 1 MiB of memory holds the interrupt table, DOS, the
// program's data segment and the BIOS ROM areas. The VRAM plane segments map onto the access
// page. A table holds the native routines that interrupt vectors can point at.
#pragma once

#include "pc98/pc98.h"

#include <cstdint>
#include <cstring>

namespace pc98::memory {

constexpr uint32_t size = 0x100000;
constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
}
constexpr uint32_t linear(FarAddress a) {
    return linear(a.segment, a.offset);
}

// Where the machine's own code and data live.
constexpr uint16_t programSegment = 0x1000;  // the program's data segment, 64 KiB
constexpr uint16_t staticAreaStart = 0x0010; // first offset reserveStatic hands out
constexpr uint16_t heapStart = 0x8000;       // the near heap: 8000h to FFFFh
constexpr uint16_t runtimeSegment = 0x2000;  // the C runtime's buffers, 64 KiB
constexpr uint16_t dosSegment = 0x0060;      // DOS kernel entry points
constexpr uint16_t stubSegment = 0x0F00;     // far addresses of interruptRoutine functions
constexpr uint16_t mouseSegment = 0x0E00;    // the resident mouse driver
constexpr uint16_t biosSegment = 0xFD80;     // BIOS ROM: CRT BIOS and the spare IRET
constexpr uint16_t lioSegment = 0xF990;      // LIO graphics BIOS ROM

// Clears memory and the routine table.
void reset();
// The raw memory below 1 MiB (not the VRAM planes, which the access page maps), and 64 KiB
// beyond it for segment:offset addresses past 1 MiB: rawSize bytes.
constexpr uint32_t rawSize = size + 0x10000;

// A native routine that a vector may point at.
using Routine = void (*)(Regs& regs);

// What the inline functions below read. Every INT looks up its vector, and growth makes hundreds
// of thousands of them a second.
namespace detail {
extern uint8_t* const rawBytes; // raw()
// The routine a vector led to when last looked up, with the vector's four bytes then. Bindings
// made since then (counted by bindingChanges) make every entry stale.
struct VectorLookup {
    uint32_t vectorBytes;
    Routine routine;
    uint64_t bindingChanges;
};
extern VectorLookup lookups[256];
extern uint64_t bindingChanges;
// Looks the vector's routine up in the bindings and keeps it in its entry.
Routine lookUpVector(uint8_t vector, uint32_t vectorBytes);
} // namespace detail

inline uint8_t* raw() {
    return detail::rawBytes;
}

// Memory below this address is plain; the plane segments begin here.
constexpr uint32_t vramStart = 0xA8000;
// The `length` bytes at segment:offset when they all lie in plain memory below VRAM, else nullptr.
// The LIO reads its parameter blocks through it, without a call.
inline uint8_t* plainBytes(uint16_t segment, uint16_t offset, uint32_t length) {
    const uint32_t address = linear(segment, offset);
    return address + length <= vramStart ? raw() + address : nullptr;
}

// Routines at this many far addresses at most.
constexpr int maxBindings = 256;
// Binds `routine` to the far address `at` and puts an IRET byte there, as a ROM or driver would
// have its code. `name` is used by the trace. Binding a new address when all maxBindings are
// taken ends the run (limitReached).
void bindRoutine(FarAddress at, Routine routine, const char* name);
// The routine bound at a linear address, or nullptr.
Routine routineAt(uint32_t address, const char** name = nullptr);

// A fixed table of the machine is full: traced, reported on standard error, and the run ends with
// machineLimitStatus. Does not return.
[[noreturn]] void limitReached(const char* what);

FarAddress getVector(uint8_t vector);
void setVector(uint8_t vector, FarAddress address);
// The routine bound where the vector points, or nullptr.
inline Routine vectorRoutine(uint8_t vector) {
    uint32_t bytes;
    std::memcpy(&bytes, raw() + vector * 4u, sizeof bytes);
    const detail::VectorLookup& l = detail::lookups[vector];
    if (l.bindingChanges == detail::bindingChanges && l.vectorBytes == bytes) return l.routine;
    return detail::lookUpVector(vector, bytes);
}

} // namespace pc98::memory
