#pragma once
// The choice among the plug-in's audio layouts on the standalone program's command line, where they
// are numbered from 1 in their declaration order.

#include <optional>
#include <string>
#include <vector>

#include "plugin/audio_layout.h"

namespace orvella {

// Layout 1 without a value; the layout numbered by a value that reads as the whole number 1 or 2 (a leading
// '+' allowed); nothing for any other value.
std::optional<AudioLayout> choose_audio_layout(const std::optional<std::string>& value);

// "The available audio layouts are:" and one line per layout, as logged when the choice fails.
std::vector<std::string> audio_layout_listing();

}  // namespace orvella
