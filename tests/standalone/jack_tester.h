/*
 * The constructor connects, registers the ports and starts the audio callback; from then on JACK's
 * own thread runs process once per cycle, generating the tone and, while recording_ is set,
 * copying the inputs. The test thread steers it through two atomics: start_recording sets the flag
 * and count_ tells how much has arrived. A test connects the ports, calls start_recording, polls
 * recorded and then reads channel.
 */
#pragma once
// A JACK client for tests: plays a 1 kHz sine of amplitude 0.8 on "out" and, once asked, records what
// arrives on "in_1" and "in_2". Its server is the one JACK_DEFAULT_SERVER names.

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

#include "standalone/test_helpers.h"

namespace orvella::test {

class JackTester {
  public:
    // Samples kept per input: 65536, about 1.37 s at 48 kHz.
    static constexpr std::size_t CAPACITY = 1 << 16;

    JackTester() {
        jack_status_t status{};
        client_ = jack_client_open("tester", JackNoStartServer, &status);
        if (client_ == nullptr) throw std::runtime_error("tester client failed");
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in_[0] = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        in_[1] = jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        recorded_[0].resize(CAPACITY);
        recorded_[1].resize(CAPACITY);
        // Both buffers already have their full size here, so the callback never allocates and may
        // run as soon as the client is active.
        jack_set_process_callback(client_, &process, this);
        jack_activate(client_);
    }
    ~JackTester() { jack_client_close(client_); }

    jack_client_t* client() const { return client_; }
    // Waits until the port named `port` exists and is connected to `other`, as this client sees it.
    bool wait_connected(const char* port, const char* other) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            jack_port_t* p = jack_port_by_name(client_, port);
            if (p != nullptr && jack_port_connected_to(p, other) != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Starts (or restarts) recording from the next cycle on.
    void start_recording() {
        recording_.store(false);
        // A cycle that saw the flag still set may be copying; the pause lets it store its count
        // before the reset, which it would otherwise overwrite.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        count_.store(0);
        recording_.store(true);
    }
    std::size_t recorded() const { return count_.load(); }
    // The whole buffer, not just the recording: only the first recorded() samples are valid.
    const std::vector<float>& channel(int c) const { return recorded_[c]; }

  private:
    static int process(jack_nframes_t frames, void* self) {
        auto& t = *static_cast<JackTester*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(t.out_, frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            // phase_ runs on across cycles, so the sine has no jumps. A period is 48 samples,
            // which is 1 kHz only on a 48000 Hz server.
            const double phase = 2.0 * std::numbers::pi * 1000.0 * static_cast<double>(t.phase_++) / 48000.0;
            out[i] = 0.8f * static_cast<float>(std::sin(phase));
        }
        if (t.recording_.load()) {
            const std::size_t start = t.count_.load();
            // With 65400 samples held and 256 arriving, 136 are kept; after that n is 0 and the
            // count stays at CAPACITY.
            const std::size_t n = std::min<std::size_t>(frames, CAPACITY - start);
            for (int c = 0; c < 2; ++c) {
                const auto* in = static_cast<const float*>(jack_port_get_buffer(t.in_[c], frames));
                std::copy(in, in + n, t.recorded_[c].begin() + static_cast<std::ptrdiff_t>(start));
            }
            // Published after both channels are copied, so a reader that sees this count finds
            // that many samples in each.
            t.count_.store(start + n);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::array<jack_port_t*, 2> in_{};
    std::array<std::vector<float>, 2> recorded_;
    std::uint64_t phase_ = 0;
    std::atomic<bool> recording_{false};
    std::atomic<std::size_t> count_{0};
};

}  // namespace orvella::test
