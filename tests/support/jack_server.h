#pragma once
// A private JACK server for tests: jackd with the dummy driver, the machine's only test server while it runs.
// JACK_DEFAULT_SERVER names it for this process (and the children it starts) while it runs.
// Link the test with libjack (pkg-config jack).

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace orvella::test {

// The tests' JACK servers, one at a time on the machine, all named "orvella-test". One at a time: jackd
// servers started side by side by tests of two ctest runs disturb each other (seen: a client of a server
// that had just answered found no socket while another test's server started). One name: JACK keeps a
// registry of eight servers per machine and frees an entry only when its server stops cleanly or a server
// of the same name starts again, so a jackd that is killed, or whose last client leaves while it shuts
// down, would otherwise keep its entry for good, and once eight are kept no jackd starts on the machine.
// The turn is a lock the system lets go however the test ends; a server that a test which died left
// running is ended by the next holder.
class JackServerTurn {
  public:
    JackServerTurn() {
        const std::string lock =
            (std::filesystem::temp_directory_path() / ("orvella-jack-" + std::to_string(getuid()) + ".lock"))
                .string();
        fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) throw std::runtime_error("cannot open the JACK test server lock " + lock);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                close(fd_);
                throw std::runtime_error("no turn for a JACK test server within five minutes");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        end_left_server();
    }
    ~JackServerTurn() { close(fd_); }
    JackServerTurn(const JackServerTurn&) = delete;
    JackServerTurn& operator=(const JackServerTurn&) = delete;

    static const char* name() { return "orvella-test"; }

    // Notes the turn's server, so that a test that dies before stopping it does not leave it running.
    void hold(pid_t server) {
        const std::string text = std::to_string(server);
        if (ftruncate(fd_, 0) != 0) return;
        [[maybe_unused]] const ssize_t written = pwrite(fd_, text.data(), text.size(), 0);
    }

  private:
    // A jackd that the last holder left running (it died without stopping it) still holds the name: end
    // it as the holder would have, with SIGTERM, so that it leaves the registry.
    void end_left_server() {
        char text[32] = {};
        if (pread(fd_, text, sizeof text - 1, 0) <= 0) return;
        const pid_t left = static_cast<pid_t>(std::atol(text));
        if (left <= 0) return;
        char comm[32] = {};
        const int proc = open(("/proc/" + std::to_string(left) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
        if (proc < 0) return;
        const bool is_jackd = read(proc, comm, sizeof comm - 1) > 0 && std::string(comm) == "jackd\n";
        close(proc);
        if (!is_jackd || kill(left, SIGTERM) != 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (kill(left, 0) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    int fd_ = -1;
};

class JackServer {
  public:
    explicit JackServer(int sample_rate = 48000, int period = 256) : name_(JackServerTurn::name()) {
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        process_ =
            ChildProcess({"jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r",
                          std::to_string(sample_rate), "-p", std::to_string(period), "-C", "2", "-P", "2"},
                         {"JACK_NO_AUDIO_RESERVATION=1"});
        // jackd takes up to about two seconds to exit after SIGTERM. Killed instead, it leaves its entry
        // in JACK's server registry, which holds eight servers per machine; once full, no jackd starts.
        process_.set_stop_grace(std::chrono::seconds(20));
        turn_.hold(process_.pid());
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

    JackServerTurn turn_;  // first in, last out: held until the server has stopped
    ChildProcess process_;
    std::string name_;
    std::string previous_;
    bool had_previous_ = false;
};

}  // namespace orvella::test
