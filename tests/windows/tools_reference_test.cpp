// The Windows build's orvella-process.exe and orvella-render.exe against the Linux build's: every command
// linux_reference_requests wrote is run again with this build's tool, its output named "-windows." where
// the Linux tool's is "-linux.", and the two must sound alike within the maths runtimes' rounding and
// look alike within 2 levels per channel.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "windows/linux_reference.h"
#include "windows/wic_png.h"

namespace orvella::test {
namespace {

const std::string FOLDER = ORVELLA_LINUX_REFERENCE;

// One line of commands.tsv: the tool's name without ".exe", then its arguments, still with the
// Linux output name.
struct ToolCommand {
    std::string tool;
    std::vector<std::string> arguments;
};

// A file that cannot be opened gives an empty list, which the test's size check then reports.
std::vector<ToolCommand> commands() {
    std::vector<ToolCommand> list;
    std::ifstream file(FOLDER + "/commands.tsv");
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        ToolCommand command;
        std::getline(fields, command.tool, '\t');
        // Only tabs separate fields, so an argument may contain spaces.
        for (std::string field; std::getline(fields, field, '\t');) command.arguments.push_back(field);
        list.push_back(command);
    }
    return list;
}

// Replaces the 7 characters of "-linux.", so "a-linux.wav" becomes "a-windows.wav". Options,
// settings and input names without that part pass through unchanged, which lets run_windows_tool
// apply this to every argument.
std::string windows_named(std::string name) {
    const auto at = name.find("-linux.");
    if (at != std::string::npos) name.replace(at, 7, "-windows.");
    return name;
}

// Runs this build's tool in the reference folder; its exit status, or -1 when it could not start.
int run_windows_tool(const ToolCommand& command) {
    // The program's path is quoted so that a space in the tools' folder does not split it.
    // Widening character by character holds for ASCII only.
    std::wstring line = L"\"" + std::wstring(ORVELLA_WINDOWS_TOOLS L"/") +
                        std::wstring(command.tool.begin(), command.tool.end()) + L".exe\"";
    for (const std::string& argument : command.arguments) {
        const std::string named = windows_named(argument);
        // Quotes keep an argument with spaces whole; the argument must not contain a quote itself.
        line += L" \"" + std::wstring(named.begin(), named.end()) + L"\"";
    }
    const std::wstring folder(FOLDER.begin(), FOLDER.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, so it gets the string's own buffer. With no
    // application name given, the first quoted token names the program. The working folder makes
    // the bare file names in the arguments resolve beside the Linux files.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process))
        return -1;
    // Asked before the process ends, GetExitCodeProcess would report STILL_ACTIVE instead of the
    // exit status.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

TEST(WindowsTools, SoundAndPicturesEqualTheLinuxTools) {
    const std::vector<ToolCommand> list = commands();
    // There is one command for each case, so a missing or outdated list stops the test before any
    // tool runs.
    ASSERT_EQ(list.size(), PROCESS_CASES.size() + PICTURE_CASES.size());
    // All tools run first, because the loops below read the files they write.
    for (const ToolCommand& command : list) ASSERT_EQ(run_windows_tool(command), 0) << command.tool;

    for (const ProcessCase& c : PROCESS_CASES) {
        const WavFile linux_file = read_wav(FOLDER + "/" + c.output_file());
        const WavFile windows_file = read_wav(FOLDER + "/" + windows_named(c.output_file()));
        const std::vector<float>& linux_output = linux_file.samples;
        const std::vector<float>& windows_output = windows_file.samples;
        // Fatal, because the loop below indexes both outputs with one counter.
        ASSERT_EQ(windows_output.size(), linux_output.size()) << c.name;
        EXPECT_EQ(windows_file.channels, linux_file.channels) << c.name;
        EXPECT_EQ(windows_file.rate, linux_file.rate) << c.name;
        float largest = 0.0f;
        for (std::size_t i = 0; i < windows_output.size(); ++i)
            largest = std::max(largest, std::abs(windows_output[i] - linux_output[i]));
        EXPECT_LE(largest, SOUND_TOLERANCE) << c.name;
    }
    for (const PictureCase& p : PICTURE_CASES) {
        int width = 0, height = 0, linux_width = 0, linux_height = 0;
        const auto linux_picture = read_png_words(FOLDER + "/" + p.file(), linux_width, linux_height);
        const auto picture = read_png_words(FOLDER + "/" + windows_named(p.file()), width, height);
        // An empty picture means that decoding failed. Checked first, since two failed reads would
        // agree on a size of 0 by 0.
        ASSERT_FALSE(linux_picture.empty()) << p.name;
        ASSERT_EQ(width, linux_width) << p.name;
        ASSERT_EQ(height, linux_height) << p.name;
        EXPECT_LE(largest_channel_difference(picture, linux_picture), 2)
            << p.name << ": differs at " << where_pictures_differ(picture, linux_picture, width, 2);
    }
}

}  // namespace
}  // namespace orvella::test
