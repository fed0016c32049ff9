// The window's keys as the PC-9801's. Which SDL key, with which modifiers, presses one of these:
// - a PC-9801 key;
// - CTRL+letter;
// - the break key;
// - one of the window's own commands.
// Typed text does not go through here. It arrives as text input.
#pragma once

#include "pc98/machine.h"

#include <SDL.h>

namespace host {

struct KeyAction {
    enum class Kind { None, Key, Ctrl, Break, Screenshot, Clip, Fullscreen, Legend };
    Kind kind = Kind::None;
    pc98::Key key = pc98::Key::Esc; // Key
    char letter = 0;                // Ctrl: 'A'..'Z'
    bool shift = false;             // Ctrl: with Shift held (Ctrl+Shift+Z redoes)
};

// What a key press means. Keys that type text (letters, digits, space...) give None when no
// modifier turns them into something else. Their text input delivers them.
KeyAction mapKey(SDL_Keycode key, Uint16 modifiers);

} // namespace host
