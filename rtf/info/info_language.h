// BCP 47 language tags for the Windows language identifiers (LCIDs) that
// \deflang and \lang carry.
#pragma once

#include <cstdint>
#include <string_view>

namespace rtf_info {

// The tag for an LCID, or an empty view for one that names no language
// here (the neutral and system default identifiers among them).
std::string_view LanguageTagForLcid(std::int64_t lcid) noexcept;

}  // namespace rtf_info
