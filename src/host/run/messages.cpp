// The message table. It is parsed once from the embedded data/messages.tsv, and matched against
// what the screen shows. A pattern is its literal pieces and the placeholders between them.
// A placeholder takes any text ({count} only digits). It is found by trying each length in turn.
#include "host/run/messages.h"

#include "common/sjis.h"
#include "pc98/machine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern "C" const char vilo_messages_start[];
extern "C" const char vilo_messages_end[];

namespace host {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The placeholder that begins at `at` in a pattern ("{count}" and the like), or "".
std::string placeholderAt(const std::string& pattern, size_t at) {
    for (const char* p : {"{count}", "{name}", "{value}"})
        if (pattern.compare(at, std::strlen(p), p) == 0) return p;
    return "";
}

struct Captures {
    std::string count, name;
};

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// Whether shown[s..] matches pattern[p..], filling the captures.
bool matchFrom(const std::string& pattern, size_t p, const std::string& shown, size_t s,
               Captures& captures) {
    while (p < pattern.size()) {
        const std::string holder = placeholderAt(pattern, p);
        if (!holder.empty()) {
            const size_t next = p + holder.size();
            for (size_t end = s; end <= shown.size(); ++end) {
                const std::string taken = shown.substr(s, end - s);
                if (holder == "{count}" && !allDigits(taken)) continue;
                Captures tried = captures;
                if (holder == "{count}") tried.count = taken;
                if (holder == "{name}") tried.name = trimmed(taken);
                if (matchFrom(pattern, next, shown, end, tried)) {
                    captures = tried;
                    return true;
                }
            }
            return false;
        }
        if (s >= shown.size() || shown[s] != pattern[p]) return false;
        ++p;
        ++s;
    }
    return s == shown.size();
}

// The text with each placeholder replaced by its value.
std::string filledIn(std::string text,
                     const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [holder, value] : values)
        for (size_t at = text.find(holder); at != std::string::npos;
             at = text.find(holder, at + value.size()))
            text.replace(at, holder.size(), value);
    return text;
}

} // namespace

bool parseMessageTable(const std::string& text, std::vector<Message>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = true;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = splitTabs(line);
        if (fields.size() != 4) {
            error = "messages.tsv:" + std::to_string(number) + ": " +
                    std::to_string(fields.size()) + " fields, expected 4";
            return false;
        }
        if (header) { // kind, japanese, english, keys
            header = false;
            continue;
        }
        out.push_back({fields[0], collapseBlanks(fields[1]), fields[2], fields[3]});
    }
    return true;
}

const std::vector<Message>& messageTable() {
    static const std::vector<Message> table = [] {
        std::vector<Message> parsed;
        std::string error;
        // The table is the build's own file; a broken one is a build fault the tests catch.
        if (!parseMessageTable(std::string(vilo_messages_start, vilo_messages_end), parsed, error))
            parsed.clear();
        return parsed;
    }();
    return table;
}

std::string collapseBlanks(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (isBlank(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

bool translate(const std::string& shown, Translation& out) {
    out = Translation{};
    const std::string row = collapseBlanks(shown);
    if (row.empty()) return false;
    for (const Message& m : messageTable()) {
        if (m.kind == "tip" || m.japanese.empty()) continue;
        Captures captures;
        if (!matchFrom(m.japanese, 0, row, 0, captures)) continue;
        out.entry = &m;
        out.english = filledIn(m.english, {{"{count}", captures.count}, {"{name}", captures.name}});
        out.count = captures.count;
        out.name = captures.name;
        out.line = joinedKeys(out.english, m.keys);
        return true;
    }
    return false;
}

std::string joinedKeys(const std::string& english, const std::string& keys) {
    if (keys.empty()) return english;
    const bool ends = !english.empty() && std::strchr(":?.!", english.back()) != nullptr;
    return english + (ends ? " " : " \xC2\xB7 ") + keys;
}

std::string legendLine(const std::string& kind,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    for (const Message& m : messageTable()) {
        if (m.kind != kind || !m.japanese.empty()) continue;
        return filledIn(m.english, values);
    }
    return "";
}

std::string shownMessageLine() {
    const std::vector<pc98::TextLine> lines = pc98::textScreenLines();
    if (lines.size() < 25) return "";
    const std::vector<uint8_t>& bytes = lines[24].bytes;
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        size_t n = pc98::sjis::isLeadByte(bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
        out += pc98::sjis::toUtf8(bytes.data() + i, n);
        i += n;
    }
    return out;
}

bool japaneseLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "ja", 2) == 0;
    }
    return false;
}

std::string reportedMessage(const std::string& shown) {
    Translation t;
    if (japaneseLocale() || !translate(shown, t)) return shown;
    return t.english;
}

} // namespace host
