/*
 * Reads the skin table from the source folder into entries, one line at a time, and answers simple
 * questions about an entry from its output name. Read strips comments, splits a line into four
 * fields and leaves the numbers to ParsePair and ParseFrames; a line that fails any step becomes
 * an error text, and reading goes on.
 */
#include "SkinTable.h"

#include <windows.h>

#include <cctype>
#include <sstream>

#include "FileBytes.h"
#include "Manager.h"
#include "TestEnvironment.h"

namespace {

bool EndsWith(const std::wstring& text, const wchar_t* tail) {
    const std::wstring end(tail);
    // The size check comes first, as the subtraction would wrap round for a text shorter than the
    // tail.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// "AxB" into two positive numbers.
bool ParsePair(const std::string& text, int& first, int& second) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Digits only, so stoi meets no sign or space; a second x fails here too, as in "4x3x2".
        if (i != x && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    first = std::stoi(text.substr(0, x));
    second = std::stoi(text.substr(x + 1));
    return first > 0 && second > 0;
}

// "4x3" gives a grid of 4 columns and 3 rows; "5" gives 5 columns and leaves rows at its default
// of 1.
bool ParseFrames(const std::string& text, SkinEntry& entry) {
    if (text.find('x') != std::string::npos) {
        entry.grid = true;
        return ParsePair(text, entry.columns, entry.rows);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    entry.columns = std::stoi(text);
    return entry.columns > 0;
}

} // namespace

bool SkinEntry::IsGif() const { return EndsWith(output, L".gif"); }
bool SkinEntry::IsIcon() const { return EndsWith(output, L".ico"); }

std::wstring SkinEntry::Path() const {
    return std::wstring(Pelk::GetSkinPath().GetString()) + output;
}

namespace SkinTable {

std::vector<SkinEntry> Read(std::vector<std::wstring>* errors) {
    const std::wstring file = TestEnvironment::SourceFolder() + L"data\\skins\\skins.txt";
    std::istringstream text(FileBytes::Read(file));
    if (errors && text.str().empty()) errors->push_back(L"cannot read " + file);

    std::vector<SkinEntry> entries;
    std::string line;
    while (std::getline(text, line)) {
        const size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream fields(line);
        std::string output, source, size, frames, extra;
        // Blank lines and lines with nothing but a comment have no first field and are skipped
        // without an error.
        if (!(fields >> output)) continue;
        SkinEntry entry;
        // Exactly four fields are accepted: reading a fifth one has to fail.
        const bool read = (fields >> source >> size >> frames) && !(fields >> extra) &&
                          ParsePair(size, entry.width, entry.height) && ParseFrames(frames, entry);
        if (!read) {
            if (errors) errors->push_back(L"unreadable line: " + Widen(line));
            continue;
        }
        entry.output = Widen(output);
        for (wchar_t& c : entry.output) {
            if (c == L'/') c = L'\\';
        }
        entry.source = Widen(source);
        entries.push_back(entry);
    }
    return entries;
}

} // namespace SkinTable
