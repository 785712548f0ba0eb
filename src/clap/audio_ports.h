#pragma once
// The plug-in's audio layouts as CLAP port configurations: each offers one main input and one main
// output; a configuration's ID is its layout's index.

#include <clap/ext/audio-ports.h>

#include <cstdint>

#include "clap/clap_abi_additions.h"
#include "plugin/audio_layout.h"

namespace orvella {

bool audio_port_info(const AudioLayout& layout, std::uint32_t index, bool is_input,
                     clap_audio_port_info_t* info);
bool audio_ports_config(std::uint32_t index, clap_audio_ports_config_t* config);

}  // namespace orvella
