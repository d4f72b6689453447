// A value of type T in host order read at any alignment: band data and
// serialized headers place values at byte offsets of their own.
#pragma once

#include <cstdint>
#include <cstring>

template <typename T>
T rt_load(const std::uint8_t *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
