#pragma once
// How both tools begin and end: the command line read as UTF-8 on every system, and any error, from the
// parser or from the work, told as one line "TOOL: message" on standard error with exit status 2.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "system/program_console.h"

namespace orvella {

inline constexpr int TOOL_EXIT_BAD_INPUT = 2;

// CLI11's and the system's messages are one line already; make sure of it.
inline std::string one_line(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Parses the command line into `app`'s options, then runs `work`; help requests are answered by the parser.
template <class Work>
int run_tool(std::string_view tool, CLI::App& app, int argc, char** argv, Work&& work) {
    use_utf8_console();
    const std::vector<std::string> arguments = utf8_arguments(argc, argv);
    try {
        const std::vector<const char*> pointers = argument_pointers(arguments);
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << tool << ": " << one_line(e.what()) << '\n';
        return TOOL_EXIT_BAD_INPUT;
    }
    try {
        work();
    } catch (const std::exception& e) {
        std::cerr << tool << ": " << one_line(e.what()) << '\n';
        return TOOL_EXIT_BAD_INPUT;
    }
    return 0;
}

}  // namespace orvella
