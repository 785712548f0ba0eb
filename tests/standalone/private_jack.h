#pragma once
// A private jackd that is always allowed to shut down by itself. jackd takes up to about two seconds to
// exit after SIGTERM; ended by SIGKILL instead, it leaves its entry in JACK's server registry, which has
// room for eight servers per machine, and once that is full no jackd can start at all.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/jack_server.h"

namespace orvella::test {

class PrivateJack {
  public:
    PrivateJack(int sample_rate, int period, const std::string& tag) : server_(sample_rate, period, tag) {}
    ~PrivateJack() {
        const pid_t pid = server_.pid();
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        // Wait for the exit without reaping it: the server's own destructor does that.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    PrivateJack(const PrivateJack&) = delete;
    PrivateJack& operator=(const PrivateJack&) = delete;

  private:
    JackServer server_;
};

}  // namespace orvella::test
