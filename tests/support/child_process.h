#pragma once
// A child process for tests: started with fork/exec, ended with SIGTERM (then SIGKILL) on destruction.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace orvella::test {

class ChildProcess {
  public:
    ChildProcess() = default;
    // `extra_env` entries are "NAME=value" pairs added to the child's environment.
    // `keep_fd` stays open in the child (all other descriptors above 2 are closed there).
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env = {},
                 int keep_fd = -1, bool quiet = true) {
        pid_ = fork();
        if (pid_ == 0) {
            for (const auto& e : extra_env) putenv(const_cast<char*>(e.c_str()));
            if (quiet) {
                const int null_fd = open_null();
                if (null_fd >= 0) {
                    dup2(null_fd, 1);
                    dup2(null_fd, 2);
                }
            }
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keep_fd) close(fd);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), grace_(other.grace_) { other.pid_ = -1; }
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            stop();
            pid_ = other.pid_;
            grace_ = other.grace_;
            other.pid_ = -1;
        }
        return *this;
    }
    ~ChildProcess() { stop(); }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // True while the child has not exited.
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // Waits for the child to exit by itself; its exit status, or -1 when it did not exit normally.
    int wait_exit() {
        if (pid_ <= 0) return -1;
        int status = 0;
        const pid_t reaped = waitpid(pid_, &status, 0);
        pid_ = -1;
        return (reaped > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    }

    // How long stop() lets the child end by itself after SIGTERM before it is killed.
    void set_stop_grace(std::chrono::milliseconds grace) { grace_ = grace; }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (auto waited = std::chrono::milliseconds(0); waited < grace_;
             waited += std::chrono::milliseconds(20)) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    static int open_null();
    pid_t pid_ = -1;
    std::chrono::milliseconds grace_{2000};
};

}  // namespace orvella::test

#include <fcntl.h>
inline int orvella::test::ChildProcess::open_null() {
    return ::open("/dev/null", O_WRONLY);
}
