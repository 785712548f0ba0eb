#include "standalone/backends/jack_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "framework/logger.h"

namespace orvella {
namespace {

void quiet(const char*) {}

// Keeps libjack's own chatter (connection attempts, socket errors) off the console: the backend reports
// failures in its own words.
const jack::Library& silent_library() {
    const jack::Library& api = jack::library();
    api.set_error_function(&quiet);
    api.set_info_function(&quiet);
    return api;
}

std::string open_failure(int status) {
    if ((status & jack::STATUS_SERVER_FAILED) != 0) return "could not connect to the JACK server";
    if ((status & jack::STATUS_SERVER_ERROR) != 0) return "communication error with the JACK server";
    if ((status & jack::STATUS_VERSION_ERROR) != 0) return "the JACK server speaks another protocol version";
    if ((status & jack::STATUS_SHM_FAILURE) != 0) return "could not access JACK's shared memory";
    if ((status & jack::STATUS_NAME_NOT_UNIQUE) != 0) return "the client name is already taken";
    return "could not open a JACK client (status " + std::to_string(status) + ")";
}

// "a,b" gives "a" and "b": the last pass finds no comma, and `substr` clips the huge length to the
// end of the string. Empty pieces are kept, so "a,,b" gives three names and positions still match
// the inputs.
std::vector<std::string> split_commas(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        names.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

struct PortList {
    const jack::Library& jack;
    const char** names;
    ~PortList() { jack.free(static_cast<void*>(names)); }
    std::size_t size() const {
        std::size_t n = 0;
        while (names != nullptr && names[n] != nullptr) ++n;
        return n;
    }
};

}  // namespace

// JACK calls the backend from threads of its own: the process thread and the notification thread. They reach
// it only through this gate, which the backend shuts to the audio callback when it stops and to itself when
// it goes. Shutting waits until no call is inside, so nothing shut out is touched once it returns. A call
// costs two atomic operations and never waits, which the audio thread can afford.
class JackBackend::Gate {
  public:
    explicit Gate(JackBackend& backend) : backend_(&backend) {}

    // One call from a JACK thread, and what it may use: null once shut.
    class Visit {
      public:
        explicit Visit(void* gate) : gate_(*static_cast<Gate*>(gate)) {
            // Sequentially consistent, like the stores in `shut`: either the call sees the null, or the
            // shutting sees the call inside and waits for it.
            gate_.inside_.fetch_add(1);
            backend = gate_.backend_.load();
            audio = gate_.audio_.load();
        }
        ~Visit() { gate_.inside_.fetch_sub(1); }
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;

        JackBackend* backend;
        AudioCallback* audio;

      private:
        Gate& gate_;
    };

    void open_audio(AudioCallback& audio) { audio_.store(&audio); }
    void shut_audio() {
        audio_.store(nullptr);
        wait_until_empty();
    }
    void shut() {
        backend_.store(nullptr);
        shut_audio();
    }

  private:
    void wait_until_empty() const {
        while (inside_.load() != 0) std::this_thread::yield();
    }

    std::atomic<JackBackend*> backend_;
    std::atomic<AudioCallback*> audio_{nullptr};
    std::atomic<int> inside_{0};
};

JackBackend::JackBackend(std::string_view client_name, const AudioLayout& layout, JackConnections connections,
                         StopSignal& stop)
    : jack_(silent_library()),
      gate_(std::make_unique<Gate>(*this)),
      connections_(std::move(connections)),
      stop_(stop) {
    int status = 0;
    client_ = jack_.client_open(std::string(client_name).c_str(), jack::NO_START_SERVER, &status);
    if (client_ == nullptr) throw std::runtime_error(open_failure(status));

    const auto fail = [this](const std::string& why) {
        jack_.client_close(client_);
        client_ = nullptr;
        throw std::runtime_error(why);
    };
    const auto register_ports = [&](std::vector<jack::Port*>& ports, std::uint32_t count, const char* prefix,
                                    unsigned long flags) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string port_name = std::string(prefix) + "_" + std::to_string(i + 1);
            jack::Port* port =
                jack_.port_register(client_, port_name.c_str(), jack::DEFAULT_AUDIO_TYPE, flags, 0);
            if (port == nullptr) fail("could not register the port " + port_name);
            ports.push_back(port);
        }
    };
    register_ports(inputs_, layout.inputs, "input", jack::PORT_IS_INPUT);
    register_ports(outputs_, layout.outputs, "output", jack::PORT_IS_OUTPUT);

    sample_rate_.store(jack_.get_sample_rate(client_));
    buffer_size_.store(jack_.get_buffer_size(client_));
    if (jack_.set_process_callback(client_, &on_process, gate_.get()) != 0 ||
        jack_.set_buffer_size_callback(client_, &on_buffer_size, gate_.get()) != 0 ||
        jack_.set_sample_rate_callback(client_, &on_sample_rate, gate_.get()) != 0) {
        fail("could not install the JACK callbacks");
    }
    jack_.on_info_shutdown(client_, &on_shutdown, gate_.get());
}

JackBackend::~JackBackend() {
    stop();
    gate_->shut();
    if (server_gone_.load()) {
        // A client whose server has gone is never closed: jack_client_close cancels the client's threads
        // wherever they are, and while the server shuts down its notification thread is still at work on
        // the server's last messages. Cancelled inside one of the library's locks, it leaves the close
        // waiting on that lock for ever; cancelled inside a callback, it ends the program through
        // std::terminate. The dead client, its threads and the shut gate they hold stay until the process
        // ends.
        static_cast<void>(gate_.release());
        return;
    }
    jack_.client_close(client_);
}

double JackBackend::sample_rate() const {
    return static_cast<double>(sample_rate_.load());
}
std::uint32_t JackBackend::period_size() const {
    return buffer_size_.load();
}

void JackBackend::start(AudioCallback& callback) {
    if (active_.load()) return;
    gate_->open_audio(callback);
    if (jack_.activate(client_) != 0) throw std::runtime_error("could not activate the JACK client");
    active_.store(true);
    // A server lost just before that left the stop request to us (both sides use sequentially
    // consistent orderings, so at least one of them sees the other's store).
    if (server_gone_.load()) stop_.request();
    connect_ports();
}

void JackBackend::stop() {
    if (!active_.load()) return;
    active_.store(false);
    // After the server has gone the client is dead; deactivating it would only wait on a closed socket,
    // and its process thread may still be in a cycle: the gate keeps it out of the callback from here on.
    if (!server_gone_.load(std::memory_order_acquire)) jack_.deactivate(client_);
    gate_->shut_audio();
}

std::optional<std::string> JackBackend::failure() const {
    // The acquire pairs with the store in `on_shutdown`, which follows the writing of the reason,
    // so the text is complete once the flag is seen.
    if (!server_gone_.load(std::memory_order_acquire)) return std::nullopt;
    std::string message = "The JACK server has shut down";
    if (shutdown_reason_[0] != '\0') message.append(": ").append(shutdown_reason_.data());
    return message;
}

std::vector<std::string> JackBackend::input_port_names() const {
    std::vector<std::string> names;
    for (const jack::Port* port : inputs_) names.emplace_back(jack_.port_name(port));
    return names;
}

std::vector<std::string> JackBackend::output_port_names() const {
    std::vector<std::string> names;
    for (const jack::Port* port : outputs_) names.emplace_back(jack_.port_name(port));
    return names;
}

void JackBackend::connect(const std::string& source, const std::string& destination) {
    const int result = jack_.connect(client_, source.c_str(), destination.c_str());
    if (result != 0 && result != EEXIST) log_warn("Could not connect " + source + " to " + destination);
}

void JackBackend::connect_ports() {
    // Outputs go to the physical playback ports so that the result is heard; a mono output feeds the first
    // two.
    const PortList playback{jack_, jack_.get_ports(client_, nullptr, jack::DEFAULT_AUDIO_TYPE,
                                                   jack::PORT_IS_PHYSICAL | jack::PORT_IS_INPUT)};
    const std::vector<std::string> outputs = output_port_names();
    if (outputs.size() == 1) {
        for (std::size_t i = 0; i < std::min<std::size_t>(2, playback.size()); ++i)
            connect(outputs[0], playback.names[i]);
    } else {
        for (std::size_t i = 0; i < std::min(outputs.size(), playback.size()); ++i)
            connect(outputs[i], playback.names[i]);
    }

    if (connections_.inputs) {
        const std::vector<std::string> sources = split_commas(*connections_.inputs);
        const std::vector<std::string> inputs = input_port_names();
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // One name feeds every input; a list feeds them in order, and inputs beyond it stay free.
            if (sources.size() == 1)
                connect(sources[0], inputs[i]);
            else if (i < sources.size())
                connect(sources[i], inputs[i]);
        }
    }
    if (connections_.midi_input)
        log_warn("The plugin has no MIDI input; --connect-jack-midi-input is ignored");
    if (connections_.midi_output)
        log_warn("The plugin has no MIDI output; --connect-jack-midi-output is ignored");
}

int JackBackend::on_process(jack::NFrames frames, void* gate) {
    const Gate::Visit visit(gate);
    if (visit.backend == nullptr || visit.audio == nullptr) return 0;
    JackBackend& backend = *visit.backend;
    if (backend.format_changed_.exchange(false, std::memory_order_acq_rel)) {
        visit.audio->stream_changed(static_cast<double>(backend.sample_rate_.load(std::memory_order_relaxed)),
                                    backend.buffer_size_.load(std::memory_order_relaxed));
    }
    // Processing happens in place in the output buffers, so the inputs are copied there first.
    std::array<float*, 2> channels{};
    const std::size_t count = std::min(channels.size(), backend.outputs_.size());
    for (std::size_t c = 0; c < count; ++c) {
        auto* out = static_cast<float*>(backend.jack_.port_get_buffer(backend.outputs_[c], frames));
        const auto* in = static_cast<const float*>(backend.jack_.port_get_buffer(backend.inputs_[c], frames));
        if (in != out) std::memcpy(out, in, sizeof(float) * frames);
        channels[c] = out;
    }
    visit.audio->process(channels.data(), static_cast<std::uint32_t>(count), frames);
    return 0;
}

int JackBackend::on_buffer_size(jack::NFrames frames, void* gate) {
    const Gate::Visit visit(gate);
    if (visit.backend == nullptr) return 0;
    JackBackend& backend = *visit.backend;
    if (backend.buffer_size_.exchange(frames) != frames)
        backend.format_changed_.store(true, std::memory_order_release);
    return 0;
}

int JackBackend::on_sample_rate(jack::NFrames rate, void* gate) {
    const Gate::Visit visit(gate);
    if (visit.backend == nullptr) return 0;
    JackBackend& backend = *visit.backend;
    if (backend.sample_rate_.exchange(rate) != rate)
        backend.format_changed_.store(true, std::memory_order_release);
    return 0;
}

void JackBackend::on_shutdown(int, const char* reason, void* gate) {
    // Runs like a signal handler: no allocation, no locks; the main thread reports it.
    const Gate::Visit visit(gate);
    if (visit.backend == nullptr) return;
    JackBackend& backend = *visit.backend;
    if (reason != nullptr) {
        std::size_t n = 0;
        while (n + 1 < backend.shutdown_reason_.size() && reason[n] != '\0') {
            backend.shutdown_reason_[n] = reason[n];
            ++n;
        }
        backend.shutdown_reason_[n] = '\0';
    }
    backend.server_gone_.store(true);
    if (backend.active_.load()) backend.stop_.request();
}

std::unique_ptr<AudioBackend> open_jack_backend(const CommandLine& options, const AudioLayout& layout,
                                                StopSignal& stop) {
    JackConnections connections{options.connect_jack_inputs, options.connect_jack_midi_input,
                                options.connect_jack_midi_output};
    return std::make_unique<JackBackend>(PROGRAM_NAME, layout, std::move(connections), stop);
}

}  // namespace orvella
