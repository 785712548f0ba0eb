#pragma once
// Help text of the standalone program's command line, built from the option tables.

#include <string>

namespace orvella {

inline constexpr const char* SHORT_HELP_FLAG_TEXT = "Print help (see more with '--help')";
inline constexpr const char* LONG_HELP_FLAG_TEXT = "Print help (see a summary with '-h')";

// The short help (-h) lists every option with its help text, default and values; the long help (--help)
// adds each option's paragraph and the meaning of every backend value.
std::string help_text(bool long_help);

}  // namespace orvella
