#pragma once
// The program's side of its console: its arguments as UTF-8 text whatever the system's code page, and a
// console that shows the UTF-8 text the program writes.

#include <string>
#include <vector>

namespace orvella {

// The command line, program path first. On Windows it is read again from the UTF-16 command line, since
// `argv` holds it in the ANSI code page, which cannot carry every character. [main thread]
std::vector<std::string> utf8_arguments(int argc, const char* const* argv);

// Makes the console show UTF-8 output (Windows); nothing to do where UTF-8 is the rule. [main thread]
void use_utf8_console();

}  // namespace orvella
