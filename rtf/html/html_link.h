// The target of a HYPERLINK field, checked before it may become an href.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtf_html {

// Longest instruction and target kept; a longer one gives no link.
inline constexpr std::size_t kMaxLinkTarget = 4096;

// The href for a field instruction (the field's code text, as UTF-8), or
// nothing when it is not a HYPERLINK or its target is not allowed: only
// http, https and mailto, relative targets, and "#" targets (the \l switch
// names a bookmark). A target with a control character anywhere, or with
// anything but letters, digits, "+", "-" and "." before its first ":", is
// refused, whatever its case.
std::optional<std::string> HyperlinkTarget(std::string_view instruction);

}  // namespace rtf_html
