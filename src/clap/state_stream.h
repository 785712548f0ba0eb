#pragma once
// The saved-state document through a CLAP host's streams, which may move fewer bytes per call than
// asked.

#include <clap/stream.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/state_document.h"

namespace orvella {

// Writes all of `bytes`, looping over partial writes; false when the stream fails or stalls.
bool write_all(const clap_ostream_t& stream, std::string_view bytes);
// Reads to the end of the stream; nothing on a stream error or beyond `limit` bytes.
std::optional<std::string> read_all(const clap_istream_t& stream, std::size_t limit = MAX_STATE_BYTES);

}  // namespace orvella
