#pragma once
// Audio through a running JACK server, with the JACK library loaded at run time. The backend never starts
// a server itself.

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standalone/audio_layout.h"
#include "standalone/backends/audio_backend.h"
#include "standalone/backends/jack_library.h"
#include "standalone/command_line.h"
#include "standalone/stop_signal.h"

namespace orvella {

struct JackConnections {
    // One port name for every input, or a comma separated list connected in order; none: inputs stay free.
    std::optional<std::string> inputs;
    std::optional<std::string> midi_input;
    std::optional<std::string> midi_output;
};

class JackBackend final : public AudioBackend {
  public:
    // Opens a client named `client_name` and registers the layout's ports. Throws std::runtime_error with the
    // reason when the JACK library is missing or no server is reachable. `stop` is raised when the server
    // goes away.
    JackBackend(std::string_view client_name, const AudioLayout& layout, JackConnections connections,
                StopSignal& stop);
    ~JackBackend() override;
    JackBackend(const JackBackend&) = delete;
    JackBackend& operator=(const JackBackend&) = delete;

    std::string_view name() const override { return "JACK"; }
    double sample_rate() const override;
    std::uint32_t period_size() const override;
    void start(AudioCallback& callback) override;
    void stop() override;
    std::optional<std::string> failure() const override;

    // The full names of the registered ports, as other clients connect to them.
    std::vector<std::string> input_port_names() const;
    std::vector<std::string> output_port_names() const;

  private:
    // What JACK's threads reach the backend through; defined with the callbacks.
    class Gate;

    static int on_process(jack::NFrames frames, void* gate);
    static int on_buffer_size(jack::NFrames frames, void* gate);
    static int on_sample_rate(jack::NFrames rate, void* gate);
    static void on_shutdown(int code, const char* reason, void* gate);

    void connect_ports();
    void connect(const std::string& source, const std::string& destination);

    const jack::Library& jack_;
    // The callbacks' argument. Owned, apart from a client whose server has gone: that client is never closed
    // and keeps its gate, shut, for as long as its threads may still call.
    std::unique_ptr<Gate> gate_;
    jack::Client* client_ = nullptr;
    std::vector<jack::Port*> inputs_;
    std::vector<jack::Port*> outputs_;
    JackConnections connections_;
    StopSignal& stop_;
    // Set once activated; read by the shutdown callback, so that a server lost before we started asks
    // for no stop of the program (the start fails instead, and "auto" moves on).
    std::atomic<bool> active_{false};

    // Written by JACK's notification callbacks, taken by the process callback.
    std::atomic<std::uint32_t> sample_rate_{0};
    std::atomic<std::uint32_t> buffer_size_{0};
    std::atomic<bool> format_changed_{false};

    std::atomic<bool> server_gone_{false};
    std::array<char, 256> shutdown_reason_{};
};

// The backend as the command line asks for it: the program's client name, its connection options.
std::unique_ptr<AudioBackend> open_jack_backend(const CommandLine& options, const AudioLayout& layout,
                                                StopSignal& stop);

}  // namespace orvella
