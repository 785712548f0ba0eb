#pragma once
// The program's side of its console: its arguments as UTF-8 text whatever the system's code page, and a
// console that shows the UTF-8 text the program writes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

// The command line, program path first. On Windows it is read again from the UTF-16 command line, since
// `argv` holds it in the ANSI code page, which cannot carry every character. [main thread]
std::vector<std::string> utf8_arguments(int argc, const char* const* argv);

// The arguments' text as the argv of a parser that takes argc and argv; valid while `arguments` lives.
inline std::vector<const char*> argument_pointers(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    return pointers;
}

// A file's path from the UTF-8 text the program reads its arguments as, whatever the system's code page.
std::filesystem::path utf8_path(std::string_view text);

// Makes the console show UTF-8 output (Windows); nothing to do where UTF-8 is the rule. [main thread]
void use_utf8_console();

// Makes standard output carry bytes unchanged (Windows turns line feeds into CR LF otherwise). [main thread]
void use_binary_standard_output();

}  // namespace orvella
