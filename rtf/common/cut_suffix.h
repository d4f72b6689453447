// What both readers append to a text cut at the caller's character limit.
#pragma once

#include <cstddef>

namespace rtf_common {

inline constexpr char kCutSuffix[] = " ...";
inline constexpr std::size_t kCutSuffixLength = sizeof kCutSuffix - 1;

}  // namespace rtf_common
