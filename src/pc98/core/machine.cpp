// Switching the machine on, and the input the host feeds into it.
#include "pc98/machine.h"

#include "pc98/console_log.h"
#include "pc98/crt_bios.h"
#include "pc98/dos.h"
#include "pc98/dos_file.h"
#include "pc98/dos_name.h"
#include "pc98/host_access.h"
#include "pc98/keyboard.h"
#include "pc98/lio.h"
#include "pc98/memory.h"
#include "pc98/mouse.h"
#include "pc98/pace.h"
#include "pc98/power_on.h"
#include "pc98/text_screen.h"
#include "pc98/timing.h"
#include "pc98/trace.h"
#include "pc98/video.h"

#include <cstring>

namespace pc98 {

HostLink* detail::hostLink = nullptr;

void setHost(HostLink* l) {
    detail::hostLink = l;
}

bool powerOn(const Config& config, HostLink& hostLink, std::string& error) {
    setHost(&hostLink);
    trace::close();
    consolelog::close();
    memory::reset();
    video::reset();
    timing::reset();
    pace::select(config.pace);
    resetPorts();
    resetNearHeap(config.nearHeap);
    setFixedSeed(config.fixedSeed, config.seed);
    resetStreams(config.findBesideTextFiles);
    keyboard::reset();
    text::reset();
    files::reset();
    names::clearDrives();
    for (const DriveMapping& d : config.drives) names::setDrive(d.letter, d.directory);
    for (const DriveMapping& d : config.lowerDrives) names::setLowerFolder(d.letter, d.directory);
    for (const DriveSpace& d : config.driveFree) files::setFreeSpace(d.letter, d.bytes);

    // Every vector starts at the BIOS's spare IRET; the services then claim theirs.
    const FarAddress spareIret{memory::biosSegment, 0x0000};
    memory::raw()[memory::linear(spareIret)] = 0xCF;
    for (int v = 0; v < 256; ++v) memory::setVector(static_cast<uint8_t>(v), spareIret);

    const FarAddress crtBios{memory::biosSegment, 0x0010};
    memory::bindRoutine(crtBios, crt::service, "CRT BIOS");
    memory::setVector(0x18, crtBios);

    const FarAddress dosEntry{memory::dosSegment, 0x0010};
    const FarAddress dosExtension{memory::dosSegment, 0x0030};
    memory::bindRoutine(dosEntry, dos::int21, "DOS");
    memory::bindRoutine(dos::defaultBreakAddress(), dos::defaultBreak, "DOS break");
    memory::bindRoutine(dosExtension, dos::intDC, "DOS extension");
    memory::setVector(0x21, dosEntry);
    memory::setVector(0x23, dos::defaultBreakAddress());
    memory::setVector(0xDC, dosExtension);
    dos::reset();

    mouse::reset(config.mouseDriver);
    if (config.mouseDriver) {
        const FarAddress driver{memory::mouseSegment, 0x0010};
        memory::bindRoutine(driver, mouse::service, "mouse driver");
        memory::setVector(0x33, driver);
    }

    lio::installRom();

    if (config.traceStream) trace::attach(config.traceStream);
    if (config.consoleLogStream) consolelog::attach(config.consoleLogStream);
    error.clear();
    return true;
}

void flushLogs() {
    trace::flush();
    consolelog::flush();
}

void closeLogs() {
    trace::close();
    consolelog::close();
}

void pressKey(Key key) {
    keyboard::press(key);
    timing::noteInput();
}

void pressCtrl(char letter) {
    keyboard::pressCtrl(letter);
    timing::noteInput();
}

void typeBytes(const uint8_t* bytes, int count) {
    keyboard::push(bytes, count);
    timing::noteInput();
}

void mouseMoveTo(int x, int y) {
    mouse::moveTo(x, y);
    timing::noteInput();
}

void mouseButton(MouseButton b, bool down) {
    mouse::button(b == MouseButton::Left ? 0 : 1, down);
    timing::noteInput();
}

bool pointerShown(int& x, int& y) {
    return mouse::pointerShown(x, y);
}
bool takePointerWarp(int& x, int& y) {
    return mouse::takeWarp(x, y);
}
bool mouseDriverInUse() {
    return mouse::inUse();
}

uint64_t screenGeneration() {
    return video::generation();
}
bool graphicsDisplayOn() {
    return video::displayOn();
}

void readDisplayPage(uint8_t planes[4][32000]) {
    const video::Page& shown = video::page(0);
    for (int p = 0; p < video::planes; ++p)
        std::memcpy(planes[p], shown.plane[p], video::planeBytes);
}

void readPalette(uint8_t levels[16][3]) {
    for (int i = 0; i < 16; ++i) {
        const video::PaletteLevels& e = video::paletteEntry(i);
        levels[i][0] = e.red;
        levels[i][1] = e.green;
        levels[i][2] = e.blue;
    }
}

bool phasesShown() {
    if (text::cursorVisible()) return true;
    for (int row = 1; row <= text::rows; ++row)
        for (int column = 1; column <= text::columns; ++column) {
            const uint8_t a = text::cell(row, column).attribute;
            if ((a & text::attrBlink) && (a & text::attrVisible)) return true;
        }
    return false;
}

} // namespace pc98
