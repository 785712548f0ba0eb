// Writes what the Linux build's tools are to make for the Windows plug-in to be held against: each
// process case's input as a 32-bit float WAV, and commands.tsv, one tool command a line (the tool's
// name, then its arguments, separated by tabs), run by run_linux_tools.cmake in the same folder.
//
//   linux_reference_requests FOLDER

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "windows/linux_reference.h"

namespace {

using namespace orvella::test;

std::string number(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: linux_reference_requests FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    std::vector<std::vector<std::string>> commands;
    for (const ProcessCase& c : PROCESS_CASES) {
        if (!write_wav((folder / c.input_file()).string(), reference_input(c), c.channels, c.rate)) {
            std::fprintf(stderr, "cannot write %s\n", c.input_file().c_str());
            return 1;
        }
        std::vector<std::string> command{"orvella-process"};
        for (const TextChange& s : c.settings)
            command.insert(command.end(), {"--set", std::string(s.id) + "=" + s.text});
        for (const TextChange& change : c.changes)
            command.insert(command.end(),
                           {"--change", std::to_string(change.frame) + ":" + change.id + "=" + change.text});
        command.insert(command.end(), {"--block", std::to_string(c.block), c.input_file(), c.output_file()});
        commands.push_back(std::move(command));
    }
    for (const PictureCase& p : PICTURE_CASES) {
        std::vector<std::string> command{"orvella-render", "--png", p.file(), "--scale", number(p.scale)};
        for (const TextChange& s : p.settings)
            command.insert(command.end(), {"--set", std::string(s.id) + "=" + s.text});
        commands.push_back(std::move(command));
    }
    std::ofstream list(folder / "commands.tsv", std::ios::binary);
    for (const auto& command : commands) {
        for (std::size_t i = 0; i < command.size(); ++i) list << (i == 0 ? "" : "\t") << command[i];
        list << '\n';
    }
    return list.good() ? 0 : 1;
}
