// The engine's emit operation: the one place where document characters are
// written to the output area of the running conversion.
#pragma once

#include <cstdint>

// Emits one character: a hex escape's value or a keyword's code (0 to 255).
// Inside a hex escape the code is written as Windows-1252 in UTF-8, else as
// one byte with carriage return and line feed written as a space. Raw runs
// and runs of plain text bytes never come here: the tokenizer writes those in
// bulk with the same rules. Always returns ecSuccess.
std::int32_t ecParseChar(std::int32_t code) noexcept;
