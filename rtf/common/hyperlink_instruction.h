// The target a HYPERLINK field names, read from the field's instruction text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtf_common {

// For `HYPERLINK "address" \l "place"` and its variants (the instruction as
// UTF-8): the address, with "#place" after it when the field names a place
// in the target (alone, for a link inside the document). Nothing for another
// kind of field, or for a hyperlink that names neither.
//
// The field name is matched without regard to case. The address is the
// first argument that is not a switch; \l, \o and \t each take the argument
// after them (unless that is another switch), and only \l's is kept. An
// argument is quoted by straight quotes, or by curly ones as Word's
// AutoFormat types them (opened by either, closed by the right one); inside
// quotes \\ stands for a backslash and a backslash before the closing quote
// for that quote. Unquoted, an argument runs to white space or a quote. A
// switch is a backslash and the one character after it, whole. Space and
// ASCII control characters around the address and the place are dropped.
std::optional<std::string> HyperlinkTarget(std::string_view instruction);

}  // namespace rtf_common
