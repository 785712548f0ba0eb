#pragma once
// The plug-in's audio port layouts as the standalone program offers them, and the choice among them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

struct AudioLayout {
    std::uint32_t inputs;
    std::uint32_t outputs;
    std::string_view name;
};

// In declaration order; numbered from 1 on the command line.
inline constexpr std::array<AudioLayout, 2> AUDIO_LAYOUTS = {{{2, 2, "Stereo"}, {1, 1, "Mono"}}};

// Layout 1 without a value; the layout numbered by a value that reads as the whole number 1 or 2 (a leading
// '+' allowed); nothing for any other value.
std::optional<AudioLayout> choose_audio_layout(const std::optional<std::string>& value);

// "The available audio layouts are:" and one line per layout, as logged when the choice fails.
std::vector<std::string> audio_layout_listing();

}  // namespace orvella
