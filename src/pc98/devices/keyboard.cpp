// The keyboard. It holds the DOS keyboard buffer, a ring of 256 bytes that console input reads,
// and the programmable key table of 386 bytes. A key press goes through the table installed at
// the moment of the press.
#include "pc98/keyboard.h"

#include "pc98/pc98.h"

#include "pc98/video.h"

#include <cstring>

namespace pc98::keyboard {
namespace {

constexpr int functionEntrySize = 16;
constexpr int shiftFunctionStart = 10 * functionEntrySize; // SHIFT+F1
constexpr int editKeyStart = 20 * functionEntrySize;       // ROLL UP
constexpr int editEntrySize = 6;
constexpr int functionKeys = 10;
constexpr int editKeys = 11;
static_assert(editKeyStart + editKeys * editEntrySize == keyTableSize);

constexpr uint8_t esc = 0x1B;

uint8_t ring[bufferSize];
int head = 0; // the next byte to read
int count = 0;
uint64_t reads = 0;

PC98_STATE uint8_t table[keyTableSize];

void putEntry(uint8_t* out, int offset, const uint8_t* bytes, int length) {
    std::memcpy(out + offset, bytes, static_cast<size_t>(length));
}

void putEscape(uint8_t* out, int offset, char letter) {
    const uint8_t bytes[2] = {esc, static_cast<uint8_t>(letter)};
    putEntry(out, offset, bytes, 2);
}

void putCode(uint8_t* out, int offset, uint8_t code) {
    putEntry(out, offset, &code, 1);
}

// Where the entry of a cursor or editing key lies; these keys follow ROLL UP in `Key` in the
// order of their entries.
int editEntry(Key key) {
    return editKeyStart + (static_cast<int>(key) - static_cast<int>(Key::RollUp)) * editEntrySize;
}

// Delivers the string of the table entry at `offset` (at most `size` bytes, up to its NUL).
void deliverEntry(int offset, int size) {
    const uint8_t* entry = table + offset;
    int length = 0;
    while (length < size && entry[length] != 0) ++length;
    if (length > 0) push(entry, length);
}

} // namespace

void reset() {
    head = 0;
    count = 0;
    reads = 0;
    defaultKeyTable(table);
}

bool empty() {
    return count == 0;
}
int pending() {
    return count;
}

void push(const uint8_t* bytes, int n) {
    int room = bufferSize - count;
    if (n > room) n = room;
    for (int i = 0; i < n; ++i) ring[(head + count + i) % bufferSize] = bytes[i];
    if (n > 0) count += n;
}

int pop() {
    if (count == 0) return -1;
    int b = ring[head];
    head = (head + 1) % bufferSize;
    --count;
    ++reads;
    return b;
}

uint64_t bytesRead() {
    return reads;
}

int peek() {
    return count == 0 ? -1 : ring[head];
}

void flush() {
    head = 0;
    count = 0;
}

void readKeyTable(uint8_t* out) {
    std::memcpy(out, table, keyTableSize);
}
void writeKeyTable(const uint8_t* in) {
    std::memcpy(table, in, keyTableSize);
    video::touch(); // the function-key line shows the table's strings
}
const uint8_t* keyTable() {
    return table;
}

// F1-F10 give ESC S, T, U, V, W, E, J, P, Q, Z as MS-DOS does; SHIFT+F1-F10 give ESC a to ESC j,
// which no other key uses. The cursor and editing keys give the control codes of MS-DOS (UP 0Bh,
// DOWN 0Ah, LEFT 08h, RIGHT 0Ch, HOME/CLR 1Ah, SHIFT+HOME/CLR 1Eh, DEL 7Fh). INS, ROLL UP,
// ROLL DOWN and HELP give ESC I, ESC R, ESC D and ESC H. ESC P, MS-DOS's code for INS, is
// already F8's. A control code such as 03h for ROLL DOWN would read like CTRL+C.
void defaultKeyTable(uint8_t* out) {
    std::memset(out, 0, keyTableSize);
    static constexpr char functionLetters[functionKeys + 1] = "STUVWEJPQZ";
    for (int k = 0; k < functionKeys; ++k) {
        putEscape(out, k * functionEntrySize, functionLetters[k]);
        putEscape(out, shiftFunctionStart + k * functionEntrySize, static_cast<char>('a' + k));
    }
    putEscape(out, editEntry(Key::RollUp), 'R');
    putEscape(out, editEntry(Key::RollDown), 'D');
    putEscape(out, editEntry(Key::Ins), 'I');
    putCode(out, editEntry(Key::Del), 0x7F);
    putCode(out, editEntry(Key::Up), 0x0B);
    putCode(out, editEntry(Key::Left), 0x08);
    putCode(out, editEntry(Key::Right), 0x0C);
    putCode(out, editEntry(Key::Down), 0x0A);
    putCode(out, editEntry(Key::HomeClr), 0x1A);
    putEscape(out, editEntry(Key::Help), 'H');
    putCode(out, editEntry(Key::ShiftHomeClr), 0x1E);
}

void press(Key key) {
    int k = static_cast<int>(key);
    // F1-F10 and SHIFT+F1-F10 lie in the table in the order of the keys, 16 bytes each.
    if (key <= Key::ShiftF10) return deliverEntry(k * functionEntrySize, functionEntrySize);
    if (key <= Key::ShiftHomeClr) return deliverEntry(editEntry(key), editEntrySize);
    uint8_t code = 0;
    switch (key) {
    case Key::Esc: code = esc; break;
    case Key::Return: code = 0x0D; break;
    case Key::Bs: code = 0x08; break;
    case Key::Tab: code = 0x09; break;
    case Key::Space: code = 0x20; break;
    case Key::Stop: breakKey(); return;
    default: return;
    }
    push(&code, 1);
}

void pressCtrl(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return;
    if (letter == 'C') return breakKey();
    uint8_t code = static_cast<uint8_t>(letter - 'A' + 1);
    push(&code, 1);
}

} // namespace pc98::keyboard
