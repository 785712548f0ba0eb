/*
 * Describes the plug-in's ports to the host for either layout. Each direction has a single port,
 * so audio_port_info accepts index 0 alone, while audio_ports_config lists the layouts themselves,
 * one per index. Both return false and leave the host's record untouched on a null pointer or an
 * index out of range; otherwise they clear the record before filling it.
 */
#include "clap/audio_ports.h"

#include <cstdio>

namespace orvella {

namespace {

// The two IDs must differ, because in_place_pair names the opposite port by its ID.
constexpr clap_id INPUT_PORT_ID = 0;
constexpr clap_id OUTPUT_PORT_ID = 1;

const char* port_type(AudioLayout layout) {
    return layout == AudioLayout::Stereo ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
}

const char* layout_name(AudioLayout layout) {
    return layout == AudioLayout::Stereo ? "Stereo" : "Mono";
}

}  // namespace

std::uint32_t channel_count(AudioLayout layout) {
    return layout == AudioLayout::Stereo ? 2 : 1;
}

bool audio_port_info(AudioLayout layout, std::uint32_t index, bool is_input, clap_audio_port_info_t* info) {
    if (info == nullptr || index != 0) return false;
    *info = clap_audio_port_info_t{};
    info->id = is_input ? INPUT_PORT_ID : OUTPUT_PORT_ID;
    std::snprintf(info->name, sizeof info->name, "%s", is_input ? "Input" : "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = channel_count(layout);
    info->port_type = port_type(layout);
    // The plug-in processes in place, so the host may hand it one buffer for both.
    info->in_place_pair = is_input ? OUTPUT_PORT_ID : INPUT_PORT_ID;
    return true;
}

bool audio_ports_config(std::uint32_t index, clap_audio_ports_config_t* config) {
    if (config == nullptr || index >= AUDIO_LAYOUT_COUNT) return false;
    // The range check above makes this cast valid: index 1 becomes Mono, with one channel each
    // way.
    const auto layout = static_cast<AudioLayout>(index);
    *config = clap_audio_ports_config_t{};
    config->id = index;
    std::snprintf(config->name, sizeof config->name, "%s", layout_name(layout));
    config->input_port_count = 1;
    config->output_port_count = 1;
    config->has_main_input = true;
    config->main_input_channel_count = channel_count(layout);
    config->main_input_port_type = port_type(layout);
    config->has_main_output = true;
    config->main_output_channel_count = channel_count(layout);
    config->main_output_port_type = port_type(layout);
    return true;
}

}  // namespace orvella
