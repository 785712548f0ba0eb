#pragma once
// A small CLAP host for tests: loads the built module (module_loader.h) through its exported clap_entry,
// offers the host extensions the plug-in asks for (thread-check, params, timer-support,
// posix-fd-support, gui and a few more), records what the plug-in asks of it, and provides event
// lists, streams and audio buffers to drive an instance.

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clap/clap_abi_additions.h"
#include "clap/module_loader.h"

namespace orvella::test {

// The module under test, loaded once per test program and initialised through its entry.
class ClapModule {
  public:
    explicit ClapModule(const std::string& path);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap_plugin_entry_t& entry() const { return *entry_; }
    const clap_plugin_factory_t& factory() const;
    const LoadedModule& loaded() const { return *module_; }

  private:
    std::unique_ptr<LoadedModule> module_;
    const clap_plugin_entry_t* entry_ = nullptr;
};

// The built orvella.clap, loaded on first use.
ClapModule& plugin_module();
std::string plugin_module_path();
std::string plugin_id();

class TestHost {
  public:
    // What the host offers; change before creating a plug-in.
    bool offer_timer_support = true;
    bool offer_posix_fd_support = true;
    bool offer_thread_check = true;

    TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const clap_host_t* clap() const { return &host_; }

    // thread-check answers: the main thread is the one that built the host; the audio thread is
    // the main thread too until set otherwise.
    std::thread::id main_thread = std::this_thread::get_id();
    std::thread::id audio_thread = std::this_thread::get_id();

    // Calls the plug-in made.
    int flush_requests = 0;
    int callback_requests = 0;
    int restart_requests = 0;
    int process_requests = 0;
    int calls_before_init = 0;                // any host call made while no plug-in was created
    std::map<clap_id, std::uint32_t> timers;  // id -> period (ms)
    std::map<int, clap_posix_fd_flags_t> fds;
    clap_id next_timer_id = 7;

    // Set while a factory's create_plugin runs: any host call then counts in calls_before_init.
    bool creating = false;

  private:
    static TestHost& self(const clap_host_t* host) { return *static_cast<TestHost*>(host->host_data); }
    static const void* get_extension(const clap_host_t* host, const char* id);
    void note_call() {
        if (creating) ++calls_before_init;
    }

    clap_host_t host_{};
    clap_host_thread_check_t thread_check_{};
    clap_host_params_t params_{};
    clap_host_timer_support_t timer_support_{};
    clap_host_posix_fd_support_t fd_support_{};
    clap_host_gui_t gui_{};
    clap_host_state_t state_{};
    clap_host_audio_ports_t audio_ports_{};
    clap_host_audio_ports_config_t audio_ports_config_{};
    clap_host_remote_controls_t remote_controls_{};
    clap_host_tail_t tail_{};
};

// One created and initialised instance, destroyed with the object.
class PluginHandle {
  public:
    explicit PluginHandle(TestHost& host, ClapModule& module = plugin_module());
    ~PluginHandle();
    PluginHandle(const PluginHandle&) = delete;
    PluginHandle& operator=(const PluginHandle&) = delete;

    const clap_plugin_t* get() const { return plugin_; }
    const clap_plugin_t* operator->() const { return plugin_; }

    template <typename T>
    const T* ext(const char* id) const {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }
    const clap_plugin_params_t& params() const;
    const clap_plugin_state_t& state() const;

    // Lifecycle shortcuts; each asserts the plug-in's answer.
    void activate(double sample_rate = 48000.0, std::uint32_t max_frames = 4096);
    void start();
    void stop();
    void deactivate();

    // Host view of parameters.
    clap_id param_id(const std::string& name) const;  // by display name
    double value(clap_id id) const;
    std::string text(clap_id id, double value) const;

  private:
    const clap_plugin_t* plugin_ = nullptr;
    bool active_ = false;
    bool processing_ = false;
};

// The numeric ID hosts see for a string ID (FNV-1a, computed here independently of the plug-in).
clap_id fnv_id(const std::string& id);

// ---- events ---------------------------------------------------------------------------------------

clap_event_param_value_t value_event(clap_id id, double value, std::uint32_t time = 0);
clap_event_param_mod_t mod_event(clap_id id, double amount, std::uint32_t time = 0);
clap_event_transport_t transport_event(std::uint32_t time);

class InputEvents {
  public:
    InputEvents();
    template <typename Event>
    void add(const Event& event) {
        const auto* bytes = reinterpret_cast<const std::byte*>(&event);
        events_.emplace_back(bytes, bytes + sizeof event);
    }
    const clap_input_events_t* get() const { return &list_; }

  private:
    std::vector<std::vector<std::byte>> events_;
    clap_input_events_t list_{};
};

struct OutputEvent {
    std::uint16_t type = 0;
    std::uint32_t time = 0;
    clap_id param_id = CLAP_INVALID_ID;
    double value = 0.0;
};

class OutputEvents {
  public:
    OutputEvents();
    const clap_output_events_t* get() const { return &list_; }
    std::vector<OutputEvent> events;

  private:
    clap_output_events_t list_{};
};

// ---- streams ---------------------------------------------------------------------------------------

// Collects written bytes, taking at most `chunk` bytes per call.
class MemoryOStream {
  public:
    explicit MemoryOStream(std::size_t chunk = SIZE_MAX);
    const clap_ostream_t* get() const { return &stream_; }
    std::string bytes;
    int fail_after_calls = -1;  // >= 0: that call and later ones return -1

  private:
    std::size_t chunk_;
    int calls_ = 0;
    clap_ostream_t stream_{};
};

// Gives `bytes`, at most `chunk` per call; optionally fails (-1) once `fail_at` bytes were given.
class MemoryIStream {
  public:
    explicit MemoryIStream(std::string data, std::size_t chunk = SIZE_MAX, std::int64_t fail_at = -1);
    const clap_istream_t* get() const { return &stream_; }
    std::size_t read_calls = 0;

  private:
    std::string data_;
    std::size_t chunk_;
    std::int64_t fail_at_;
    std::size_t position_ = 0;
    clap_istream_t stream_{};
};

// ---- audio ------------------------------------------------------------------------------------------

// Separate input and output buffers of `channels` x `frames` for one process call.
class AudioBlock {
  public:
    AudioBlock(std::uint32_t channels, std::uint32_t frames);
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    // Fills the process record; `in_events` and `out_events` may be null (empty lists are given).
    clap_process_t process(const clap_input_events_t* in_events = nullptr,
                           const clap_output_events_t* out_events = nullptr,
                           std::uint32_t frames = UINT32_MAX);

  private:
    std::vector<float*> in_ptrs_;
    std::vector<float*> out_ptrs_;
    clap_audio_buffer_t in_buffer_{};
    clap_audio_buffer_t out_buffer_{};
    InputEvents empty_in_;
    OutputEvents sink_;
};

}  // namespace orvella::test
