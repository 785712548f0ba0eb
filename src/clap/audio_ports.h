#pragma once
// The two audio port layouts: one main input and one main output, stereo or mono.

#include <clap/ext/audio-ports.h>

#include <cstdint>

#include "clap/clap_abi_additions.h"

namespace orvella {

// Config IDs equal the layout's index in declaration order.
enum class AudioLayout : std::uint32_t { Stereo = 0, Mono = 1 };
inline constexpr std::uint32_t AUDIO_LAYOUT_COUNT = 2;

std::uint32_t channel_count(AudioLayout layout);

bool audio_port_info(AudioLayout layout, std::uint32_t index, bool is_input, clap_audio_port_info_t* info);
bool audio_ports_config(std::uint32_t index, clap_audio_ports_config_t* config);

}  // namespace orvella
