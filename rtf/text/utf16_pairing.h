// The pairing of \uN's UTF-16 halves into code points.
#pragma once

#include "rtf/common/utf8.h"

namespace rtf_text {

// The UTF-16 code units of \uN made into code points. A high surrogate
// waits for the low one that completes it; one that other text follows
// first, and a low surrogate with no high one, is the replacement
// character. Groups and control words between the two do not part them.
class Utf16Pairing {
public:
    bool Waiting() const { return high_ != 0; }

    template <typename Sink>
    void Unit(char32_t unit, Sink &sink)
    {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            Flush(sink);
            high_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            const char32_t high = high_;
            high_ = 0;
            sink.CodePoint(high == 0 ? rtf_common::kReplacementCharacter
                                     : 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        Flush(sink);
        sink.CodePoint(unit);
    }

    // A waiting high surrogate, before other text, stands alone.
    template <typename Sink>
    void Flush(Sink &sink)
    {
        if (high_ == 0)
            return;
        high_ = 0;
        sink.CodePoint(rtf_common::kReplacementCharacter);
    }

private:
    char32_t high_ = 0;
};

}  // namespace rtf_text
