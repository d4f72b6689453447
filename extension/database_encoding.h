// Text of the RTF functions between the database encoding and UTF-8, in
// which the C++ readers read and write.
//
// Both ways go a slice at a time, with CHECK_FOR_INTERRUPTS between slices,
// so that a cancel is served during the conversion of a large document or
// result. In UTF-8 and SQL_ASCII databases nothing is converted: SQL_ASCII
// names no encoding, so its bytes go to the readers as they stand, which
// take well-formed UTF-8 as UTF-8 and other bytes by the document's code
// page, and the readers' UTF-8 comes back as it stands.
#pragma once

#include "extension/postgres_headers.h"

#include <cstddef>
#include <cstdint>

// Whether the database encoding is one that documents and results are
// converted from and to: neither UTF-8 nor SQL_ASCII.
bool DatabaseTextIsConverted();

// The bytes that the readers read of a document argument. A text document
// in a database whose encoding is converted is read in UTF-8: a copy of at
// most three bytes per input byte, in the call's memory context, in which a
// character that has no Unicode equivalent (a byte that the encoding leaves
// undefined, such as 0x98 in WIN1251) is U+FFFD, so that a document never
// raises an error. Anything else is read as it stands: the bytes of a bytea
// document are read by the document's own code page.
struct ReaderInput {
    const char *data;
    std::size_t length;
    char *utf8_copy;  // the copy to give back, or null
};
ReaderInput ReaderInputOf(const struct varlena *document, bool text_document);

// Gives the UTF-8 copy back once the reader is done with it.
void ReleaseReaderInput(ReaderInput &input);

// What a conversion to the database encoding writes for a character the
// encoding cannot hold.
enum class UnconvertibleCharacter : std::uint8_t {
    kError,               // the server's conversion error, SQLSTATE 22P05
    kQuestionMark,        // "?"
    kCharacterReference,  // an HTML numeric character reference, "&#N;"
};

// The zero-terminated UTF-8 text `utf8` in the database's encoding, a
// character it cannot hold as "?": `utf8` itself in UTF-8 and SQL_ASCII
// databases.
char *ToDatabaseEncodingReplacing(char *utf8);

// `value`, a text value of UTF-8, in the database's encoding: `value` itself
// in UTF-8 and SQL_ASCII databases, else a new value, and `value` is freed.
text *InDatabaseEncoding(text *value, UnconvertibleCharacter unconvertible);
