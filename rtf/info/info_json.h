// RtfInfo as rtf_info's object: its members in order, handed to a writer of
// the host's own form, and as JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/info/rtf_info.h"

// Receives the object's members in order; a member that is absent is not
// handed on. Keys are string literals, valid for the life of the program.
class RtfInfoWriter {
public:
    virtual ~RtfInfoWriter() = default;
    virtual void Bool(std::string_view key, bool value) = 0;
    virtual void Number(std::string_view key, std::int64_t value) = 0;
    // A text that the document gives (an info text, the generator): as long
    // as the document makes it, so a host with a size limit may cut it.
    virtual void Text(std::string_view key, std::string_view value) = 0;
    // A string of the reader's own making (a time, a language tag): short.
    virtual void String(std::string_view key, std::string_view value) = 0;
    // The pictures: an object of counts by kind.
    virtual void Counts(std::string_view key, const std::vector<RtfInfo::PictureCount> &counts) = 0;
    // The hyperlinks: an array of texts of the document, one Link each.
    virtual void BeginLinks(std::string_view key) = 0;
    virtual void Link(std::string_view value) = 0;
    virtual void EndLinks() = 0;
};

// Hands the members of `info` to `writer`, asking `interrupt` (when it has
// a callback) once per kLinksPerCheck links. Returns false when it asked to
// stop; the writer then got only part of the object.
inline constexpr std::size_t kLinksPerCheck = 4096;
bool WriteRtfInfo(const RtfInfo &info, RtfInfoWriter &writer, const RtfReaderInterruptCheck &interrupt);

// UTF-8 JSON text of the whole object, with nothing cut. Only the characters
// JSON requires are escaped, so the text keeps the document's characters as
// they are.
std::string RtfInfoToJson(const RtfInfo &info);
