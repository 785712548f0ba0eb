// The choice among backends, driven through backends of the test's own that open and then start or
// refuse to start as each case asks. A real backend that opens but cannot start is hard to come by
// on demand (the program tests provoke a JACK activation failure with a server stopped and killed at
// the right moment); these cover every path of the choice, the dummy fallback included, in order.
#include "standalone/backend_choice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvella {
namespace {

// What happened, in order, across all backends of a case.
std::vector<std::string> happened;
// Which of the test's backends start (all open).
std::map<std::string, bool, std::less<>> starts;

class ScriptedBackend final : public AudioBackend {
  public:
    explicit ScriptedBackend(std::string name) : name_(std::move(name)) {
        happened.push_back("open " + name_);
    }
    ~ScriptedBackend() override { happened.push_back("close " + name_); }
    std::string_view name() const override { return name_; }
    double sample_rate() const override { return 44100.0; }
    std::uint32_t period_size() const override { return 64; }
    void start(AudioCallback&) override {
        happened.push_back("start " + name_);
        if (!starts.at(name_)) throw std::runtime_error(name_ + " refuses to start");
    }
    void stop() override {}
    std::optional<std::string> failure() const override { return std::nullopt; }

  private:
    std::string name_;
};

template <const char* Name>
std::unique_ptr<AudioBackend> open_scripted(const CommandLine&, const AudioLayout&, StopSignal&) {
    return std::make_unique<ScriptedBackend>(Name);
}
constexpr char FIRST[] = "First";
constexpr char SECOND[] = "Second";
constexpr BackendEntry BACKENDS[] = {{"first", FIRST, open_scripted<FIRST>},
                                     {"second", SECOND, open_scripted<SECOND>}};

class FormatRecorder final : public AudioCallback {
  public:
    void stream_changed(double sample_rate, std::uint32_t) override {
        happened.push_back("format " + std::to_string(static_cast<int>(sample_rate)));
    }
    void process(float* const*, std::uint32_t, std::uint32_t) override { blocks.fetch_add(1); }
    std::atomic<int> blocks{0};
};

TEST(BackendChoice, ABackendCountsOnlyOnceItHasStarted) {
    struct Case {
        const char* what;
        const char* backend;
        bool first_starts, second_starts;
        const char* started;  // name of the backend returned, or null
        std::vector<std::string> happened;
        std::string log;
    };
    const Case cases[] = {
        {"auto passes over a backend that opens but does not start",
         "auto",
         false,
         true,
         "Second",
         {"open First", "format 44100", "start First", "close First", "open Second", "format 44100",
          "start Second"},
         "[INFO] The First backend is not available: First refuses to start\n"
         "[INFO] Using the Second backend\n"},
        {"auto takes the first that starts",
         "auto",
         true,
         true,
         "First",
         {"open First", "format 44100", "start First"},
         "[INFO] Using the First backend\n"},
        {"a chosen backend that does not start ends the choice",
         "first",
         false,
         true,
         nullptr,
         {"open First", "format 44100", "start First", "close First"},
         "[ERROR] Could not initialize the First backend: First refuses to start\n"},
        {"auto falls back to the dummy when none starts",
         "auto",
         false,
         false,
         "dummy",
         {"open First", "format 44100", "start First", "close First", "open Second", "format 44100",
          "start Second", "close Second", "format 48000"},
         "[INFO] The First backend is not available: First refuses to start\n"
         "[ERROR] Could not initialize either the First or the Second backends, falling back to the dummy "
         "audio backend: Second refuses to start\n"
         "[ERROR] Falling back to the dummy audio backend, audio and MIDI will not work\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        happened.clear();
        starts = {{"First", c.first_starts}, {"Second", c.second_starts}};
        CommandLine options;
        options.backend = c.backend;
        StopSignal stop;
        FormatRecorder callback;
        testing::internal::CaptureStderr();
        std::unique_ptr<AudioBackend> backend =
            start_backend(options, STEREO_LAYOUT, stop, callback, BACKENDS);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(backend ? std::string(backend->name()) : "none", c.started ? c.started : "none");
        EXPECT_EQ(happened, c.happened);
        EXPECT_EQ(log, c.log);
        if (backend && backend->name() == "dummy") {
            // It runs: the callback hears from its thread.
            while (callback.blocks.load() == 0) std::this_thread::yield();
            backend->stop();
        }
        EXPECT_FALSE(stop.requested());
    }
}

}  // namespace
}  // namespace orvella
