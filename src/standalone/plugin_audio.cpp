#include "standalone/plugin_audio.h"

#include <span>

#include "framework/flush_to_zero.h"

namespace orvella {

void PluginAudio::stream_changed(double sample_rate, std::uint32_t) {
    // Initialise runs in the ordinary floating-point mode, reset with flush-to-zero like every block.
    plugin_.initialise(static_cast<float>(sample_rate));
    const FlushToZeroGuard flush_to_zero;
    plugin_.reset();
}

void PluginAudio::process(float* const* channels, std::uint32_t channel_count, std::uint32_t frames) {
    {
        const FlushToZeroGuard flush_to_zero;
        plugin_.process(std::span<float* const>(channels, channel_count), frames);
    }
    apply_gestures();
}

void PluginAudio::apply_gestures() {
    // Editor changes take effect at the next block. Begin and end only matter to a host that records
    // automation; the standalone program has none. Bounded, so a busy editor cannot hold the audio here.
    EqParams& params = *plugin_.params();
    for (std::size_t n = 0; n < GestureQueue::capacity; ++n) {
        const std::optional<GestureEvent> event = gestures_.try_pop();
        if (!event) return;
        if (event->kind == GestureKind::Value && event->param_index < params.size()) {
            params.at(event->param_index).set_normalised(event->normalised);
        }
    }
}

}  // namespace orvella
