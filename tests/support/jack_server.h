#pragma once
// A private JACK server for tests: jackd with the dummy driver under a unique server name.
// JACK_DEFAULT_SERVER names it for this process (and the children it starts) while it runs.
// Link the test with libjack (pkg-config jack).

#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace orvella::test {

class JackServer {
  public:
    explicit JackServer(int sample_rate = 48000, int period = 256, const std::string& tag = "test") {
        name_ = "orvella-" + tag + "-" + std::to_string(getpid());
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        process_ =
            ChildProcess({"jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r",
                          std::to_string(sample_rate), "-p", std::to_string(period), "-C", "2", "-P", "2"},
                         {"JACK_NO_AUDIO_RESERVATION=1"});
        // jackd takes up to about two seconds to exit after SIGTERM. Killed instead, it leaves its entry
        // in JACK's server registry, which holds eight servers per machine; once full, no jackd starts.
        process_.set_stop_grace(std::chrono::seconds(20));
        const char* old = std::getenv("JACK_DEFAULT_SERVER");
        had_previous_ = old != nullptr;
        if (had_previous_) previous_ = old;
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        if (!wait_ready()) throw std::runtime_error("jackd did not start");
    }
    ~JackServer() {
        process_.stop();
        if (had_previous_)
            setenv("JACK_DEFAULT_SERVER", previous_.c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& name() const { return name_; }
    pid_t pid() const { return process_.pid(); }

  private:
    bool wait_ready() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!process_.running()) return false;
            jack_status_t status{};
            jack_client_t* client = jack_client_open(
                "orvella-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                name_.c_str());
            if (client != nullptr) {
                jack_client_close(client);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    ChildProcess process_;
    std::string name_;
    std::string previous_;
    bool had_previous_ = false;
};

}  // namespace orvella::test
