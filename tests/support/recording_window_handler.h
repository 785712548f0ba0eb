#pragma once
// A window handler for tests of a window shell: it records every event the shell gives it, with what the
// window said of capture and buttons at the time, in a log that outlives the handler.

#include <cstddef>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "window/shell_window.h"

namespace orvella::test {

struct EventLog {
    std::vector<WindowEvent> events;
    int ticks = 0;
    int closings = 0;
    std::vector<bool> capture_after_down;
    std::vector<bool> capture_after_up;
    std::vector<bool> buttons_after_up;
    // Set: the handler asks for the focus at its next button press.
    bool focus_on_press = false;

    template <typename T>
    std::vector<T> all() const {
        std::vector<T> found;
        for (const auto& e : events)
            if (const T* t = std::get_if<T>(&e)) found.push_back(*t);
        return found;
    }
    template <typename T>
    std::size_t count() const {
        return all<T>().size();
    }
};

class RecordingWindowHandler final : public WindowHandler {
  public:
    explicit RecordingWindowHandler(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void frame_tick(ShellWindow&) override { ++log_->ticks; }
    EventResult handle_event(ShellWindow& window, const WindowEvent& event) override {
        log_->events.push_back(event);
        if (std::holds_alternative<ButtonDown>(event)) {
            log_->capture_after_down.push_back(window.has_capture());
            if (log_->focus_on_press) window.request_focus();
        }
        if (std::holds_alternative<ButtonUp>(event)) {
            log_->capture_after_up.push_back(window.has_capture());
            log_->buttons_after_up.push_back(window.any_button_down());
        }
        if (std::holds_alternative<WindowClosing>(event)) ++log_->closings;
        return EventResult::Handled;
    }

  private:
    std::shared_ptr<EventLog> log_;
};

}  // namespace orvella::test
