// The machine as the program sees it: I/O ports, software interrupts with their registers, and
// the real-mode address space. That space holds the interrupt table, the program's data segment
// and the VRAM plane segments of the access page. Also the program's entry. This header and
// dos_crt.h are the only parts of the stand-in PC-9801 that the program's own files may include.
#pragma once

#include <cstdint>

// Process-wide state that a checkpoint copies: every variable so marked lies in one section. A
// checkpoint of the machine copies the section whole, and a restore puts it back. So only plain
// data may be marked: no pointer to the heap, no host object.
#define PC98_STATE __attribute__((section("vilo_state")))

namespace pc98 {

// The registers an interrupt service reads and writes. flags bit 0 is the carry flag, which DOS
// services set on failure.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;
};

inline uint8_t high(uint16_t r) {
    return static_cast<uint8_t>(r >> 8);
}
inline uint8_t low(uint16_t r) {
    return static_cast<uint8_t>(r);
}
inline void setHigh(uint16_t& r, uint8_t v) {
    r = static_cast<uint16_t>((r & 0x00FF) | (v << 8));
}
inline void setLow(uint16_t& r, uint8_t v) {
    r = static_cast<uint16_t>((r & 0xFF00) | v);
}
inline uint16_t pair(uint8_t hi, uint8_t lo) {
    return static_cast<uint16_t>((hi << 8) | lo);
}
constexpr uint16_t carryFlag = 0x0001;

// A real-mode far address.
struct FarAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

// INT n: looks the vector up in the interrupt table and runs what it points at. That is a BIOS,
// DOS or driver service, a routine registered with interruptRoutine, or a plain IRET.
void callInterrupt(uint8_t vector, Regs& regs);

// IN and OUT of one byte.
uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);

// Byte and word access to the address space. Plane segments (A800h, B000h, B800h, E000h) reach
// the access page chosen at the moment of the access.
uint8_t peekByte(uint16_t segment, uint16_t offset);
void pokeByte(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t peekWord(uint16_t segment, uint16_t offset);
void pokeWord(uint16_t segment, uint16_t offset, uint16_t value);

// A native pointer to `length` bytes at segment:offset, or nullptr when they do not lie in one
// block of memory. For a plane segment it points into the access page of this moment.
uint8_t* farPointer(uint16_t segment, uint16_t offset, uint32_t length);

// The program's data segment (DGROUP), 64 KiB, zero when the program starts.
uint16_t dataSegment();

// Places a static object of `size` bytes in the data segment, as the linker lays out the
// program's data. Returns its offset (paragraph aligned), or 0 when the static area is full.
uint16_t reserveStatic(uint16_t size);

// Gives a native function a far address, so that it can be stored in an interrupt vector. When
// the vector is called the function runs with the caller's registers. The same function always
// gets the same address.
FarAddress interruptRoutine(void (*routine)(Regs& regs));

// The program's way out: called, once, when the machine is switched off from outside (the
// window closed, the end of a headless input tape). It must end the process.
void setWayOut(void (*wayOut)());

} // namespace pc98

// The program's entry, defined by the program: argv[0] is the program's name, the rest are its
// arguments as Shift-JIS strings. It ends the process through the DOS exit service.
int programMain(int argc, char** argv);
