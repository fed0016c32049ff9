// INT 21h file calls as a program makes them, with the name or data in the program's data
// segment, and whole host files read and written for the tests that check what DOS did.
#pragma once

#include "pc98/pc98.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

constexpr uint16_t nameOffset = 0x0100; // in the program's data segment
constexpr uint16_t dataOffset = 0x0200; // room for 3E00h bytes of data

// Carry and AX after a call.
struct DosResult {
    bool failed;
    uint16_t ax;
};

inline DosResult callDos(pc98::Regs& r) {
    pc98::callInterrupt(0x21, r);
    return {(r.flags & pc98::carryFlag) != 0, r.ax};
}

// INT 21h AH=3Ch or 3Dh with the name at DS:DX.
inline DosResult dosOpenOrCreate(uint8_t function, const std::string& name, uint8_t access = 0) {
    for (size_t i = 0; i <= name.size(); ++i)
        pc98::pokeByte(pc98::dataSegment(), static_cast<uint16_t>(nameOffset + i),
                       i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    pc98::Regs r;
    r.ax = pc98::pair(function, access);
    r.ds = pc98::dataSegment();
    r.dx = nameOffset;
    return callDos(r);
}

// Everything a handle reads, through INT 21h AH=3Fh.
inline std::string dosReadAll(uint16_t handle) {
    std::string out;
    for (;;) {
        pc98::Regs r;
        r.ax = pc98::pair(0x3F, 0);
        r.bx = handle;
        r.cx = 256;
        r.ds = pc98::dataSegment();
        r.dx = dataOffset;
        pc98::callInterrupt(0x21, r);
        if ((r.flags & pc98::carryFlag) || r.ax == 0) return out;
        for (uint16_t i = 0; i < r.ax; ++i)
            out += static_cast<char>(pc98::peekByte(r.ds, static_cast<uint16_t>(r.dx + i)));
    }
}

// INT 21h AH=40h; AX is the count written.
inline DosResult dosWrite(uint16_t handle, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        pc98::pokeByte(pc98::dataSegment(), static_cast<uint16_t>(dataOffset + i),
                       static_cast<uint8_t>(bytes[i]));
    pc98::Regs r;
    r.ax = pc98::pair(0x40, 0);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(bytes.size());
    r.ds = pc98::dataSegment();
    r.dx = dataOffset;
    return callDos(r);
}

// INT 21h AH=3Eh.
inline DosResult dosClose(uint16_t handle) {
    pc98::Regs r;
    r.ax = pc98::pair(0x3E, 0);
    r.bx = handle;
    return callDos(r);
}

inline void writeDisk(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace test
