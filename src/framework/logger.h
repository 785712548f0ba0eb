#pragma once
// The hosts' logger: one line per message on standard error, tagged with its level.
// Not for the audio thread.

#include <string_view>

namespace orvella {

enum class LogLevel { Info, Warn, Error };

void log_message(LogLevel level, std::string_view message);
inline void log_info(std::string_view message) {
    log_message(LogLevel::Info, message);
}
inline void log_warn(std::string_view message) {
    log_message(LogLevel::Warn, message);
}
inline void log_error(std::string_view message) {
    log_message(LogLevel::Error, message);
}

}  // namespace orvella
