// The reader's interrupt check, asked once per slice of input.
#pragma once

#include <cstddef>

#include "rtf/text/reader_types.h"

namespace rtf_text {

// Asks the host about interrupts once per slice of input. Every scan whose
// length grows with the input stops at the slice end, so that no stretch of
// input goes unchecked.
class InterruptPoll {
public:
    static constexpr std::ptrdiff_t kSlice = 64 * 1024;

    InterruptPoll(const RtfReaderInterruptCheck &check, const unsigned char *begin, const unsigned char *end)
        : check_(check), end_(end), slice_end_(NextSliceEnd(begin))
    {}

    const unsigned char *SliceEnd() const { return slice_end_; }
    bool Interrupted() const { return interrupted_; }

    // Reached from p: at the slice end, asks the host and starts the next slice.
    // Returns whether the host asked to stop.
    bool Poll(const unsigned char *p)
    {
        if (p < slice_end_)
            return interrupted_;
        slice_end_ = NextSliceEnd(p);
        if (check_.is_pending != nullptr && check_.is_pending(check_.context))
            interrupted_ = true;
        return interrupted_;
    }

private:
    const unsigned char *NextSliceEnd(const unsigned char *p) const { return end_ - p > kSlice ? p + kSlice : end_; }

    RtfReaderInterruptCheck check_;
    const unsigned char *end_;
    const unsigned char *slice_end_;
    bool interrupted_ = false;
};

}  // namespace rtf_text
