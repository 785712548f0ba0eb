#pragma once
// A private X server for tests: Xvfb with a 24-bit screen on a display number it picks itself
// (-displayfd), so suites can run side by side. DISPLAY is set for this process while it runs.

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/child_process.h"

namespace orvella::test {

class XvfbServer {
  public:
    explicit XvfbServer(int width = 1920, int height = 1200) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        process_ = ChildProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                 "-nolisten", "tcp", "-noreset", "+extension", "MIT-SHM"},
                                {}, fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // The server writes its display number followed by a newline once it accepts connections.
        while (poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        display_ = ":" + number;
        const char* old = std::getenv("DISPLAY");
        if (old != nullptr) previous_display_ = old;
        had_display_ = old != nullptr;
        setenv("DISPLAY", display_.c_str(), 1);
    }
    ~XvfbServer() {
        process_.stop();
        if (had_display_)
            setenv("DISPLAY", previous_display_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", as DISPLAY wants it.
    const std::string& display() const { return display_; }
    pid_t pid() const { return process_.pid(); }

  private:
    ChildProcess process_;
    std::string display_;
    std::string previous_display_;
    bool had_display_ = false;
};

}  // namespace orvella::test
