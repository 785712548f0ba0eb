/*
 * Arguments, paths and output pass through byte for byte, so the two output calls have nothing to
 * do.
 */
#include "system/program_console.h"

namespace orvella {

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
    return {argv, argv + argc};
}

std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(text);
}

void use_utf8_console() {}

void use_binary_standard_output() {}

}  // namespace orvella
