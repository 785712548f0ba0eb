// The part of the window shells that is the same on every system: how the handler is called when
// the system reports from inside one of the handler's own calls, and closing from there.

#include "window/window_shell_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvella {
namespace {

// A shell without a window system: what a system would report, the test delivers.
class BareShell final : public WindowShellCore {
  public:
    static std::unique_ptr<BareShell> open(const HandlerFactory& build) {
        std::unique_ptr<BareShell> shell(new BareShell());
        if (!shell->open_window({WindowParent::top_level(), "", 400.0, 200.0, 2.0}, build, nullptr))
            return nullptr;
        return shell;
    }
    using WindowShellCore::deliver;
    using WindowShellCore::frame_tick;

    int windows_ended = 0;

    int poll_fd() const override { return -1; }
    void dispatch() override {}
    void tick() override { frame_tick(); }
    void run(const std::function<void()>&) override {}
    void set_visible(bool) override {}
    NativeHandle native_handle() const override { return open_ ? 1 : 0; }
    void set_wants_all_keys(bool wants) override { wants_all_keys_ = wants; }
    bool has_capture() const override { return false; }
    bool any_button_down() const override { return false; }
    void release_capture() override {}
    KeyboardFocus keyboard_focus() override { return {}; }
    void set_keyboard_focus(const KeyboardFocus&) override {}
    bool window_exists(NativeHandle) override { return false; }
    NativeHandle parent_of(NativeHandle) override { return 0; }
    std::unique_ptr<PresenterSurface> bind_surface() override { return nullptr; }

  private:
    BareShell() = default;
    bool create(const WindowOptions&, std::string&) override {
        open_ = true;
        return true;
    }
    void show() override {}
    void end_window(bool) override { ++windows_ended; }
};

// What the handler was called with, how deep its calls were nested, and what it does on an event
// (kept here: the handler may be gone when its reaction returns).
struct CallLog {
    std::vector<std::string> calls;
    int depth = 0;
    int deepest = 0;
    std::function<void(const std::string& call)> react;
};

std::string name_of(const WindowEvent& event) {
    static const char* const NAMES[] = {"move",   "down",  "up",   "wheel",  "enter",   "leave",  "key",
                                        "key up", "focus", "blur", "resize", "closing", "repaint"};
    static_assert(std::size(NAMES) == std::variant_size_v<WindowEvent>);
    return NAMES[event.index()];
}

class LoggingHandler final : public WindowHandler {
  public:
    explicit LoggingHandler(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void frame_tick(ShellWindow&) override { call("tick"); }
    EventResult handle_event(ShellWindow&, const WindowEvent& event) override {
        call(name_of(event));
        return EventResult::Handled;
    }

  private:
    void call(const std::string& name) {
        const std::shared_ptr<CallLog> log = log_;  // outlives this handler if the reaction closes the window
        log->calls.push_back(name);
        log->deepest = std::max(log->deepest, ++log->depth);
        if (log->react) log->react(name);
        --log->depth;
    }
    std::shared_ptr<CallLog> log_;
};

struct CoreBench {
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::unique_ptr<BareShell> shell =
        BareShell::open([log = log](ShellWindow&) { return std::make_unique<LoggingHandler>(log); });
};

TEST(WindowShellCore, WhatTheSystemReportsDuringAHandlerCallWaitsForItInOrder) {
    CoreBench bench;
    ASSERT_TRUE(bench.shell);
    BareShell& shell = *bench.shell;
    // As a SetFocus the handler makes sends the focus loss and more before it returns.
    bench.log->react = [&](const std::string& call) {
        if (call == "down") {
            shell.deliver(FocusLoss{});
            shell.deliver(PointerLeave{});
        }
        if (call == "blur") shell.deliver(FocusGain{});
        if (call == "tick") shell.deliver(RepaintRequest{});
    };
    shell.deliver(ButtonDown{});
    EXPECT_EQ(bench.log->calls, (std::vector<std::string>{"down", "blur", "leave", "focus"}));
    // The frame tick is a handler call like the others.
    shell.tick();
    EXPECT_EQ(bench.log->calls,
              (std::vector<std::string>{"down", "blur", "leave", "focus", "tick", "repaint"}));
    EXPECT_EQ(bench.log->deepest, 1) << "the handler is never entered twice";
}

TEST(WindowShellCore, ClosingInsideAHandlerCallTellsItAtOnceAndDropsWhatWaited) {
    CoreBench bench;
    ASSERT_TRUE(bench.shell);
    BareShell& shell = *bench.shell;
    bench.log->react = [&](const std::string& call) {
        if (call != "down") return;
        shell.deliver(ButtonUp{});
        shell.close();
        shell.deliver(PointerLeave{});
    };
    shell.deliver(ButtonDown{});
    EXPECT_EQ(bench.log->calls, (std::vector<std::string>{"down", "closing"}));
    EXPECT_FALSE(shell.is_open());
    EXPECT_EQ(shell.native_handle(), 0u);
    EXPECT_EQ(shell.windows_ended, 1);

    shell.close();
    shell.tick();
    shell.deliver(FocusGain{});
    EXPECT_EQ(bench.log->calls.size(), 2u) << "nothing reaches a closed window's handler";
    EXPECT_EQ(shell.windows_ended, 1);
}

}  // namespace
}  // namespace orvella
