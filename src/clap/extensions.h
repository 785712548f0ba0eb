/*
 * Declares the constant function tables that hosts call the plug-in through. They hold no instance
 * data, so all instances can share them; each call finds its instance from the plug-in record it
 * is given.
 */
#pragma once
// The extension records an instance offers, one per CLAP extension ID.

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include "clap/clap_abi_additions.h"

namespace orvella {

// extern is needed because a namespace-scope const is otherwise private to its source file.
extern const clap_plugin_params_t PARAMS_EXTENSION;
extern const clap_plugin_state_t STATE_EXTENSION;
extern const clap_plugin_audio_ports_t AUDIO_PORTS_EXTENSION;
extern const clap_plugin_audio_ports_config_t AUDIO_PORTS_CONFIG_EXTENSION;
extern const clap_plugin_latency_t LATENCY_EXTENSION;
extern const clap_plugin_tail_t TAIL_EXTENSION;
extern const clap_plugin_render_t RENDER_EXTENSION;
extern const clap_plugin_remote_controls_t REMOTE_CONTROLS_EXTENSION;
extern const clap_plugin_gui_t GUI_EXTENSION;
extern const clap_plugin_timer_support_t TIMER_SUPPORT_EXTENSION;
extern const clap_plugin_posix_fd_support_t POSIX_FD_SUPPORT_EXTENSION;

}  // namespace orvella
