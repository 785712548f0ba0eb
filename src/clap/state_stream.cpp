/*
 * Loops over a host stream until all bytes have moved, reporting failure through the return value
 * alone.
 */
#include "clap/state_stream.h"

#include <array>
#include <cstdint>

namespace orvella {

bool write_all(const clap_ostream_t& stream, std::string_view bytes) {
    if (stream.write == nullptr) return false;
    while (!bytes.empty()) {
        const std::int64_t n = stream.write(&stream, bytes.data(), bytes.size());
        // A stream that takes nothing would make us spin forever: treat it as failed.
        if (n <= 0 || static_cast<std::uint64_t>(n) > bytes.size()) return false;
        // The next call resumes at the first byte not yet taken.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> read_all(const clap_istream_t& stream, std::size_t limit) {
    if (stream.read == nullptr) return std::nullopt;
    std::string bytes;
    std::array<char, 4096> chunk{};
    for (;;) {
        const std::int64_t n = stream.read(&stream, chunk.data(), chunk.size());
        // The only successful end; an empty stream gives an empty string, not nullopt.
        if (n == 0) return bytes;
        if (n < 0 || static_cast<std::uint64_t>(n) > chunk.size()) return std::nullopt;
        // Checked before appending: with limit 5000, reads of 4096 and 904 bytes pass, and one
        // more byte fails.
        if (bytes.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

}  // namespace orvella
