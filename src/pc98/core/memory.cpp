// The address space: plain memory below 1 MiB, and the plane segments mapped to the access page.
// Also the bookkeeping of the program's static area and near heap, and the routines that vectors
// point at.
#include "pc98/memory.h"

#include "pc98/pc98.h"

#include "pc98/host_access.h"
#include "pc98/pace.h"
#include "pc98/trace.h"
#include "pc98/video.h"

#include <cstdio>
#include <cstring>

namespace pc98::memory {
namespace {

// Not in the section vilo_state: a checkpoint copies it as a block of its own (checkpoint.cpp),
// so the executable holds no image of its zeros.
uint8_t ram[rawSize]; // the extra 64 KiB takes segment:offset addresses beyond 1 MiB

struct Binding {
    uint32_t address;
    Routine routine;
    const char* name;
};
PC98_STATE Binding bindings[maxBindings];
PC98_STATE int bindingCount = 0;

PC98_STATE uint16_t nextStatic = staticAreaStart;

// The plane a linear address falls in, or -1.
int planeAt(uint32_t address, uint32_t& offset) {
    static constexpr uint32_t bases[video::planes] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};
    for (int p = 0; p < video::planes; ++p) {
        if (address >= bases[p] && address < bases[p] + 0x8000) {
            offset = address - bases[p];
            return p;
        }
    }
    return -1;
}

} // namespace

namespace detail {
uint8_t* const rawBytes = ram;
PC98_STATE VectorLookup lookups[256];
PC98_STATE uint64_t bindingChanges = 1;
} // namespace detail

using detail::bindingChanges;

void reset() {
    std::memset(ram, 0, sizeof ram);
    bindingCount = 0;
    nextStatic = staticAreaStart;
    ++bindingChanges;
}

void bindRoutine(FarAddress at, Routine routine, const char* name) {
    ++bindingChanges;
    uint32_t address = linear(at);
    for (int i = 0; i < bindingCount; ++i) {
        if (bindings[i].address == address) {
            bindings[i].routine = routine;
            bindings[i].name = name;
            return;
        }
    }
    if (bindingCount == maxBindings) limitReached("the table of routine bindings is full");
    bindings[bindingCount++] = {address, routine, name};
    ram[address] = 0xCF; // IRET
}

void limitReached(const char* what) {
    trace::line("limit: %s", what);
    std::fprintf(stderr, "vilo: the machine's limit is reached: %s\n", what);
    flushLogs();
    host().terminate(machineLimitStatus);
    __builtin_unreachable();
}

Routine routineAt(uint32_t address, const char** name) {
    // Programs call the same few services over and over: look at the last one found first.
    static int last = 0;
    if (last < bindingCount && bindings[last].address == address) {
        if (name) *name = bindings[last].name;
        return bindings[last].routine;
    }
    for (int i = 0; i < bindingCount; ++i) {
        if (bindings[i].address == address) {
            last = i;
            if (name) *name = bindings[i].name;
            return bindings[i].routine;
        }
    }
    return nullptr;
}

FarAddress getVector(uint8_t vector) {
    uint32_t a = vector * 4u;
    return {static_cast<uint16_t>(ram[a + 2] | ram[a + 3] << 8),
            static_cast<uint16_t>(ram[a] | ram[a + 1] << 8)};
}

Routine detail::lookUpVector(uint8_t vector, uint32_t vectorBytes) {
    Routine routine = routineAt(linear(getVector(vector)));
    lookups[vector] = {vectorBytes, routine, bindingChanges};
    return routine;
}

void setVector(uint8_t vector, FarAddress address) {
    uint32_t a = vector * 4u;
    ram[a] = static_cast<uint8_t>(address.offset);
    ram[a + 1] = static_cast<uint8_t>(address.offset >> 8);
    ram[a + 2] = static_cast<uint8_t>(address.segment);
    ram[a + 3] = static_cast<uint8_t>(address.segment >> 8);
}

} // namespace pc98::memory

namespace pc98 {

using memory::linear;

uint8_t* farPointer(uint16_t segment, uint16_t offset, uint32_t length) {
    if (uint8_t* bytes = memory::plainBytes(segment, offset, length)) return bytes;
    uint32_t address = linear(segment, offset);
    uint32_t planeOffset = 0;
    int p = memory::planeAt(address, planeOffset);
    if (p >= 0) {
        if (planeOffset + length > static_cast<uint32_t>(video::planeBytes)) return nullptr;
        // The caller may write through the pointer.
        video::noteWritten(video::accessPage(), static_cast<int>(planeOffset),
                           static_cast<int>(length));
        return video::accessPage().plane[p] + planeOffset;
    }
    if (address + length > sizeof memory::ram) return nullptr;
    // Memory that crosses into a plane segment is not one block.
    uint32_t end = address + length;
    if (address < memory::vramStart && end > memory::vramStart) return nullptr;
    return memory::ram + address;
}

namespace {

// Access at or above A8000h: a plane of the access page, or ROM and other memory. Kept out of
// line so that the common case below VRAM stays a plain load or store.
[[gnu::noinline]] uint8_t peekHigh(uint32_t address) {
    uint32_t planeOffset = 0;
    int p = memory::planeAt(address, planeOffset);
    if (p >= 0) {
        pace::charge(pace::costs.vramRead);
        return planeOffset < video::planeBytes ? video::accessPage().plane[p][planeOffset] : 0xFF;
    }
    return memory::ram[address];
}

[[gnu::noinline]] void pokeHigh(uint32_t address, uint8_t value) {
    uint32_t planeOffset = 0;
    int p = memory::planeAt(address, planeOffset);
    if (p >= 0) {
        pace::charge(pace::costs.vramWrite);
        if (planeOffset < video::planeBytes) {
            video::accessPage().plane[p][planeOffset] = value;
            video::noteWritten(video::accessPage(), static_cast<int>(planeOffset), 1);
        }
        return;
    }
    memory::ram[address] = value;
}

// The plane byte a word access to `address` starts at, when the whole word lies in one plane of
// the access page, and its offset in the plane. The 16-bit bus moves an even word in one cycle,
// an odd one in two.
uint8_t* planeWord(uint32_t address, uint32_t& planeOffset) {
    int p = memory::planeAt(address, planeOffset);
    if (p < 0 || planeOffset + 1 >= static_cast<uint32_t>(video::planeBytes)) return nullptr;
    return video::accessPage().plane[p] + planeOffset;
}

} // namespace

uint8_t peekByte(uint16_t segment, uint16_t offset) {
    uint32_t address = linear(segment, offset);
    if (address < memory::vramStart) return memory::ram[address];
    return peekHigh(address);
}

void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    uint32_t address = linear(segment, offset);
    if (address < memory::vramStart) {
        memory::ram[address] = value;
        return;
    }
    pokeHigh(address, value);
}

// A word is two byte accesses; the second wraps within the segment.
uint16_t peekWord(uint16_t segment, uint16_t offset) {
    uint32_t address = linear(segment, offset);
    if (address + 1 < memory::vramStart && offset != 0xFFFF)
        return static_cast<uint16_t>(memory::ram[address] | memory::ram[address + 1] << 8);
    uint32_t planeOffset = 0;
    if (uint8_t* bytes = offset != 0xFFFF ? planeWord(address, planeOffset) : nullptr) {
        pace::charge(address & 1 ? 2 * pace::costs.vramRead : pace::costs.vramRead);
        return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
    return static_cast<uint16_t>(peekByte(segment, offset) |
                                 peekByte(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

void pokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    uint32_t address = linear(segment, offset);
    if (address + 1 < memory::vramStart && offset != 0xFFFF) {
        memory::ram[address] = static_cast<uint8_t>(value);
        memory::ram[address + 1] = static_cast<uint8_t>(value >> 8);
        return;
    }
    uint32_t planeOffset = 0;
    if (uint8_t* bytes = offset != 0xFFFF ? planeWord(address, planeOffset) : nullptr) {
        pace::charge(address & 1 ? 2 * pace::costs.vramWrite : pace::costs.vramWrite);
        bytes[0] = static_cast<uint8_t>(value);
        bytes[1] = static_cast<uint8_t>(value >> 8);
        video::noteWritten(video::accessPage(), static_cast<int>(planeOffset), 2);
        return;
    }
    pokeByte(segment, offset, static_cast<uint8_t>(value));
    pokeByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

uint16_t dataSegment() {
    return memory::programSegment;
}

uint16_t reserveStatic(uint16_t size) {
    uint32_t start = memory::nextStatic;
    uint32_t end = (start + size + 15u) & ~15u;
    if (end > memory::heapStart) return 0;
    memory::nextStatic = static_cast<uint16_t>(end);
    return static_cast<uint16_t>(start);
}

FarAddress interruptRoutine(void (*routine)(Regs& regs)) {
    for (uint16_t off = 0; off < 0x100; ++off) {
        FarAddress at{memory::stubSegment, off};
        memory::Routine bound = memory::routineAt(linear(at));
        if (bound == routine) return at;
        if (!bound) {
            memory::bindRoutine(at, routine, "program routine");
            return at;
        }
    }
    memory::limitReached("every far address for the program's interrupt routines is taken");
}

} // namespace pc98
