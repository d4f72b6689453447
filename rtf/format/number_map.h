// A table that a document declares, keyed by a number it chose (a list's
// \listid, a list override's \ls): each number at most once, its value
// replaced when the document declares it again.
//
// The entries lie in a few runs sorted by number, each run at most half the
// size of the one before it (the binary counter of sorted runs), so that an
// entry costs its own bytes and nothing per node, and twice that only while
// its run is merged with another. Adding an entry moves O(log n) entries
// (amortized) and finding one takes O(log² n) compares, whatever the order
// of the numbers a document declares.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace rtf_format {

template <typename Value>
class NumberMap {
public:
    const Value *Find(std::int32_t number) const { return Lookup(*this, number); }

    void Set(std::int32_t number, const Value &value)
    {
        if (Value *found = Lookup(*this, number)) {
            *found = value;
            return;
        }
        runs_.push_back(std::vector<Entry>{Entry{number, value}});
        ++size_;
        while (runs_.size() >= 2 && runs_[runs_.size() - 2].size() <= runs_.back().size()) {
            const std::vector<Entry> &older = runs_[runs_.size() - 2];
            const std::vector<Entry> &newer = runs_.back();
            std::vector<Entry> merged;
            merged.reserve(older.size() + newer.size());
            std::merge(older.begin(), older.end(), newer.begin(), newer.end(), std::back_inserter(merged),
                       [](const Entry &a, const Entry &b) { return a.number < b.number; });
            runs_.pop_back();
            runs_.back() = std::move(merged);
        }
    }

    // The numbers declared.
    std::size_t Size() const noexcept { return size_; }

private:
    struct Entry {
        std::int32_t number;
        Value value;
    };
    template <typename Self>
    static auto Lookup(Self &self, std::int32_t number) -> decltype(&self.runs_.front().front().value)
    {
        for (auto &run : self.runs_) {
            const auto found = std::lower_bound(run.begin(), run.end(), number,
                                                [](const Entry &entry, std::int32_t n) { return entry.number < n; });
            if (found != run.end() && found->number == number)
                return &found->value;
        }
        return nullptr;
    }

    std::vector<std::vector<Entry>> runs_;  // the oldest and largest first
    std::size_t size_ = 0;
};

}  // namespace rtf_format
