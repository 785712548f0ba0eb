/*
 * Runs the program's audio callback from a JACK client's process thread. The constructor opens the
 * client, registers the ports and installs the callbacks; `start` stores the audio callback,
 * activates the client and then wires the ports; `stop` deactivates it and the destructor closes
 * it. Format notifications leave a new value and a flag in atomics, which the next process call
 * turns into `stream_changed`. A lost server is recorded for `failure` to report, and raises the
 * stop signal if the backend was active.
 */
#include "standalone/backends/jack_backend.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "framework/logger.h"

namespace orvella {
namespace {

void quiet(const char*) {}

// Keeps libjack's own chatter (connection attempts, socket errors) off the console: the backend reports
// failures in its own words.
void silence_libjack() {
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
}

// The status is a set of bits and several can be set at once, so the order of the tests decides
// which reason is given. A status with none of these bits falls through to the bare number.
std::string open_failure(jack_status_t status) {
    if ((status & JackServerFailed) != 0) return "could not connect to the JACK server";
    if ((status & JackServerError) != 0) return "communication error with the JACK server";
    if ((status & JackVersionError) != 0) return "the JACK server speaks another protocol version";
    if ((status & JackShmFailure) != 0) return "could not access JACK's shared memory";
    if ((status & JackNameNotUnique) != 0) return "the client name is already taken";
    return "could not open a JACK client (status " + std::to_string(static_cast<int>(status)) + ")";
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

// Owns the null-terminated array from `jack_get_ports`, which has to go back through `jack_free`.
// The array is null when no port matches, and `size` then gives 0. Don't copy it: both copies
// would free the same array.
struct PortList {
    const char** names;
    ~PortList() { jack_free(static_cast<void*>(names)); }
    std::size_t size() const {
        std::size_t n = 0;
        while (names != nullptr && names[n] != nullptr) ++n;
        return n;
    }
};

}  // namespace

JackBackend::JackBackend(std::string_view client_name, const AudioLayout& layout, JackConnections connections,
                         StopSignal& stop)
    : connections_(std::move(connections)), stop_(stop) {
    // Comes before the open, because a failed connection attempt is when libjack prints its
    // messages.
    silence_libjack();
    jack_status_t status{};
    client_ = jack_client_open(std::string(client_name).c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) throw std::runtime_error(open_failure(status));

    // A constructor that throws gets no destructor call, so the client has to be closed here
    // before the exception leaves.
    const auto fail = [this](const std::string& why) {
        jack_client_close(client_);
        client_ = nullptr;
        throw std::runtime_error(why);
    };
    const auto register_ports = [&](std::vector<jack_port_t*>& ports, std::uint32_t count, const char* prefix,
                                    unsigned long flags) {
        // Port names count from 1: two inputs become "input_1" and "input_2".
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string port_name = std::string(prefix) + "_" + std::to_string(i + 1);
            jack_port_t* port =
                jack_port_register(client_, port_name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
            if (port == nullptr) fail("could not register the port " + port_name);
            ports.push_back(port);
        }
    };
    register_ports(inputs_, layout.inputs, "input", JackPortIsInput);
    register_ports(outputs_, layout.outputs, "output", JackPortIsOutput);

    // Starting values, read before activation; later changes arrive through the two notification
    // callbacks, which compare against them.
    sample_rate_.store(jack_get_sample_rate(client_));
    buffer_size_.store(jack_get_buffer_size(client_));
    if (jack_set_process_callback(client_, &on_process, this) != 0 ||
        jack_set_buffer_size_callback(client_, &on_buffer_size, this) != 0 ||
        jack_set_sample_rate_callback(client_, &on_sample_rate, this) != 0) {
        fail("could not install the JACK callbacks");
    }
    jack_on_info_shutdown(client_, &on_shutdown, this);
}

JackBackend::~JackBackend() {
    stop();
    if (client_ != nullptr) jack_client_close(client_);
}

double JackBackend::sample_rate() const {
    return static_cast<double>(sample_rate_.load());
}
std::uint32_t JackBackend::period_size() const {
    return buffer_size_.load();
}

void JackBackend::start(AudioCallback& callback) {
    if (active_.load()) return;
    // Set before activation, since JACK may call `on_process` as soon as the client is active and
    // that dereferences the pointer.
    callback_ = &callback;
    if (jack_activate(client_) != 0) throw std::runtime_error("could not activate the JACK client");
    active_.store(true);
    // A server lost just before that left the stop request to us (both sides use sequentially
    // consistent orderings, so at least one of them sees the other's store).
    if (server_gone_.load()) stop_.request();
    // Comes last because JACK connects ports only for an active client.
    connect_ports();
}

void JackBackend::stop() {
    if (!active_.load()) return;
    // Cleared before deactivating, so that a shutdown arriving from here on no longer asks the
    // program to stop.
    active_.store(false);
    // After the server has gone the client is dead; deactivating it would only wait on a closed socket.
    if (!server_gone_.load(std::memory_order_acquire)) jack_deactivate(client_);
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
    for (jack_port_t* port : inputs_) names.emplace_back(jack_port_name(port));
    return names;
}

std::vector<std::string> JackBackend::output_port_names() const {
    std::vector<std::string> names;
    for (jack_port_t* port : outputs_) names.emplace_back(jack_port_name(port));
    return names;
}

void JackBackend::connect(const std::string& source, const std::string& destination) {
    const int result = jack_connect(client_, source.c_str(), destination.c_str());
    // EEXIST means the two ports are already connected, which is the wanted result. Other failures
    // are only logged, so a mistyped port name doesn't prevent the start.
    if (result != 0 && result != EEXIST) log_warn("Could not connect " + source + " to " + destination);
}

// Directions are seen from the graph: a physical port that is an input takes audio in, so it is a
// playback port. With two outputs and four playback ports the first two are used; with no playback
// ports nothing is connected.
void JackBackend::connect_ports() {
    // Outputs go to the physical playback ports so that the result is heard; a mono output feeds the first
    // two.
    const PortList playback{
        jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput)};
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

int JackBackend::on_process(jack_nframes_t frames, void* self) {
    auto& backend = *static_cast<JackBackend*>(self);
    // Taking the flag with an exchange reports a change once. Its acquire side pairs with the
    // release in the notification callbacks, so the relaxed loads below see the values stored
    // before the flag.
    if (backend.format_changed_.exchange(false, std::memory_order_acq_rel)) {
        backend.callback_->stream_changed(
            static_cast<double>(backend.sample_rate_.load(std::memory_order_relaxed)),
            backend.buffer_size_.load(std::memory_order_relaxed));
    }
    // Processing happens in place in the output buffers, so the inputs are copied there first.
    std::array<float*, 2> channels{};
    // At most two channels are processed, the size of the pointer array, which lives on the stack
    // so that the audio thread allocates nothing.
    const std::size_t count = std::min(channels.size(), backend.outputs_.size());
    for (std::size_t c = 0; c < count; ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(backend.outputs_[c], frames));
        const auto* in = static_cast<const float*>(jack_port_get_buffer(backend.inputs_[c], frames));
        // `memcpy` must not be given overlapping ranges, so a shared buffer is left as it is.
        if (in != out) std::memcpy(out, in, sizeof(float) * frames);
        channels[c] = out;
    }
    backend.callback_->process(channels.data(), static_cast<std::uint32_t>(count), frames);
    return 0;
}

int JackBackend::on_buffer_size(jack_nframes_t frames, void* self) {
    auto& backend = *static_cast<JackBackend*>(self);
    // A notification that repeats the current size raises no flag: going from 256 to 512 does, a
    // second 512 doesn't.
    if (backend.buffer_size_.exchange(frames) != frames)
        backend.format_changed_.store(true, std::memory_order_release);
    return 0;
}

int JackBackend::on_sample_rate(jack_nframes_t rate, void* self) {
    auto& backend = *static_cast<JackBackend*>(self);
    if (backend.sample_rate_.exchange(rate) != rate)
        backend.format_changed_.store(true, std::memory_order_release);
    return 0;
}

void JackBackend::on_shutdown(jack_status_t, const char* reason, void* self) {
    // Runs like a signal handler: no allocation, no locks; the main thread reports it.
    auto& backend = *static_cast<JackBackend*>(self);
    if (reason != nullptr) {
        std::size_t n = 0;
        // Stops one short of the array's 256 characters to leave room for the terminator, so a
        // longer reason is cut to 255.
        while (n + 1 < backend.shutdown_reason_.size() && reason[n] != '\0') {
            backend.shutdown_reason_[n] = reason[n];
            ++n;
        }
        backend.shutdown_reason_[n] = '\0';
    }
    // Stored after the reason, which it publishes to `failure`, and before `active_` is read, the
    // mirror image of the order in `start`.
    backend.server_gone_.store(true);
    if (backend.active_.load()) backend.stop_.request();
}

}  // namespace orvella
