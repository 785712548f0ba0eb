#include "standalone/plugin_audio.h"

#include <span>

#include "framework/flush_to_zero.h"
#include "plugin/gesture_drain.h"
#include "plugin/host_block.h"

namespace orvella {

void PluginAudio::stream_changed(double sample_rate, std::uint32_t) {
    // Initialise runs in the ordinary floating-point mode, reset with flush-to-zero like every block.
    start_at_rate(plugin_, static_cast<float>(sample_rate));
}

void PluginAudio::process(float* const* channels, std::uint32_t channel_count, std::uint32_t frames) {
    {
        const FlushToZeroGuard flush_to_zero;
        plugin_.process(std::span<float* const>(channels, channel_count), frames);
    }
    // Editor changes take effect at the next block. Nothing to report: begin and end only matter to a
    // host that records automation, and the standalone program has none.
    drain_gestures(gestures_, *plugin_.params(), nullptr);
}

}  // namespace orvella
