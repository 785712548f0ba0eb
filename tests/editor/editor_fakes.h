/*
 * Lets a test drive an EditorWindow without a real window, host or passing time, and read back
 * what it did. EditorBench wires the fakes together: events go in through send and its pointer
 * helpers, frames through tick, and time through the clock. Results come back as public fields and
 * logs. Surfaces and outputs are handed over as unique pointers, so they write into shared logs
 * that the test can still read when it no longer holds the object itself.
 */
#pragma once
// Stand-ins for what surrounds an EditorWindow in a real host: a window with settable focus and
// capture state, a memory presenter surface, a GUI context that records gestures, a frame output
// that records scene texts, and a clock that moves only when told.

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/editor_window.h"
#include "framework/gui_context.h"
#include "window/shell_window.h"

namespace orvella::test {

struct MemorySurfaceLog {
    bool keep_presented = true;  // off where only the cost of presenting matters
    int presents = 0;
    int resizes = 0;
    std::vector<std::uint32_t> last_presented;
};

class MemorySurface final : public PresenterSurface {
  public:
    explicit MemorySurface(std::shared_ptr<MemorySurfaceLog> log) : log_(std::move(log)) {}
    bool resize(std::uint32_t width, std::uint32_t height) override {
        ++log_->resizes;
        width_ = width;
        height_ = height;
        // Overwrites every word, so nothing of an earlier frame survives a resize and undrawn
        // pixels stand out. Widening before the multiplication keeps a product such as 65536 x
        // 65536 from wrapping to 0 in 32 bits.
        words_.assign(std::size_t{width} * height, 0xDEADBEEF);
        return true;
    }
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    // The span points into words_, so one taken before a resize must not be used after it.
    std::span<std::uint32_t> words() override { return words_; }
    void present() override {
        ++log_->presents;
        // Copies the pixels, so later drawing does not alter what was recorded.
        if (log_->keep_presented) log_->last_presented = words_;
    }

  private:
    std::shared_ptr<MemorySurfaceLog> log_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::uint32_t> words_;
};

// Focus and capture as a test arranges them. Window ids are arbitrary numbers.
class FakeWindow final : public ShellWindow {
  public:
    // A handle of 0 stands for a window without a native handle.
    NativeHandle own = 0x100;
    KeyboardFocus focus;  // where the keyboard's input goes
    // Removing an id makes that window count as gone. The set is independent of parents, which
    // still answers for a removed id.
    std::set<NativeHandle> existing{0x100, 0x200, 0x300};
    std::map<NativeHandle, NativeHandle> parents{{0x100, 0x300}};
    bool captured = false;
    bool buttons_down = false;
    bool wants_keys = false;
    int focus_requests = 0;
    int capture_releases = 0;
    // Holds only the changes made through set_keyboard_focus; a test that assigns focus directly
    // leaves no entry.
    std::vector<KeyboardFocus> focus_sets;
    bool can_bind = true;
    std::shared_ptr<MemorySurfaceLog> surface_log = std::make_shared<MemorySurfaceLog>();

    NativeHandle native_handle() const override { return own; }
    // Only counts the request. Focus does not move, so a test that needs it on this window has to
    // assign it.
    void request_focus() override { ++focus_requests; }
    void set_wants_all_keys(bool wants) override { wants_keys = wants; }
    bool wants_all_keys() const override { return wants_keys; }
    bool has_capture() const override { return captured; }
    bool any_button_down() const override { return buttons_down; }
    void release_capture() override {
        // Counted even when nothing was captured.
        ++capture_releases;
        captured = false;
    }
    KeyboardFocus keyboard_focus() override { return focus; }
    void set_keyboard_focus(const KeyboardFocus& to) override {
        focus_sets.push_back(to);
        focus = to;
    }
    bool window_exists(NativeHandle window) override { return existing.count(window) > 0; }
    NativeHandle parent_of(NativeHandle window) override {
        const auto found = parents.find(window);
        // An id without an entry has parent 0, and looking it up with find does not add one.
        return found == parents.end() ? 0 : found->second;
    }
    std::unique_ptr<PresenterSurface> bind_surface() override {
        if (!can_bind) return nullptr;
        // Every surface bound from this window writes to the same log, so its counts add up over
        // rebinding.
        return std::make_unique<MemorySurface>(surface_log);
    }
};

inline void PrintTo(const KeyboardFocus& focus, std::ostream* out) {
    // Indexed by the enumerator's value, so the order must match KeyboardFocus::Kind.
    static constexpr const char* KINDS[] = {"window", "nowhere", "follows pointer"};
    *out << KINDS[static_cast<int>(focus.kind)];
    // Hex is sticky on a stream, so dec is restored for whatever is printed next.
    if (focus.kind == KeyboardFocus::Kind::Window) *out << " 0x" << std::hex << focus.window << std::dec;
}

struct GestureCall {
    enum Kind { Begin, Set, End };
    Kind kind;
    std::uint32_t param;
    // Stays 0 for Begin and End, so the defaulted comparison there comes down to kind and
    // parameter.
    float value = 0.0f;
    friend bool operator==(const GestureCall&, const GestureCall&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const GestureCall& call) {
    // The order must match GestureCall::Kind, whose unscoped values index this array directly.
    static constexpr const char* NAMES[] = {"begin", "set", "end"};
    return out << NAMES[call.kind] << "(" << call.param
               << (call.kind == GestureCall::Set ? ", " + std::to_string(call.value) : "") << ")";
}

class RecordingGui final : public GuiContext {
  public:
    std::vector<GestureCall> calls;
    void begin_set_parameter(std::uint32_t param) override { calls.push_back({GestureCall::Begin, param}); }
    void set_parameter_normalised(std::uint32_t param, float value) override {
        calls.push_back({GestureCall::Set, param, value});
    }
    void end_set_parameter(std::uint32_t param) override { calls.push_back({GestureCall::End, param}); }
    std::size_t count(GestureCall::Kind kind) const {
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.kind == kind; }));
    }
};

struct OutputLog {
    // Grows together with shown_sizes: entry i of both belongs to the same shown frame.
    std::vector<std::string> texts;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shown_sizes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizes;
};

class RecordingOutput final : public FrameOutput {
  public:
    explicit RecordingOutput(std::shared_ptr<OutputLog> log) : log_(std::move(log)) {}
    void show(std::string_view text, std::uint32_t width, std::uint32_t height) override {
        // Stores an owned string, since the view is only a borrowed look at the caller's text.
        log_->texts.emplace_back(text);
        log_->shown_sizes.emplace_back(width, height);
    }
    void resize(std::uint32_t width, std::uint32_t height) override {
        log_->resizes.emplace_back(width, height);
    }

  private:
    std::shared_ptr<OutputLog> log_;
};

struct ManualClock {
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::seconds(1000));
    MonotonicClock clock() const {
        // Captures the shared pointer by value, so the returned clock follows every advance and
        // stays valid after this object is gone. Copies of ManualClock share the same time too.
        return [now = now] { return *now; };
    }
    void advance(std::chrono::nanoseconds by) { *now += by; }
};

// An EditorWindow in a fake window, with everything it shares in reach of the test.
struct EditorBench {
    FakeWindow window;
    std::shared_ptr<EqParams> params = std::make_shared<EqParams>();
    std::shared_ptr<OutputPeak> peak = std::make_shared<OutputPeak>();
    std::shared_ptr<SampleRateCell> sample_rate = std::make_shared<SampleRateCell>();
    std::shared_ptr<AnalyserRing> ring = std::make_shared<AnalyserRing>();
    std::shared_ptr<AboutSignal> about = std::make_shared<AboutSignal>();
    std::shared_ptr<RecordingGui> gui = std::make_shared<RecordingGui>();
    std::shared_ptr<OutputLog> output = std::make_shared<OutputLog>();
    ManualClock clock;
    // Declared last and therefore destroyed first, while the window and the shared parts it was
    // built with still exist.
    std::unique_ptr<EditorWindow> editor;

    explicit EditorBench(double scale = 1.0) {
        editor = std::make_unique<EditorWindow>(
            window, EditorShares{params, peak, sample_rate, ring, about}, gui, scale,
            [log = output](ShellWindow&, std::uint32_t, std::uint32_t) {
                return std::make_unique<RecordingOutput>(log);
            },
            clock.clock());
    }

    EventResult send(const WindowEvent& event) { return editor->handle_event(window, event); }
    void tick() { editor->frame_tick(window); }
    // Pointer positions are in logical units, which equal panel units at the initial size.
    EventResult move(double x, double y, std::uint32_t modifiers = 0) {
        return send(PointerMove{x, y, modifiers});
    }
    EventResult press(std::uint32_t modifiers = 0, MouseButton button = MouseButton::Left) {
        // Capture is set before the event goes out, so the editor already sees it while handling
        // the press. The release clears it beforehand in the same way. Neither touches
        // buttons_down.
        window.captured = true;
        return send(ButtonDown{button, modifiers});
    }
    EventResult release(MouseButton button = MouseButton::Left) {
        window.captured = false;
        return send(ButtonUp{button, 0});
    }
    EventResult click(double x, double y, std::uint32_t modifiers = 0) {
        // A button event carries no position, so the pointer has to be moved first. The modifiers
        // go with the press only.
        move(x, y);
        press(modifiers);
        return release();
    }
    std::uint32_t index_of(const Param& param) const {
        return static_cast<std::uint32_t>(params->index_of(param.id()));
    }
};

}  // namespace orvella::test
