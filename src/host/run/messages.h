// The one table of the program's messages in English (data/messages.tsv, embedded in the binary).
// - What row 25 says in each state the program can put it in, with what the keys do there.
// - The texts of the closing screen.
// The legend, the reports on standard error and the documents read it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host {

struct Message {
    std::string kind;     // menu, prompt, dialog, caption, closing or a legend line's own kind
    std::string japanese; // the text as shown, blanks collapsed; {count}, {name}, {value} stand in
    std::string english;  // {count} and {name} are filled from the Japanese
    std::string keys;     // what the keys do there; may be empty
};

// The table's entries in its order.
const std::vector<Message>& messageTable();
// Parses the table's text: TAB-separated, '#' lines and the header line left out.
// False with a message naming the line when an entry has not four fields.
bool parseMessageTable(const std::string& text, std::vector<Message>& out, std::string& error);

// A text with every run of blanks made one blank, and none at either end.
std::string collapseBlanks(const std::string& text);

// The entry whose Japanese matches `shown` (UTF-8, as read from the screen). Also its English,
// with the placeholders filled in. False when none matches. Tips are never matched.
struct Translation {
    const Message* entry = nullptr;
    std::string english; // filled in
    std::string count;   // what {count} stood for, if the entry has one
    std::string name;    // what {name} stood for, if the entry has one
    std::string line;    // the English, then the keys when there are any (see joinedKeys)
};
bool translate(const std::string& shown, Translation& out);
// The English followed by the keys: after a blank when the English ends in ":", "?", "." or "!",
// else after " · ". The English alone when there are no keys.
std::string joinedKeys(const std::string& english, const std::string& keys);

// The English of one of the legend's own lines (kind tip, growing, saved …), with each
// placeholder ("{name}", "{folder}", "{why}") replaced by its value. Empty when the table lacks
// the kind.
std::string legendLine(const std::string& kind,
                       const std::vector<std::pair<std::string, std::string>>& values = {});

// What row 25, the message line, shows now, in UTF-8 without its trailing blanks.
std::string shownMessageLine();

// Whether the user's language is Japanese. It is when the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty begins with "ja".
bool japaneseLocale();

// What a report on standard error says for a prompt whose row 25 is `shown`: its English.
// When the user reads Japanese or the table lacks the text, the row as it is.
std::string reportedMessage(const std::string& shown);

} // namespace host
