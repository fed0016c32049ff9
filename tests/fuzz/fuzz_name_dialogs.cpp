// A fuzzer of key sequences for the line editor, the cursor position query and the name dialog:
// the first bytes choose the field (column, row, width) and the caller's text, the rest are the
// keys, delivered one at a time whenever the program waits for one; when they run out, ESC. The
// machine must never read or write outside its buffers, hang, or leave the caller's buffer
// without its NUL.
#include "app/program_load.h"
#include "console/cursor_query.h"
#include "dialogs/line_editor.h"
#include "dialogs/name_dialog.h"
#include "fake_host.h"
#include "pc98/dos_crt.h"
#include "pc98/machine.h"
#include "pc98/pc98.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The host's entry into the program is never taken here: the fuzzer calls the program's parts.
int programMain(int, char**) {
    return 0;
}

namespace {

constexpr int nameSize = 80;
const uint8_t* keys = nullptr;
size_t keyCount = 0;
size_t nextKey = 0;
int names = 0;

// A name dialog's test of a name: the first few are refused, as names without files are.
int tryName(const char* name) {
    if (std::strlen(name) >= nameSize) std::abort();
    return ++names > 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static test::FakeHost host;
    host = test::FakeHost{};
    host.maxIdleWaits = 100000;
    test::powerOn(host);
    loadProgram();
    keys = data + 4;
    keyCount = size - 4;
    nextKey = 0;
    names = 0;
    host.feed = [] {
        const uint8_t key = nextKey < keyCount ? keys[nextKey] : 27; // then ESC, until it ends
        ++nextKey;
        pc98::typeBytes(&key, 1);
        return true;
    };
    pc98::conPrintf("\x1b[>1h\x1b[%d;%dH", 1 + data[0] % 25, 1 + data[1] % 80);

    char text[nameSize];
    const size_t textLength = data[3] % nameSize;
    for (size_t i = 0; i < textLength; ++i)
        text[i] = static_cast<char>(i + 4 < size ? data[i + 4] : 'a');
    text[textLength] = '\0';
    text[strnlen(text, nameSize - 1)] = '\0';

    try {
        switch (data[2] % 3) {
        case 0: {
            // A field anywhere, the column or the row from the cursor when below 1.
            const int column = static_cast<int8_t>(data[0]) % 90;
            const int row = static_cast<int8_t>(data[1]) % 30;
            const int width = std::min<int>(data[3] % 81, nameSize - 1);
            editLine(static_cast<int16_t>(column), static_cast<int16_t>(row),
                     static_cast<int16_t>(width), text);
            break;
        }
        case 1: {
            int16_t column = 0, row = 0;
            queryCursor(column, row);
            if (column < 0 || row < 0) std::abort();
            break;
        }
        default: runNameDialog("prompt: ", text, tryName); break;
        }
    } catch (const test::Stalled&) {
        std::abort(); // a key sequence that the dialogs never end on
    }
    if (!std::memchr(text, 0, nameSize)) std::abort();
    return 0;
}
