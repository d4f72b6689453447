// The target of a HYPERLINK field, from the field's instruction text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtf_info {

// For `HYPERLINK "address" \l "place"` and its variants: the address, with
// "#place" after it when the field names a place in the target (alone, for a
// link inside the document). Nothing for another kind of field or a
// hyperlink that names neither. The field name is matched without regard to
// case; in quoted arguments \\ stands for a backslash and \" for a quote,
// as in every field instruction.
std::optional<std::string> HyperlinkTarget(std::string_view instruction);

}  // namespace rtf_info
