// A growing byte buffer for the writer's output, into which escaping can
// write directly: room is taken first and the end set after.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace rtf_html {

class HtmlBuffer {
public:
    HtmlBuffer() = default;
    HtmlBuffer(const HtmlBuffer &) = delete;
    HtmlBuffer &operator=(const HtmlBuffer &) = delete;
    HtmlBuffer(HtmlBuffer &&other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {}
    // The old block goes to other, whose destructor frees it; moving a buffer onto itself changes
    // nothing.
    HtmlBuffer &operator=(HtmlBuffer &&other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~HtmlBuffer() { std::free(data_); }

    const char *data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    // Valid only until the buffer next grows, since growing may move the block.
    std::string_view view() const noexcept { return {data_, size_}; }

    void reserve(std::size_t capacity)
    {
        if (capacity > capacity_)
            Reallocate(capacity);
    }

    // Room for `bytes` more bytes from the returned position on; Commit says
    // where the written bytes end.
    char *Room(std::size_t bytes)
    {
        if (bytes > capacity_ - size_)
            Reallocate(Grown(bytes));
        return data_ + size_;
    }
    void Commit(const char *end) noexcept { size_ = static_cast<std::size_t>(end - data_); }
    // Drops the bytes from `size` on; the room stays.
    void Truncate(std::size_t size) noexcept
    {
        if (size < size_)
            size_ = size;
    }
    // Drops the first `count` bytes.
    void EraseFront(std::size_t count) noexcept
    {
        if (count == 0)
            return;
        std::memmove(data_, data_ + count, size_ - count);
        size_ -= count;
    }

    void append(const char *bytes, std::size_t length)
    {
        // Keeps memcpy from being given the null pointer of an empty view or buffer.
        if (length == 0)
            return;
        char *out = Room(length);
        std::memcpy(out, bytes, length);
        size_ += length;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void append(const HtmlBuffer &other) { append(other.data_, other.size_); }
    HtmlBuffer &operator+=(char c)
    {
        *Room(1) = c;
        ++size_;
        return *this;
    }

private:
    // Doubling keeps many small appends cheap. With 250 of 256 bytes used, 10 more give 512, while
    // 1000 more give just the 1250 needed; a first small request gives 256.
    std::size_t Grown(std::size_t bytes) const
    {
        const std::size_t needed = size_ + bytes;
        const std::size_t doubled = capacity_ * 2;
        return doubled > needed ? doubled : (needed < 256 ? 256 : needed);
    }
    void Reallocate(std::size_t capacity)
    {
        // A failed realloc leaves the old block alone, and the members are set only after the
        // check, so the buffer is still intact when bad_alloc is thrown.
        void *grown = std::realloc(data_, capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        data_ = static_cast<char *>(grown);
        capacity_ = capacity;
    }

    char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace rtf_html
