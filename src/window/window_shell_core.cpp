/*
 * Turns what a system's window reports into calls on one handler, one at a time, and orders
 * opening and closing around that handler's lifetime. Events pass through deliver(), which queues
 * those raised while the handler is busy, and the outer call drains the queue once the handler
 * returns. Closing bypasses the queue. Positions and sizes are kept in device pixels and divided
 * by the scale only when reported.
 */
#include "window/window_shell_core.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace orvella {

WindowShellCore::WindowShellCore() : wake_(std::make_shared<WakeSignal>()) {}

bool WindowShellCore::open_window(const WindowOptions& options, const HandlerFactory& build,
                                  std::string* error) {
    scale_ = options.scale;
    // Stored before create(), so a later system report of this same size raises no resize event. A
    // logical 400.5 at scale 1.5 is 600.75, stored as 601.
    physical_width_ = window_side(options.logical_width, scale_);
    physical_height_ = window_side(options.logical_height, scale_);
    std::string reason;
    if (!create(options, reason)) {
        if (error != nullptr) *error = reason;
        return false;
    }
    handler_ = build(*this);
    show();
    return true;
}

void WindowShellCore::check_thread() const {
    assert(std::this_thread::get_id() == owner_ && "a window is driven only by the thread that opened it");
}

void WindowShellCore::close() {
    check_thread();
    shut_down(false);
}

bool WindowShellCore::close_if_asked() {
    if (!wake_->consume()) return false;
    close();
    return true;
}

void WindowShellCore::shut_down(bool window_gone) {
    if (!open_) return;
    // The handler hears of it before anything else goes, even from inside one of its own calls.
    if (handler_) handler_->handle_event(*this, WindowClosing{});
    deferred_.clear();
    handler_.reset();
    open_ = false;
    end_window(window_gone);
}

void WindowShellCore::deliver(const WindowEvent& event) {
    if (!handler_) return;
    // A call the handler makes can make the system report at once (a SetFocus it makes sends the
    // focus loss before it returns): the handler is never entered twice.
    if (in_handler_) {
        deferred_.push_back(event);
        return;
    }
    in_handler_ = true;
    handler_->handle_event(*this, event);
    in_handler_ = false;
    deliver_deferred();
}

void WindowShellCore::frame_tick() {
    if (!handler_) return;
    in_handler_ = true;
    handler_->frame_tick(*this);
    in_handler_ = false;
    deliver_deferred();
}

// Each event leaves the queue before its call, because the handler may close the window and clear
// the queue. Events raised meanwhile join the end and are handled by this same loop, without
// recursion.
void WindowShellCore::deliver_deferred() {
    while (open_ && handler_ && !deferred_.empty()) {
        const WindowEvent next = std::move(deferred_.front());
        deferred_.pop_front();
        in_handler_ = true;
        handler_->handle_event(*this, next);
        in_handler_ = false;
    }
}

void WindowShellCore::report_pointer(double x, double y, std::uint32_t modifiers) {
    last_pointer_x_ = x;
    last_pointer_y_ = y;
    // At scale 2, device x 300 is reported as 150.
    deliver(PointerMove{x / scale_, y / scale_, modifiers});
}

void WindowShellCore::report_pointer_if_moved(double x, double y, std::uint32_t modifiers) {
    if (x != last_pointer_x_ || y != last_pointer_y_) report_pointer(x, y, modifiers);
}

void WindowShellCore::report_size(std::uint32_t width, std::uint32_t height) {
    width = std::max<std::uint32_t>(1, width);
    height = std::max<std::uint32_t>(1, height);
    if (width == physical_width_ && height == physical_height_) return;
    physical_width_ = width;
    physical_height_ = height;
    deliver(WindowResize{width / scale_, height / scale_, width, height});
}

void WindowShellCore::finish_requests() {
    if (!open_ || !focus_requested_) return;
    // Cleared before the focus call, so a request made during that call is kept for the next
    // round.
    focus_requested_ = false;
    set_focus(native_handle());
}

}  // namespace orvella
