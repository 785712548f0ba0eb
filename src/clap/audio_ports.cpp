/*
 * Fills CLAP's port and port-configuration records from the layout table. audio_port_info
 * describes the single port on one side of a given layout, while audio_ports_config describes a
 * whole layout, chosen by its position in AUDIO_LAYOUTS. Both leave the record untouched when they
 * refuse a call; otherwise they clear it before filling it, so a field not set here reads as zero.
 */
#include "clap/audio_ports.h"

#include <cstdio>

namespace orvella {

namespace {

// in_place_pair refers to a port by these IDs, not by its index.
constexpr clap_id INPUT_PORT_ID = 0;
constexpr clap_id OUTPUT_PORT_ID = 1;

// Any count other than 2 is reported as mono, so a wider layout would need its own case here.
const char* port_type(std::uint32_t channels) {
    return channels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
}

}  // namespace

bool audio_port_info(const AudioLayout& layout, std::uint32_t index, bool is_input,
                     clap_audio_port_info_t* info) {
    if (info == nullptr || index != 0) return false;
    *info = clap_audio_port_info_t{};
    info->id = is_input ? INPUT_PORT_ID : OUTPUT_PORT_ID;
    std::snprintf(info->name, sizeof info->name, "%s", is_input ? "Input" : "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = is_input ? layout.inputs : layout.outputs;
    info->port_type = port_type(info->channel_count);
    // The plug-in processes in place, so the host may hand it one buffer for both.
    info->in_place_pair = is_input ? OUTPUT_PORT_ID : INPUT_PORT_ID;
    return true;
}

bool audio_ports_config(std::uint32_t index, clap_audio_ports_config_t* config) {
    if (config == nullptr || index >= AUDIO_LAYOUTS.size()) return false;
    const AudioLayout& layout = AUDIO_LAYOUTS[index];
    *config = clap_audio_ports_config_t{};
    config->id = index;
    // The name is printed with an explicit length, so it need not end in a null; a name too long
    // for the array is cut short and still terminated.
    std::snprintf(config->name, sizeof config->name, "%.*s", static_cast<int>(layout.name.size()),
                  layout.name.data());
    config->input_port_count = 1;
    config->output_port_count = 1;
    config->has_main_input = true;
    config->main_input_channel_count = layout.inputs;
    config->main_input_port_type = port_type(layout.inputs);
    config->has_main_output = true;
    config->main_output_channel_count = layout.outputs;
    config->main_output_port_type = port_type(layout.outputs);
    return true;
}

}  // namespace orvella
