#pragma once
// Runs the orvella program as a user would: its own process, standard output and error captured in files,
// extra environment entries, and a bounded wait for its exit status.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orvella::test {

class ProgramRun {
  public:
    // `env` entries are "NAME=value"; a value-less "NAME" removes the variable. `program` is the suite's
    // ORVELLA_PROGRAM unless given.
    ProgramRun(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
               const std::string& program = ORVELLA_PROGRAM) {
        static int counter = 0;
        const auto base = std::filesystem::temp_directory_path() /
                          ("orvella-run-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        out_path_ = base.string() + ".out";
        err_path_ = base.string() + ".err";
        // Whatever this process has buffered would otherwise go out a second time from the child.
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            for (const std::string& e : env) {
                if (e.find('=') == std::string::npos)
                    unsetenv(e.c_str());
                else
                    putenv(const_cast<char*>(e.c_str()));
            }
            if (!std::freopen(out_path_.c_str(), "w", stdout) ||
                !std::freopen(err_path_.c_str(), "w", stderr))
                _exit(126);
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~ProgramRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(out_path_);
        std::filesystem::remove(err_path_);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) const { kill(pid_, number); }

    // The exit status, -1 when it ended by a signal, or -2 when it was still running after `limit`.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        if (pid_ <= 0) return status_;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return status_;
            }
            if (std::chrono::steady_clock::now() > deadline) return -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    bool running() { return wait_exit(std::chrono::milliseconds(0)) == -2; }

    std::string out() const { return read(out_path_); }
    std::string err() const { return read(err_path_); }
    // Waits until standard error contains `text`; false after `limit` or once the program has ended without
    // it.
    bool wait_for_err(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (err().find(text) != std::string::npos) return true;
            if (!running()) return err().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

  private:
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    pid_t pid_ = -1;
    int status_ = -2;
    std::string out_path_;
    std::string err_path_;
};

}  // namespace orvella::test
