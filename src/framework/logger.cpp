/*
 * Builds each message as a single tagged line and writes it to standard error under a lock shared
 * by all callers.
 */
#include "framework/logger.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace orvella {

void log_message(LogLevel level, std::string_view message) {
    static std::mutex mutex;
    const char* tag = "INFO";
    switch (level) {
        case LogLevel::Info:
            tag = "INFO";
            break;
        case LogLevel::Warn:
            tag = "WARN";
            break;
        case LogLevel::Error:
            tag = "ERROR";
            break;
    }
    // The text is assembled before the lock is taken, so other threads wait only for the output.
    std::string line;
    line.reserve(message.size() + 16);
    line.append("[").append(tag).append("] ").append(message).append("\n");
    // One write per line so that lines from several threads never interleave.
    const std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace orvella
