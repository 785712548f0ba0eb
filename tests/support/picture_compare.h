#pragma once
// Comparing two pictures of the same size given as 0x00RRGGBB words, row by row.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace orvella::test {

inline int channel_difference(std::uint32_t a, std::uint32_t b, int shift) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    return ca > cb ? ca - cb : cb - ca;
}

// The largest difference of any colour channel between two pictures of the same size.
inline int largest_channel_difference(const std::vector<std::uint32_t>& a,
                                      const std::vector<std::uint32_t>& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (const int shift : {0, 8, 16}) largest = std::max(largest, channel_difference(a[i], b[i], shift));
    return largest;
}

// Where two pictures of the same width differ by more than `tolerance` in a channel: how many
// pixels, and the first of them as "x,y".
inline std::string where_pictures_differ(const std::vector<std::uint32_t>& a,
                                         const std::vector<std::uint32_t>& b, int width, int tolerance) {
    std::size_t count = 0, first = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        bool differs = false;
        for (const int shift : {0, 8, 16})
            differs = differs || channel_difference(a[i], b[i], shift) > tolerance;
        if (differs && count++ == 0) first = i;
    }
    if (count == 0) return "nowhere";
    return std::to_string(count) + " pixels, the first at " +
           std::to_string(first % static_cast<std::size_t>(width)) + "," +
           std::to_string(first / static_cast<std::size_t>(width));
}

}  // namespace orvella::test
