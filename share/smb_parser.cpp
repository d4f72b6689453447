/*
 * Reads a configuration file line by line into a list of shares, which look-ups and printing then
 * use without touching the file again. One share is filled at a time: a section header stores the
 * previous one and opens the next, and the key lines in between are applied to it. Lines outside a
 * share, including those of the special sections, are dropped. Look-ups see the result of the last
 * parse that could open its file.
 */
#include "share/smb_parser.h"

#include <cctype>
#include <fstream>
#include <iostream>

namespace smb {

namespace {

constexpr const char *kBlanks = " \t\r\n";

std::string LowerCased(std::string text)
{
    // A plain char above 0x7F may be negative, which tolower does not accept; the cast brings it
    // into the range 0 to 255.
    for (char &byte : text)
        byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    return text;
}

bool IsQuotedBy(const std::string &value, char quote)
{
    // Needs a non-empty value. A lone quote would match at both ends, which the size test in
    // isKeyValue rules out.
    return value.front() == quote && value.back() == quote;
}

const char *YesNo(bool flag)
{
    return flag ? "yes" : "no";
}

}  // namespace

SmbConfParser::SmbConfParser(const std::string &path) : configPath(path) {}

bool SmbConfParser::parse()
{
    std::ifstream file(configPath);
    if (!file.is_open()) {
        std::cerr << "Error: Cannot open file: " << configPath << '\n' << std::flush;
        return false;
    }

    // Cleared only once the file is open, so a failed reload keeps the earlier list.
    sharedFolders.clear();
    SharedFolder current;
    bool insideShare = false;
    std::string rawLine;
    while (std::getline(file, rawLine)) {
        const std::string line = trim(rawLine);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;

        std::string sectionName;
        if (isSection(line, sectionName)) {
            if (insideShare)
                sharedFolders.push_back(current);
            // A special section closes the share before it without opening another, so its keys
            // cannot end up in that share.
            insideShare = !isSpecialSection(sectionName);
            if (insideShare) {
                // Starting afresh keeps the settings of the previous share from carrying over.
                current = SharedFolder{};
                current.name = sectionName;
            }
            continue;
        }
        if (!insideShare)
            continue;

        std::string key;
        std::string value;
        if (isKeyValue(line, key, value))
            applyKeyValue(current, key, value);
    }
    // The last share has no following header that would store it.
    if (insideShare)
        sharedFolders.push_back(current);
    return true;
}

// Keys arrive in lower case from isKeyValue. A repeated key replaces the earlier value, and
// "writable" and "read only" set the same flag in opposite senses, so whichever comes later in the
// file decides.
void SmbConfParser::applyKeyValue(SharedFolder &share, const std::string &key, const std::string &value) const
{
    if (key == "path")
        share.path = value;
    else if (key == "comment")
        share.comment = value;
    else if (key == "browseable" || key == "browsable")
        share.browseable = parseBool(value);
    else if (key == "read only" || key == "readonly")
        share.readOnly = parseBool(value);
    else if (key == "writable" || key == "writeable")
        share.readOnly = !parseBool(value);
    else
        share.otherParameters[key] = value;
}

const std::vector<SharedFolder> &SmbConfParser::getSharedFolders() const
{
    return sharedFolders;
}

std::optional<SharedFolder> SmbConfParser::getShare(const std::string &name) const
{
    // Names are compared with their case, and of several shares with one name the first in the
    // file is returned.
    for (const SharedFolder &share : sharedFolders) {
        if (share.name == name)
            return share;
    }
    return std::nullopt;
}

void SmbConfParser::printShares() const
{
    if (sharedFolders.empty()) {
        std::cout << "No shared folders found.\n" << std::flush;
        return;
    }

    const std::string equalsRule(60, '=');
    const std::string dashRule(60, '-');
    std::cout << "Found " << sharedFolders.size() << " shared folder(s):\n\n" << equalsRule << '\n';
    for (const SharedFolder &share : sharedFolders) {
        std::cout << "Share Name: " << share.name << '\n';
        std::cout << "  Path:       " << (share.path.empty() ? "(not specified)" : share.path) << '\n';
        if (!share.comment.empty())
            std::cout << "  Comment:    " << share.comment << '\n';
        std::cout << "  Browseable: " << YesNo(share.browseable) << '\n';
        std::cout << "  Read-only:  " << YesNo(share.readOnly) << '\n';
        if (!share.otherParameters.empty()) {
            std::cout << "  Other parameters:\n";
            for (const auto &[key, value] : share.otherParameters)
                std::cout << "    " << key << " = " << value << '\n';
        }
        std::cout << dashRule << '\n';
    }
    std::cout << std::flush;
}

std::string SmbConfParser::trim(const std::string &text) const
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool SmbConfParser::isSection(const std::string &line, std::string &name) const
{
    const std::string trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return false;
    const std::size_t close = trimmed.find(']');
    if (close == std::string::npos)
        return false;
    // For "[data] x" the bracket is at 5, so four characters from 1 give "data" and the rest of
    // the line is ignored.
    name = trim(trimmed.substr(1, close - 1));
    // A line such as "[ ]" is therefore no header, and the share before it stays open.
    return !name.empty();
}

bool SmbConfParser::isKeyValue(const std::string &line, std::string &key, std::string &value) const
{
    // The first equals sign divides the line: "path = /a=b" gives the value "/a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    key = LowerCased(trim(line.substr(0, equals)));
    value = trim(line.substr(equals + 1));
    // One matching pair of quotes is removed after the trimming, so blanks just inside the quotes
    // are kept.
    if (value.size() > 1 && (IsQuotedBy(value, '"') || IsQuotedBy(value, '\'')))
        value = value.substr(1, value.size() - 2);
    return !key.empty();
}

bool SmbConfParser::isSpecialSection(const std::string &name) const
{
    const std::string lowered = LowerCased(name);
    return lowered == "global" || lowered == "homes" || lowered == "printers" || lowered == "print$";
}

bool SmbConfParser::parseBool(const std::string &value) const
{
    // Anything else, an empty value included, counts as false.
    const std::string lowered = LowerCased(value);
    return lowered == "yes" || lowered == "true" || lowered == "1";
}

}  // namespace smb
