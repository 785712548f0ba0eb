/*
 * Copies the arguments byte for byte, unconverted, and leaves the console untouched.
 */
#include "standalone/program_console.h"

namespace orvella {

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
    return {argv, argv + argc};
}

void use_utf8_console() {}

}  // namespace orvella
