#pragma once
// The plug-in's audio layouts: one main input and one main output of the same width, stereo or mono.
// Every format offers them in this order: CLAP's port configurations by index, the standalone
// program's --audio-layout numbers from 1, the two LV2 plug-ins.

#include <array>
#include <cstdint>
#include <string_view>

namespace orvella {

struct AudioLayout {
    std::uint32_t inputs;
    std::uint32_t outputs;
    std::string_view name;
};

inline constexpr std::array<AudioLayout, 2> AUDIO_LAYOUTS = {{{2, 2, "Stereo"}, {1, 1, "Mono"}}};
inline constexpr const AudioLayout& STEREO_LAYOUT = AUDIO_LAYOUTS[0];
inline constexpr const AudioLayout& MONO_LAYOUT = AUDIO_LAYOUTS[1];

// The plug-in processes in place, so every layout is as wide on the way in as on the way out.
static_assert(AUDIO_LAYOUTS[0].inputs == AUDIO_LAYOUTS[0].outputs &&
              AUDIO_LAYOUTS[1].inputs == AUDIO_LAYOUTS[1].outputs);

}  // namespace orvella
