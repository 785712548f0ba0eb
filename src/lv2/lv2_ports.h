#pragma once
// The LV2 plug-ins' URIs and port layout, shared by the plug-in, its UI and the Turtle generator, so
// that the indices the binary uses are the ones the Turtle declares.
//
// Ports, the same for both plug-ins up to the audio ports:
//   0 .. 12   the thirteen parameters, in registration order; symbol = parameter ID, plain values
//   13        "enabled", designated lv2:enabled: the host's own bypass switch (1 = processing)
//   14 ..     audio: stereo in_l in_r out_l out_r, mono in out

#include <array>
#include <cstdint>

#include "params/eq_params.h"
#include "plugin/audio_layout.h"

#ifndef ORVELLA_LV2_URI
#error "ORVELLA_LV2_URI must be defined by the build"
#endif

namespace orvella::lv2 {

inline constexpr const char STEREO_URI[] = ORVELLA_LV2_URI "#stereo";
inline constexpr const char MONO_URI[] = ORVELLA_LV2_URI "#mono";
inline constexpr const char UI_URI[] = ORVELLA_LV2_URI "#ui";
// The one shared object of the bundle: both plug-ins and the UI.
inline constexpr const char BINARY[] = "orvella.so";

inline constexpr std::uint32_t PARAM_PORT_COUNT = EqParams::COUNT;
inline constexpr std::uint32_t ENABLED_PORT = PARAM_PORT_COUNT;
inline constexpr std::uint32_t CONTROL_PORT_COUNT = PARAM_PORT_COUNT + 1;
inline constexpr std::uint32_t FIRST_AUDIO_PORT = CONTROL_PORT_COUNT;

// One of the two plug-ins: a URI and the audio layout it has.
struct Variant {
    const char* uri;
    const char* name;
    AudioLayout layout;

    std::uint32_t audio_in_port(std::uint32_t channel) const { return FIRST_AUDIO_PORT + channel; }
    std::uint32_t audio_out_port(std::uint32_t channel) const {
        return FIRST_AUDIO_PORT + layout.inputs + channel;
    }
    std::uint32_t port_count() const { return FIRST_AUDIO_PORT + layout.inputs + layout.outputs; }
};

inline constexpr std::array<Variant, 2> VARIANTS = {
    {{STEREO_URI, "ORVELLA", STEREO_LAYOUT}, {MONO_URI, "ORVELLA Mono", MONO_LAYOUT}}};

}  // namespace orvella::lv2
