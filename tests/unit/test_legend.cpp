// The message table and the legend drawn from it: every text of the program's sources has its
// entry; each row the program shows at each of its waits (the menu bar, every prompt and every
// dialog, playback's) has its English legend; the first-run tip; a text the table lacks shows as
// it is; the legend's lines fit its width and are drawn in its own font.
#include "program_test.h"

#include "host/run/messages.h"
#include "host/window_support/legend.h"
#include "host/window_support/legend_font.h"
#include "temp_dir.h"

#include <dirent.h>

#include <fstream>
#include <set>

namespace {

using namespace programtest;
using pc98::Key;
using pc98::MouseButton;

std::string joined(const host::Legend& legend) {
    std::string out;
    for (const std::string& line : legend.lines) out += (out.empty() ? "" : " | ") + line;
    if (legend.tipLine >= 0) out += " [tip from line " + std::to_string(legend.tipLine) + "]";
    return out;
}

// The string literals of a C++ source that are followed by _sj, their escapes \n as blanks;
// comments and character literals skipped.
std::vector<std::string> sjLiterals(const std::string& source) {
    std::vector<std::string> out;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (source[i] == '\'' || source[i] == '"') {
            const char quote = source[i];
            std::string text;
            size_t j = i + 1;
            for (; j < source.size() && source[j] != quote; ++j) {
                if (source[j] == '\\' && j + 1 < source.size()) {
                    text += source[j + 1] == 'n' ? ' ' : source[j + 1];
                    ++j;
                } else {
                    text += source[j];
                }
            }
            if (quote == '"' && source.compare(j + 1, 3, "_sj") == 0) out.push_back(text);
            i = j;
        }
    }
    return out;
}

// The texts "…"_sj of the program's sources (UTF-8, as written there), with their files.
std::vector<std::pair<std::string, std::string>> programTexts() {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const char* folder :
         {"app", "hair", "script", "picture", "console", "dialogs", "platform"}) {
        const std::string dir = std::string(VILO_SOURCE_DIR) + "/src/" + folder;
        DIR* d = ::opendir(dir.c_str());
        if (!d) {
            ADD_FAILURE() << "cannot read " << dir;
            continue;
        }
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() < 3 ||
                (name.substr(name.size() - 2) != ".h" && name.substr(name.size() - 4) != ".cpp"))
                continue;
            for (const std::string& text : sjLiterals(readFile(dir + "/" + name)))
                texts.push_back({std::string(folder) + "/" + name, text});
        }
        ::closedir(d);
    }
    return texts;
}

TEST(MessageTable, EveryTextOfTheProgramHasItsEntry) {
    const std::vector<std::pair<std::string, std::string>> texts = programTexts();
    // The menu bar's labels, the prompts, the dialogs' texts, the closing screen: more than a few.
    ASSERT_GT(texts.size(), 30u) << "the program's texts were not found";
    std::string patterns;
    for (const host::Message& m : host::messageTable()) {
        std::string p = m.japanese;
        for (const char* holder : {"{count}", "{name}", "{value}"})
            for (size_t at; (at = p.find(holder)) != std::string::npos;)
                p.replace(at, strlen(holder), "\n");
        patterns += p + "\n";
    }
    for (const auto& [file, text] : texts) {
        // Each piece between blanks, as the table writes runs of blanks as one.
        const std::string collapsed = host::collapseBlanks(text);
        size_t start = 0;
        while (start < collapsed.size()) {
            size_t end = collapsed.find(' ', start);
            if (end == std::string::npos) end = collapsed.size();
            const std::string piece = collapsed.substr(start, end - start);
            EXPECT_NE(patterns.find(piece), std::string::npos)
                << file << ": \"" << text << "\" has no entry in data/messages.tsv (\"" << piece
                << "\" is in none)";
            start = end + 1;
        }
    }
}

// The kinds of the legend's own lines, which have no Japanese.
const std::set<std::string> legendKinds = {"tip",
                                           "growing",
                                           "offered",
                                           "not-found",
                                           "picture-missing",
                                           "names-picture",
                                           "names-missing-picture",
                                           "not-saved",
                                           "saved",
                                           "hai-hint",
                                           "undo-refused",
                                           "undo",
                                           "redo"};

TEST(MessageTable, EachEntryHasItsFieldsAndABadLineIsNamed) {
    std::set<std::string> ownKinds;
    for (const host::Message& m : host::messageTable()) {
        const bool own = legendKinds.count(m.kind) > 0;
        EXPECT_TRUE(
            own ||
            std::set<std::string>({"menu", "prompt", "dialog", "caption", "closing"}).count(m.kind))
            << m.kind;
        EXPECT_FALSE(m.english.empty()) << m.japanese;
        EXPECT_EQ(m.japanese.empty(), own) << m.english;
        if (own) {
            EXPECT_TRUE(ownKinds.insert(m.kind).second) << "two entries of kind " << m.kind;
        }
    }
    EXPECT_EQ(ownKinds, legendKinds);
    std::vector<host::Message> parsed;
    std::string error;
    EXPECT_FALSE(
        host::parseMessageTable("# c\nkind\tjapanese\tenglish\tkeys\nmenu\tx\ty\n", parsed, error));
    EXPECT_EQ(error, "messages.tsv:3: 3 fields, expected 4");
}

// Every glyph the table's texts need is in the legend's font.
TEST(LegendFont, HasEveryCharacterOfTheTable) {
    for (const host::Message& m : host::messageTable())
        for (const std::string* text : {&m.japanese, &m.english, &m.keys}) {
            const std::u32string wide = [&] {
                std::u32string out;
                for (size_t i = 0; i < text->size();) {
                    const auto b = static_cast<unsigned char>((*text)[i]);
                    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                    char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 7;
                    for (int k = 1; k < n; ++k) c = c << 6 | ((*text)[i + k] & 0x3F);
                    out += c;
                    i += n;
                }
                return out;
            }();
            for (char32_t c : wide)
                EXPECT_TRUE(host::legendHasGlyph(c))
                    << "U+" << std::hex << static_cast<int>(c) << " of \"" << *text << "\"";
        }
    EXPECT_EQ(host::legendGlyph('A').width, 8);
    EXPECT_EQ(host::legendGlyph(0x6210).width, 16); // 成
    EXPECT_FALSE(host::legendHasGlyph(0x1F600));
    EXPECT_EQ(host::legendGlyph(0x1F600).width, host::legendGlyph(0xFFFD).width);
}

// The menu bar's legend: its keys, ESC, the hair count and the window's own keys.
const std::string menuKeys =
    "F1 Grow · F2 Density · F3 Curl · F4 Speed · F5 Colour · F6 Erase all · F7 Load | F8 Save · "
    "F9 Palette · F10 Quit · ESC Quit at once: hairs not saved are lost";
const std::string windowKeys =
    " · F11 legend · F12 screenshot · Shift+F12 clip · Alt+Enter fullscreen";
const std::string menu0 = menuKeys + " | Hairs: 000" + windowKeys;
const std::string menu1 = menuKeys + " | Hairs: 001" + windowKeys;
// The first run's: the tip in place of the last line.
const std::string firstRun =
    menuKeys + " | Tip: F5 then ← picks a visible hair colour; F7 and A:HEAD load the sample "
               "face [tip from line 2]";

class LegendOfTheProgram : public ProgramTest {
  protected:
    // The legend at each wait of the program, as the window shows it (a legend like the one
    // before is not repeated, and an empty row keeps the legend it had).
    void note() {
        const std::string row = host::shownMessageLine();
        if (host::collapseBlanks(row).empty()) return;
        const std::string now = joined(host::legendFor(row, nothingTyped));
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
    std::function<void()> key(Key k) {
        return [this, k] {
            note();
            nothingTyped = false;
            pc98::pressKey(k);
        };
    }
    std::function<void()> press(int x, int y, bool down) {
        return [this, x, y, down] {
            note();
            pc98::mouseMoveTo(x, y);
            pc98::mouseButton(MouseButton::Left, down);
        };
    }
    bool nothingTyped = true;
    std::vector<std::string> seen;
};

TEST_F(LegendOfTheProgram, EachRowOfTheEditorHasItsEnglish) {
    std::vector<std::function<void()>> steps;
    for (Key k :
         {Key::F2, Key::F3, Key::F4, Key::F5, Key::F6, Key::F7, Key::F8, Key::F9, Key::F1}) {
        steps.push_back(key(k));
        steps.push_back(key(Key::Esc));
    }
    for (auto [x, y, down] :
         {std::tuple{100, 100, true}, {100, 100, false}, {150, 50, true}, {150, 50, false}})
        steps.push_back(press(x, y, down));
    steps.push_back(key(Key::F1));
    steps.push_back(key(Key::Space));
    steps.push_back(key(Key::F10));
    steps.push_back(key(Key::Return));
    playSteps(steps);
    ASSERT_EQ(1, runProgram({"vilo"}));
    const std::vector<std::string> expected = {
        firstRun,
        "Density: ↑ ↓ change, ESC or RETURN done",
        menu0,
        "Curl: ↑ ↓ change, ESC or RETURN done",
        menu0,
        "Speed (retraces between steps, higher is slower): ↑ ↓ change, ESC or RETURN done",
        menu0,
        "Colour: ← → pick a hair colour, ESC or RETURN done",
        menu0,
        "Erase all planted hairs? RETURN erases them, any other key keeps them.",
        menu0,
        "Load picture: type a name (A:HEAD is the sample face) · RETURN loads, ESC leaves",
        menu0,
        "Save scene: type a name · RETURN saves, ESC leaves",
        menu0,
        "Palette: ← → entry, red, green or blue, ↑ ↓ change, ESC or RETURN done",
        menu0,
        "No hair planted yet (^_^): click a root, then a tip. Any key goes back.",
        menu0,
        menu1,
        "Ready? Any key starts growing.",
        menu1,
        "Quit? RETURN quits, any other key goes back.",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(LegendOfTheProgram, EachPromptOfPlaybackHasItsEnglish) {
    test::TempDir dir;
    {
        std::ofstream bad("BAD.HAI", std::ios::binary);
        bad << "M,0\r\nQ,wrong\r\n";
    }
    playSteps({key(Key::Return), key(Key::Return), key(Key::Return)});
    ASSERT_EQ(1, runProgram({"vilo", "NOFILE.HAI", "BAD.HAI"}));
    const std::vector<std::string> expected = {
        "Cannot read the script NOFILE.HAI. Any key goes on.",
        "A line of the script is wrong and is skipped. Any key goes on.",
        "Done. Any key ends.",
    };
    EXPECT_EQ(seen, expected);
}

TEST(Legend, ComesFromTheRowAsItReads) {
    const struct {
        const char* what;
        std::string row;
        bool nothingTyped;
        std::string legend;
        std::vector<std::string> notes = {};
        std::string hostKeys = "";
    } cases[] = {
        {"the menu bar as the program lays it out, first run",
         "  成長   毛密度 ちぢれ  速度  毛の色   全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ   終了    毛:000", true,
         firstRun},
        {"something typed: no tip",
         " 成長  毛密度 ちぢれ  速度  毛の色   全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ   終了   毛:000", false,
         menu0},
        {"a hair planted: no tip",
         " 成長  毛密度 ちぢれ  速度  毛の色   全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ   終了   毛:001", true,
         menu1},
        {"the counter read from the screen",
         " 成長  毛密度 ちぢれ  速度  毛の色   全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ   終了   毛:123", false,
         menuKeys + " | Hairs: 123" + windowKeys},
        {"a note in place of the tip and of the last line",
         " 成長  毛密度 ちぢれ  速度  毛の色   全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ   終了   毛:000",
         true,
         menuKeys + " | Hairs are growing [tip from line 2]",
         {"Hairs are growing"}},
        {"two notes leave the row its first line",
         "終了していいですか？: リターン or 他のキーを押してください.",
         false,
         "Quit? RETURN quits, any other key goes back. | one | two [tip from line 1]",
         {"one", "two"}},
        {"notes never take the row's first line",
         "毛の色：15",
         false,
         "Colour: ← → pick a hair colour, ESC or RETURN done | one | two [tip from line 1]",
         {"one", "two", "three"}},
        {"a value in the brackets", "毛の密度を↑↓で入力：［12］", true,
         "Density: ↑ ↓ change, ESC or RETURN done"},
        {"a name typed", "ベタファイル読込：A:\\PICS\\猫", false,
         "Load picture: type a name (A:HEAD is the sample face) · RETURN loads, ESC leaves"},
        {"playback's caption", "GROWTH1.HAI を再生中！！", false, "Playing GROWTH1.HAI…"},
        {"a text the table lacks shows as it is", "知らない  文", false, "知らない 文"},
        {"an empty row", "   ", false, ""},
        {"a row too long for a line is wrapped at a blank",
         std::string(70, 'x') + " " + std::string(20, 'y'), false,
         std::string(70, 'x') + " | " + std::string(20, 'y')},
        {"a separator where a line is cut ends neither line",
         std::string(70, 'x') + " · " + std::string(20, 'y'), false,
         std::string(70, 'x') + " | " + std::string(20, 'y')},
        {"a separator just past the line's end", std::string(80, 'x') + " · y", false,
         std::string(80, 'x') + " | y"},
        {"separators at the row's ends are left out", "· a · b ·", false, "a · b"},
        {"the host's keys before the row's: the window's last keys do not fit",
         " 成長  毛密度 ちぢれ  速度  毛の色   全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ   終了   毛:001",
         false,
         menuKeys +
             " | Hairs: 001 · Ctrl+Z Undo (1) · Ctrl+Y Redo (2) · F11 legend · F12 screenshot",
         {},
         "Ctrl+Z Undo (1) · Ctrl+Y Redo (2)"},
        {"the host's keys give way to a note",
         " 成長  毛密度 ちぢれ  速度  毛の色   全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ   終了   毛:001",
         false,
         menuKeys + " | Hairs are growing [tip from line 2]",
         {"Hairs are growing"},
         "Ctrl+Z Undo (1)"},
        {"the host's keys after a row without keys",
         "GROWTH1.HAI を再生中！！",
         false,
         "Playing GROWTH1.HAI… · Ctrl+Y Redo (1)",
         {},
         "Ctrl+Y Redo (1)"},
        {"the host's keys after a row's own keys",
         "準備はいいですか？: 何かキーを押してください.",
         false,
         "Ready? Ctrl+Z Undo (9) · Any key starts growing.",
         {},
         "Ctrl+Z Undo (9)"},
        {"the host's keys in place of the tip",
         " 成長  毛密度 ちぢれ  速度  毛の色   全消去 絵読込 毛保存 ﾊﾟﾚｯﾄ   終了   毛:000",
         true,
         menuKeys +
             " | Hairs: 000 · Ctrl+Y Redo (1) · F11 legend · F12 screenshot · Shift+F12 clip",
         {},
         "Ctrl+Y Redo (1)"},
        {"no host's keys for a text the table lacks",
         "知らない  文",
         false,
         "知らない 文",
         {},
         "Ctrl+Z Undo (1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(host::legendFor(c.row, c.nothingTyped, c.notes, c.hostKeys)), c.legend)
            << c.what;
}

// Each entry's legend fits, and ends on no separator: the menu bar with and without the tip, and
// the legend's own lines as notes.
TEST(Legend, EveryLineFitsTheLegendsWidthAndEndsOnNoSeparator) {
    for (const host::Message& m : host::messageTable())
        for (bool nothingTyped : {true, false}) {
            const std::vector<std::string> notes = m.japanese.empty()
                                                       ? std::vector<std::string>{m.english}
                                                       : std::vector<std::string>{};
            const host::Legend legend =
                host::legendFor(m.japanese.empty() ? "毛の色：1" : m.japanese, nothingTyped, notes);
            EXPECT_LE(legend.lines.size(), static_cast<size_t>(host::legendLineCount)) << m.english;
            for (const std::string& line : legend.lines) {
                EXPECT_LE(host::legendCells(line), host::legendColumns) << line;
                for (const char* end : {",", "·", " ", ";"})
                    EXPECT_FALSE(line.size() >= strlen(end) &&
                                 line.compare(line.size() - strlen(end), strlen(end), end) == 0)
                        << "\"" << line << "\" ends on \"" << end << "\"";
            }
        }
}

// The picture: background, and the glyphs of the font in the line's cells; the tip in its colour.
TEST(Legend, IsDrawnInItsOwnFont) {
    std::vector<uint32_t> pixels(host::legendWidth * host::legendHeight);
    host::drawLegend({{"A", "", "B"}, 2}, pixels.data());
    const host::LegendGlyph a = host::legendGlyph('A');
    const host::LegendGlyph b = host::legendGlyph('B');
    int inked = 0;
    for (int y = 0; y < host::legendHeight; ++y)
        for (int x = 0; x < host::legendWidth; ++x) {
            const int line = y / host::legendLineHeight;
            const int row = y % host::legendLineHeight;
            bool lit = false;
            if (line == 0) lit = a.lit(x, row);
            if (line == 2) lit = b.lit(x, row);
            const uint32_t expected = !lit        ? host::legendBackground
                                      : line == 2 ? host::legendTipInk
                                                  : host::legendInk;
            ASSERT_EQ(pixels[y * host::legendWidth + x], expected) << "pixel " << x << "," << y;
            inked += lit;
        }
    EXPECT_GT(inked, 20);
}

// The legend's default and the reports' language: Japanese when the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty begins with "ja".
TEST(Legend, TheUsersLanguageIsTakenFromTheLocaleVariablesInTheirOrder) {
    const struct {
        const char *all, *messages, *lang;
        bool japanese;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "ja_JP.UTF-8", true},
        {nullptr, nullptr, "C.UTF-8", false},
        {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", false},
        {nullptr, "ja_JP.eucJP", "en_GB.UTF-8", true},
        {"ja", "en_GB.UTF-8", "en_GB.UTF-8", true},
        {"", "", "ja_JP.UTF-8", true}, // empty ones do not count
        {"C", nullptr, "ja_JP.UTF-8", false},
    };
    for (const auto& c : cases) {
        const std::pair<const char*, const char*> vars[] = {
            {"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}};
        for (auto [name, value] : vars) value ? ::setenv(name, value, 1) : ::unsetenv(name);
        EXPECT_EQ(host::japaneseLocale(), c.japanese)
            << "LC_ALL=" << (c.all ? c.all : "(unset)")
            << " LC_MESSAGES=" << (c.messages ? c.messages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
}

} // namespace
