// rtf_info's object as jsonb, built member by member from what the engine
// found, with no JSON text in between: the server's jsonb input would read
// such a text without serving interrupts, and a text of control characters
// takes six times its own length in JSON.
#pragma once

#include "extension/postgres_headers.h"

#include <cstddef>
#include <cstdint>

#include "rtf/info/rtf_info.h"
#include "rtf/text/reader_types.h"

// A member of the object, copied out of the engine into the call's memory
// context: plain data that outlives the C++ work it came from.
struct InfoMember {
    enum Kind : std::uint8_t {
        kBool,
        kNumber,
        kText,    // a text the document gives, which may be cut
        kString,  // a short string of the reader's own
        kCounts,  // the pictures' object: numbers follow, then kEnd
        kLinks,   // the hyperlinks' array: kLink members follow, then kEnd
        kLink,
        kEnd,
    };
    Kind kind;
    std::uint32_t key_length;
    const char *key;  // a string literal of the engine's; none for kLink and kEnd
    char *text;       // zero-terminated; kText, kString and kLink
    std::size_t length;
    std::int64_t value;  // kBool and kNumber
};

struct InfoMembers {
    InfoMember *members;
    std::size_t count;
    bool links_left_out;  // the reading kept only the first links
};

// What the reading need keep of a document for the object
// (rtf_info::ReadingLimits in the database's encoding).
RtfInfoLimits InfoReadingLimits();

// Inside the C++ boundary: the members of `info`, with their texts, in the
// current memory context. kInterrupted when the check asked to stop; throws
// std::bad_alloc when the memory cannot be had.
RtfReaderStatus CopyInfoMembers(const RtfInfo &info, const RtfReaderInterruptCheck &interrupt, InfoMembers &copied);

// Outside it: the jsonb object of the members, its texts in the database's
// encoding, cut as doc/rtf.md says where the whole would not fit in jsonb.
// Serves interrupts on the way.
Datum InfoMembersJsonb(InfoMembers copied);
