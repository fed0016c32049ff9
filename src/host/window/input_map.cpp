// The table from SDL keys to PC-9801 keys, and the modifier rules around it:
// - SHIFT selects the shifted function keys and SHIFT+HOME/CLR;
// - CTRL+letter gives a control code;
// - Alt+Enter, F11 (the legend), F12 (a screenshot) and Shift+F12 (a clip) are the window's own.
#include "host/window/input_map.h"

namespace host {
namespace {

using pc98::Key;

struct KeyEntry {
    SDL_Keycode sdl;
    Key plain;
    Key shifted;
};

constexpr KeyEntry keyTable[] = {
    {SDLK_F1, Key::F1, Key::ShiftF1},
    {SDLK_F2, Key::F2, Key::ShiftF2},
    {SDLK_F3, Key::F3, Key::ShiftF3},
    {SDLK_F4, Key::F4, Key::ShiftF4},
    {SDLK_F5, Key::F5, Key::ShiftF5},
    {SDLK_F6, Key::F6, Key::ShiftF6},
    {SDLK_F7, Key::F7, Key::ShiftF7},
    {SDLK_F8, Key::F8, Key::ShiftF8},
    {SDLK_F9, Key::F9, Key::ShiftF9},
    {SDLK_F10, Key::F10, Key::ShiftF10},
    {SDLK_ESCAPE, Key::Esc, Key::Esc},
    {SDLK_RETURN, Key::Return, Key::Return},
    {SDLK_KP_ENTER, Key::Return, Key::Return},
    {SDLK_BACKSPACE, Key::Bs, Key::Bs},
    {SDLK_TAB, Key::Tab, Key::Tab},
    {SDLK_INSERT, Key::Ins, Key::Ins},
    {SDLK_DELETE, Key::Del, Key::Del},
    {SDLK_UP, Key::Up, Key::Up},
    {SDLK_DOWN, Key::Down, Key::Down},
    {SDLK_LEFT, Key::Left, Key::Left},
    {SDLK_RIGHT, Key::Right, Key::Right},
    {SDLK_HOME, Key::HomeClr, Key::ShiftHomeClr},
    {SDLK_END, Key::Help, Key::Help},
    {SDLK_PAGEDOWN, Key::RollUp, Key::RollUp},
    {SDLK_PAGEUP, Key::RollDown, Key::RollDown},
};

KeyAction keyPress(Key key) {
    KeyAction a;
    a.kind = KeyAction::Kind::Key;
    a.key = key;
    return a;
}

KeyAction ofKind(KeyAction::Kind kind) {
    KeyAction a;
    a.kind = kind;
    return a;
}

} // namespace

KeyAction mapKey(SDL_Keycode key, Uint16 modifiers) {
    const bool shift = modifiers & KMOD_SHIFT;
    const bool ctrl = modifiers & KMOD_CTRL;
    const bool alt = modifiers & KMOD_ALT;

    if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))
        return ofKind(KeyAction::Kind::Fullscreen);
    if (key == SDLK_F12 && shift) return ofKind(KeyAction::Kind::Clip);
    if (key == SDLK_F12) return ofKind(KeyAction::Kind::Screenshot);
    if (key == SDLK_F11) return ofKind(KeyAction::Kind::Legend);
    if (key == SDLK_PAUSE) return ofKind(KeyAction::Kind::Break);
    // CTRL+letter. With Alt too it is left to text input, where AltGr layouts type characters.
    if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
        KeyAction a;
        a.kind = KeyAction::Kind::Ctrl;
        a.letter = static_cast<char>('A' + (key - SDLK_a));
        a.shift = shift;
        return a;
    }
    for (const KeyEntry& e : keyTable)
        if (e.sdl == key) return keyPress(shift ? e.shifted : e.plain);
    return {};
}

} // namespace host
