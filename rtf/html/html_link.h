// The target of a HYPERLINK field, checked before it may become an href.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rtf_html {

// Longest field instruction read for a link; a longer one gives no link, so
// that an href repeated at each reopening of its link stays short.
inline constexpr std::size_t kMaxLinkInstruction = 4096;

// Whether a field's target may become an href: only http, https and mailto,
// relative targets, and "#" targets. A target with a control character
// (C0 or C1), a noncharacter or ill-formed UTF-8 anywhere, which escaping
// would leave out, or with anything but letters, digits, "+", "-" and "."
// before its first ":", is refused, whatever its case.
bool IsAllowedLinkTarget(std::string_view target);

// The href for a field instruction (the field's code text, as UTF-8), or
// nothing when it is not a HYPERLINK, is too long, or its target is not
// allowed.
std::optional<std::string> HyperlinkHref(std::string_view instruction);

}  // namespace rtf_html
