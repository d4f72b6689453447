// What the converter behind convert_rtf1 and convert_rtf2 is told of the
// database's encoding: how its characters are made, for control symbols,
// and what hex escapes write in it. Every function that runs the converter
// for those functions' sake gives it the same, so that its verdict is theirs.
#pragma once

#include "rtf/converter/rtf_converter.h"

// How the database encodes characters, so that a control symbol made of a
// backslash and a non-ASCII character takes that whole character; null in
// SQL_ASCII, which has no characters beyond bytes.
const RtfTextEncoding *DatabaseTextEncoding();

// What hex escapes write in a database whose encoding is neither UTF-8 nor
// SQL_ASCII; null in those two.
const RtfEscapeForms *DatabaseEscapeForms();
