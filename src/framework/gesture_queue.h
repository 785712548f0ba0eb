#pragma once
// The editor-to-audio hand-off shared by both hosts: the editor's GuiContext calls become small
// plain events in a bounded lock-free queue, which the host drains on its audio side.

#include <array>
#include <cstdint>
#include <optional>

#include "framework/gui_context.h"
#include "framework/spsc_queue.h"

namespace orvella {

enum class GestureKind : std::uint8_t { Begin, Value, End };

struct GestureEvent {
    std::uint32_t param_index = 0;
    GestureKind kind = GestureKind::Value;
    float normalised = 0.0f;  // meaningful for Value events
};

using GestureQueue = SpscQueue<GestureEvent, 1024>;

// GuiContext that feeds a GestureQueue. [editor thread]
//
// When the queue is full (the audio side has stalled), nothing is lost that matters: per parameter
// it remembers a pending begin, the latest value and a pending end, and sends them in that order
// before anything newer once there is room again, so every gesture stays paired and the final value
// still arrives. Call `retry_pending` from the editor's tick so that a stalled value goes out even
// when the user has stopped moving.
template <std::size_t ParamCount>
class QueuedGuiContext final : public GuiContext {
  public:
    explicit QueuedGuiContext(GestureQueue& queue) : queue_(queue) {}

    void begin_set_parameter(std::uint32_t param_index) override {
        send({param_index, GestureKind::Begin, 0.0f});
    }
    void set_parameter_normalised(std::uint32_t param_index, float normalised) override {
        send({param_index, GestureKind::Value, normalised});
    }
    void end_set_parameter(std::uint32_t param_index) override {
        send({param_index, GestureKind::End, 0.0f});
    }

    // Pushes what an earlier full queue held back; true when nothing is pending any more.
    bool retry_pending() {
        if (!any_pending_) return true;
        for (std::uint32_t index = 0; index < ParamCount; ++index) {
            if (!flush(index)) return false;
        }
        any_pending_ = false;
        return true;
    }

  private:
    struct Pending {
        bool begin = false;
        std::optional<float> value;
        bool end = false;
    };

    void send(const GestureEvent& event) {
        if (event.param_index >= ParamCount) return;
        // Once anything is held back, newer events queue behind it so the order stays intact.
        if (retry_pending() && queue_.try_push(event)) return;
        hold(event);
    }

    void hold(const GestureEvent& event) {
        Pending& p = pending_[event.param_index];
        switch (event.kind) {
            case GestureKind::Begin:
                // A new gesture right behind a held end merges with the held one: the end is dropped
                // and one gesture stays open, so begins and ends still pair up.
                if (p.end) {
                    p.end = false;
                } else {
                    p.begin = true;
                }
                break;
            case GestureKind::Value:
                p.value = event.normalised;
                break;
            case GestureKind::End:
                p.end = true;
                break;
        }
        any_pending_ = true;
    }

    bool flush(std::uint32_t index) {
        Pending& p = pending_[index];
        if (p.begin) {
            if (!queue_.try_push({index, GestureKind::Begin, 0.0f})) return false;
            p.begin = false;
        }
        if (p.value) {
            if (!queue_.try_push({index, GestureKind::Value, *p.value})) return false;
            p.value.reset();
        }
        if (p.end) {
            if (!queue_.try_push({index, GestureKind::End, 0.0f})) return false;
            p.end = false;
        }
        return true;
    }

    GestureQueue& queue_;
    std::array<Pending, ParamCount> pending_{};
    bool any_pending_ = false;
};

}  // namespace orvella
