// The manual page and the README name every option of the command line with the argument the
// parser takes, and the manual pages and the metainfo carry the project's version.
#include "host/run/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sourceLines(const std::string& path) {
    std::ifstream in(std::string(VILO_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The manual writes every '-' as "\-".
std::string manEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
}

// An option as the manual page's list gives it after .B, .BI or .BR: `\-\-seed " N"`,
// `\-h ", " \-\-help`.
std::string manTerm(const host::OptionSpec& o) {
    std::string term;
    if (o.shortName) term = manEscaped(std::string{'-', o.shortName}) + " \", \" ";
    term += manEscaped(o.name);
    if (*o.argument) term += " \" " + manEscaped(o.argument) + "\"";
    return term;
}

// An option as the README's table opens its row: "| `--seed N` |", "| `-h`, `--help` |", with
// the choices' '|' escaped.
std::string readmeCell(const host::OptionSpec& o) {
    std::string cell = "| ";
    if (o.shortName) cell += std::string{'`', '-', o.shortName, '`', ',', ' '};
    cell += std::string("`") + o.name;
    if (*o.argument) {
        cell += ' ';
        for (const char* c = o.argument; *c; ++c)
            cell += *c == '|' ? std::string("\\|") : std::string(1, *c);
    }
    return cell + "` |";
}

bool manNames(const std::vector<std::string>& lines, const std::string& term) {
    for (const std::string& line : lines)
        for (const char* macro : {".B ", ".BI ", ".BR "})
            if (line == macro + term) return true;
    return false;
}

bool readmeNames(const std::vector<std::string>& lines, const std::string& cell) {
    for (const std::string& line : lines)
        if (line.rfind(cell, 0) == 0) return true;
    return false;
}

} // namespace

TEST(OptionDocs, TheManualPageAndTheReadmeNameEveryOptionWithItsArgument) {
    const auto man = sourceLines("data/vilo.6");
    const auto readme = sourceLines("README.md");
    for (const host::OptionSpec& o : host::optionTable()) {
        const std::string term = manTerm(o), cell = readmeCell(o);
        EXPECT_TRUE(manNames(man, term))
            << "data/vilo.6 has no line `.B[IR] " << term << "` for " << o.name;
        EXPECT_TRUE(readmeNames(readme, cell))
            << "README.md has no row `" << cell << "` for " << o.name;
    }
}

// The other way round: every long option the manual page sets in bold is one of the table's, so
// an option that went from the parser does not stay documented.
TEST(OptionDocs, EveryOptionTheManualPageNamesIsInTheTable) {
    std::vector<std::string> known;
    for (const host::OptionSpec& o : host::optionTable()) known.push_back(o.name);
    for (const std::string& line : sourceLines("data/vilo.6")) {
        const size_t space = line.find(' ');
        if (space == std::string::npos ||
            (line.rfind(".B ", 0) != 0 && line.rfind(".BI ", 0) != 0 && line.rfind(".BR ", 0) != 0))
            continue;
        // The option's name as the manual writes it ("\-\-save\-input"), up to a blank or quote.
        std::string name;
        for (size_t i = space + 1; i < line.size() && line[i] != ' ' && line[i] != '"'; ++i)
            if (line[i] != '\\') name += line[i];
        if (name.rfind("--", 0) != 0 || name == "--") continue; // not an option, or the end of them
        if (name.back() == ',' || name.back() == '.') name.pop_back();
        EXPECT_NE(std::find(known.begin(), known.end(), name), known.end())
            << "data/vilo.6 names " << name << ", which the option table does not have: " << line;
    }
}

TEST(OptionDocs, TheManualPagesAndTheMetainfoCarryTheProjectsVersion) {
    const struct {
        const char* path;
        const char* opening; // what the line that carries the version begins with
        std::string version; // how it writes the version
    } cases[] = {
        {"data/vilo.6", ".TH ", "\"vilo " VILO_VERSION "\""},
        {"data/vilo-picture.1", ".TH ", "\"vilo " VILO_VERSION "\""},
        // The newest release comes first.
        {"data/io.github.vilo_toy.vilo.metainfo.xml", "    <release ",
         "version=\"" VILO_VERSION "\""},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& l : sourceLines(c.path))
            if (l.rfind(c.opening, 0) == 0) {
                line = l;
                break;
            }
        EXPECT_NE(line.find(c.version), std::string::npos)
            << c.path << ": its line `" << line << "` gives no " << c.version;
    }
}
