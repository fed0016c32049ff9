// The window's keys as PC-9801 keys: SDL key codes with their modifiers against what they press.
#include "host/window/input_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::KeyAction;
using pc98::Key;
using Kind = KeyAction::Kind;

struct Case {
    const char* name;
    SDL_Keycode sdl;
    Uint16 modifiers;
    Kind kind;
    Key key;            // Kind::Key
    char letter;        // Kind::Ctrl
    bool shift = false; // Kind::Ctrl: with Shift
};

// Names in the order of pc98::Key.
constexpr const char* keyNames[] = {
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "SHIFT+F1",
    "SHIFT+F2",
    "SHIFT+F3",
    "SHIFT+F4",
    "SHIFT+F5",
    "SHIFT+F6",
    "SHIFT+F7",
    "SHIFT+F8",
    "SHIFT+F9",
    "SHIFT+F10",
    "ROLL UP",
    "ROLL DOWN",
    "INS",
    "DEL",
    "UP",
    "LEFT",
    "RIGHT",
    "DOWN",
    "HOME/CLR",
    "HELP",
    "SHIFT+HOME/CLR",
    "ESC",
    "RETURN",
    "BS",
    "TAB",
    "SPACE",
    "STOP",
};
static_assert(sizeof keyNames / sizeof keyNames[0] == static_cast<int>(Key::Stop) + 1);

std::string describe(const KeyAction& a) {
    switch (a.kind) {
    case Kind::None: return "none";
    case Kind::Key: return std::string("key ") + keyNames[static_cast<int>(a.key)];
    case Kind::Ctrl: return std::string(a.shift ? "ctrl shift " : "ctrl ") + a.letter;
    case Kind::Break: return "break";
    case Kind::Screenshot: return "screenshot";
    case Kind::Clip: return "clip";
    case Kind::Fullscreen: return "fullscreen";
    case Kind::Legend: return "legend";
    }
    return "?";
}

std::string describe(const Case& c) {
    KeyAction a;
    a.kind = c.kind;
    a.key = c.key;
    a.letter = c.letter;
    a.shift = c.shift;
    return describe(a);
}

constexpr Uint16 none = KMOD_NONE;

const Case cases[] = {
    {"F1", SDLK_F1, none, Kind::Key, Key::F1, 0},
    {"F5", SDLK_F5, none, Kind::Key, Key::F5, 0},
    {"F10", SDLK_F10, none, Kind::Key, Key::F10, 0},
    {"Shift+F1", SDLK_F1, KMOD_LSHIFT, Kind::Key, Key::ShiftF1, 0},
    {"Shift+F7", SDLK_F7, KMOD_RSHIFT, Kind::Key, Key::ShiftF7, 0},
    {"Shift+F10", SDLK_F10, KMOD_LSHIFT, Kind::Key, Key::ShiftF10, 0},
    {"F1 with Num Lock", SDLK_F1, KMOD_NUM, Kind::Key, Key::F1, 0},
    {"Escape", SDLK_ESCAPE, none, Kind::Key, Key::Esc, 0},
    {"Return", SDLK_RETURN, none, Kind::Key, Key::Return, 0},
    {"keypad Enter", SDLK_KP_ENTER, none, Kind::Key, Key::Return, 0},
    {"Backspace", SDLK_BACKSPACE, none, Kind::Key, Key::Bs, 0},
    {"Tab", SDLK_TAB, none, Kind::Key, Key::Tab, 0},
    {"Insert", SDLK_INSERT, none, Kind::Key, Key::Ins, 0},
    {"Delete", SDLK_DELETE, none, Kind::Key, Key::Del, 0},
    {"Up", SDLK_UP, none, Kind::Key, Key::Up, 0},
    {"Down", SDLK_DOWN, none, Kind::Key, Key::Down, 0},
    {"Left", SDLK_LEFT, none, Kind::Key, Key::Left, 0},
    {"Right", SDLK_RIGHT, none, Kind::Key, Key::Right, 0},
    {"Home", SDLK_HOME, none, Kind::Key, Key::HomeClr, 0},
    {"Shift+Home", SDLK_HOME, KMOD_LSHIFT, Kind::Key, Key::ShiftHomeClr, 0},
    {"End", SDLK_END, none, Kind::Key, Key::Help, 0},
    {"Page Down", SDLK_PAGEDOWN, none, Kind::Key, Key::RollUp, 0},
    {"Page Up", SDLK_PAGEUP, none, Kind::Key, Key::RollDown, 0},
    {"Pause", SDLK_PAUSE, none, Kind::Break, Key::Esc, 0},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, Kind::Ctrl, Key::Esc, 'A'},
    {"Ctrl+C", SDLK_c, KMOD_RCTRL, Kind::Ctrl, Key::Esc, 'C'},
    {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Kind::Ctrl, Key::Esc, 'Z', true},
    {"Ctrl+Shift+Y", SDLK_y, KMOD_RCTRL | KMOD_RSHIFT, Kind::Ctrl, Key::Esc, 'Y', true},
    {"F12", SDLK_F12, none, Kind::Screenshot, Key::Esc, 0},
    {"Shift+F12", SDLK_F12, KMOD_RSHIFT, Kind::Clip, Key::Esc, 0},
    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, Kind::Fullscreen, Key::Esc, 0},
    {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, Kind::Fullscreen, Key::Esc, 0},
    {"F11", SDLK_F11, none, Kind::Legend, Key::Esc, 0},
    {"Shift+F11", SDLK_F11, KMOD_LSHIFT, Kind::Legend, Key::Esc, 0},
    // Text arrives as text input, never from the key press as well.
    {"a", SDLK_a, none, Kind::None, Key::Esc, 0},
    {"Shift+a", SDLK_a, KMOD_LSHIFT, Kind::None, Key::Esc, 0},
    {"space", SDLK_SPACE, none, Kind::None, Key::Esc, 0},
    {"digit 1", SDLK_1, none, Kind::None, Key::Esc, 0},
    {"keypad 5", SDLK_KP_5, KMOD_NUM, Kind::None, Key::Esc, 0},
    {"Ctrl+Alt+q (AltGr text)", SDLK_q, KMOD_LCTRL | KMOD_LALT, Kind::None, Key::Esc, 0},
    {"Left Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, Kind::None, Key::Esc, 0},
};

TEST(InputMap, EachKeyWithItsModifiersGivesItsPc98Key) {
    for (const Case& c : cases) {
        const KeyAction a = host::mapKey(c.sdl, c.modifiers);
        EXPECT_EQ(describe(a), describe(c)) << c.name;
    }
}

} // namespace
