// A double-byte character's lead byte while it waits for its trail byte.
#pragma once

#include "rtf/common/utf8.h"

namespace rtf_text {

// The lead byte of a double-byte character, read and waiting for its trail
// byte. Whatever else comes first (markup, a group) leaves it standing alone.
class PendingLeadByte {
public:
    bool Waiting() const { return lead_ >= 0; }
    void Hold(unsigned char lead) { lead_ = lead; }
    unsigned char Take()
    {
        const auto lead = static_cast<unsigned char>(lead_);
        lead_ = -1;
        return lead;
    }
    // A lead byte that no trail byte followed is a replacement character.
    template <typename Sink>
    void Flush(Sink &sink)
    {
        if (lead_ < 0)
            return;
        lead_ = -1;
        sink.CodePoint(rtf_common::kReplacementCharacter);
    }

private:
    int lead_ = -1;
};

}  // namespace rtf_text
