#pragma once
// The standalone host's audio side: drives EqPlugin from a backend's callback, with flush-to-zero around
// reset and process, and applies the editor's queued parameter changes after every block.

#include <cstdint>

#include "framework/gesture_queue.h"
#include "plugin/eq_plugin.h"
#include "standalone/backends/audio_backend.h"

namespace orvella {

class PluginAudio final : public AudioCallback {
  public:
    PluginAudio(EqPlugin& plugin, GestureQueue& gestures) : plugin_(plugin), gestures_(gestures) {}

    // Initialise, then reset, at the stream's rate. [main thread, before the backend starts]
    void prepare(double sample_rate) { stream_changed(sample_rate, 0); }

    // [audio thread]
    void stream_changed(double sample_rate, std::uint32_t max_frames) override;
    void process(float* const* channels, std::uint32_t channel_count, std::uint32_t frames) override;

  private:
    EqPlugin& plugin_;
    GestureQueue& gestures_;
};

}  // namespace orvella
