// orvella-render run as a program: the document it prints and how it refuses bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "panel/about_overlay.h"
#include "panel/document_support.h"
#include "panel/panel_scene.h"

namespace orvella {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    // Exit code of the run, or -1 when it did not exit normally.
    int status;
    std::string out;
    std::string err;
};

// Binary mode keeps the exact bytes for the comparisons. A file that cannot be opened reads as an
// empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RenderTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together give tests running in parallel processes separate
        // directories, so no TearDown removes another test's files.
        dir_ = fs::temp_directory_path() / ("orvella-render-test-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name, const std::string& content) const {
        const fs::path path = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the content is written
        // out before the tool is given the path.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Arguments are passed through the shell in single quotes; none of ours contains one.
    ToolRun run(const std::vector<std::string>& args) const {
        std::string command = "'" ORVELLA_RENDER_TOOL "'";
        for (const auto& a : args) command += " '" + a + "'";
        // Each run overwrites the same two files, which is why their content is copied into the
        // result below.
        command += " >'" + (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
        const int raw = std::system(command.c_str());
        // The raw value is a wait status, not the exit code. The -1 matches neither status the
        // tests expect, 0 or 2.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir_ / "stdout"),
                read_file(dir_ / "stderr")};
    }

    fs::path dir_;
};

TEST_F(RenderTool, PrintsTheDefaultPanel) {
    const ToolRun r = run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, test::panel(EqParams{}));  // byte for byte, no newline added
}

TEST_F(RenderTool, BuildsTheDocumentFromItsInputs) {
    // Levels that their text gives back exactly, a not-a-number and an infinity among them.
    SpectrumBands bands{};
    std::string listing;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        // Steps of 0.75 from -95 are exact both in a float and in the six decimals of to_string:
        // index 94 gives -24.500000.
        bands[i] = -95.0f + 0.75f * static_cast<float>(i);
        listing += std::to_string(bands[i]) + (i % 7 == 6 ? "\n" : " \t");
    }
    bands[95] = std::numeric_limits<float>::quiet_NaN();
    bands[94] = std::numeric_limits<float>::infinity();
    // Cuts the listing where the text of level 94, -24.500000, begins, which drops levels 94 and
    // 95, then writes inf and nan in their place, in array order.
    listing = listing.substr(0, listing.rfind(std::to_string(-95.0f + 0.75f * 94.0f))) + "inf nan\n";
    const fs::path bands_file = file("bands.txt", listing);

    EqParams params;
    // Typed entry, as the tool's --set applies it.
    const auto type = [](Param& param, std::string_view text) {
        param.set_normalised(param.text_to_normalised(text).value());
    };
    type(params.tilt, "-3.5 dB");
    type(params.low_slope, "4");
    // The command line below gives this setting as "48 dB/oct", so the documents match only if
    // that text and "3" select the same slope.
    type(params.high_slope, "3");
    type(params.high_cut, "5000");
    type(params.analog, "on");
    std::string expected;
    build_frame_svg(expected, params, 1.0f, static_cast<double>(44100.0f), bands, true);

    const ToolRun r = run({"--set", "tilt=-3.5 dB", "--set", "low_slope=4", "--set", "high_slope=48 dB/oct",
                           "--set", "high_cut=5000", "--set", "analog=on", "--peak", "1", "--sample-rate",
                           "44100", "--bands", bands_file.string(), "--about"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

TEST_F(RenderTool, PeakMayBeNotANumberOrInfinite) {
    for (const char* peak : {"nan", "inf", "-inf", "+0.5"}) {
        const ToolRun r = run({"--peak", peak});
        EXPECT_EQ(r.status, 0) << peak << ": " << r.err;
        const float value = std::string(peak) == "+0.5" ? 0.5f : std::strtof(peak, nullptr);
        // The documents are compared as text, so a NaN peak can match although NaN never equals
        // itself.
        EXPECT_EQ(r.out, test::panel(EqParams{}, value)) << peak;
    }
}

TEST_F(RenderTool, WritesToAFileWhenAsked) {
    const fs::path out = dir_ / "panel.svg";
    const ToolRun r = run({"--svg", out.string(), "--about"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(out), build_about_svg(test::panel(EqParams{})));
}

TEST_F(RenderTool, RefusesBadInputWithOneLineAndStatus2) {
    std::string ninety_five;
    for (int i = 0; i < 95; ++i) ninety_five += "-50 ";
    // One level too few (95), one too many (97), and 96 entries of which the last is not a number.
    const std::string bad_bands[] = {
        ninety_five,
        ninety_five + "-50 -50",
        ninety_five + "loud",
    };
    // "3dB" is refused although "-3.5 dB", with a space, is accepted above. The empty peak still
    // reaches the tool as an argument because run puts quotes around it.
    std::vector<std::vector<std::string>> cases = {
        {"--set", "nosuch=1"},    {"--set", "tilt=abc"},
        {"--set", "tilt=3dB"},    {"--set", "tilt"},
        {"--peak", "bright"},     {"--peak", ""},
        {"--sample-rate", "0"},   {"--sample-rate", "-48000"},
        {"--sample-rate", "nan"}, {"--bands", (dir_ / "missing.txt").string()},
        {"--frobnicate"},         {"stray-argument"},
    };
    for (std::size_t i = 0; i < std::size(bad_bands); ++i) {
        cases.push_back({"--bands", file("bad" + std::to_string(i) + ".txt", bad_bands[i]).string()});
    }
    const fs::path out = dir_ / "never.svg";
    for (auto args : cases) {
        // Added to every case so that the check for the file shows a refused run leaves no output
        // behind.
        args.insert(args.end(), {"--svg", out.string()});
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_FALSE(fs::exists(out)) << args[0];
        // This has to stop the test first: on empty text find returns npos and size() - 1 wraps to
        // the same value, so the one-line check would pass.
        ASSERT_FALSE(r.err.empty()) << args[0];
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_TRUE(r.err.starts_with("orvella-render: ")) << r.err;
    }
}

}  // namespace
}  // namespace orvella
