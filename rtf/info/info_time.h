// The date-times of an \info group (\creatim, \revtim, \printim, \buptim):
// \yr, \mo, \dy, \hr, \min and \sec, in the writer's local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rtf_info {

struct RtfDateTime {
    // Each field as written, or absent.
    std::optional<std::int64_t> year, month, day, hour, minute, second;
};

// "YYYY-MM-DDTHH:MM:SS", an ISO 8601 local date-time (RTF names no time
// zone), or nothing when the date is missing or a field is impossible: a
// year outside 1 to 9999, a month outside 1 to 12, a day past the month's
// end (leap years counted), an hour past 23, a minute or second past 59.
// A missing hour, minute or second counts as 0.
std::optional<std::string> IsoLocalDateTime(const RtfDateTime &time);

}  // namespace rtf_info
