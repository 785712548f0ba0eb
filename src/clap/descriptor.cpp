/*
 * Holds the one constant descriptor that identifies the plug-in to hosts. It is handed out by
 * reference and has static storage, so its pointers stay valid while the library is loaded.
 */
#include "clap/descriptor.h"

#include <clap/plugin-features.h>

#ifndef ORVELLA_CLAP_ID
#error "ORVELLA_CLAP_ID must be defined by the build"
#endif

namespace orvella {

namespace {

// The list has no count: the null pointer ends it, so new features go before it.
const char* const FEATURES[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_EQUALIZER,
                                CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO, nullptr};

const clap_plugin_descriptor_t DESCRIPTOR = {
    PLUGIN_CLAP_VERSION,
    ORVELLA_CLAP_ID,
    PLUGIN_NAME,
    PLUGIN_VENDOR,
    "",       // url
    nullptr,  // manual url
    nullptr,  // support url
    PLUGIN_VERSION,
    PLUGIN_DESCRIPTION,
    const_cast<const char**>(FEATURES),
};

}  // namespace

const char* plugin_clap_id() {
    return ORVELLA_CLAP_ID;
}

const clap_plugin_descriptor_t& plugin_descriptor() {
    return DESCRIPTOR;
}

}  // namespace orvella
