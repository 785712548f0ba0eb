// The bundle under Debian's LV2 tools, each run as a user runs it with a private LV2_PATH: lv2apply
// gives orvella-process's samples bit for bit, lv2bench runs it, lv2info lists its ports, the Turtle
// validates against the LV2 schemas, the shared object exports only the two entry points, and the
// install components put a bundle where lv2ls finds both plug-ins.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "params/eq_params.h"
#include "support/wav_file.h"

namespace orvella::test {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
};

// Runs a shell command with LV2_PATH set to `path`; its standard output and exit status.
Result run(const std::string& command, const std::string& path = lv2_path()) {
    std::string full = "LV2_PATH='" + path + "' ";
    for (const std::string& setting : host_environment()) full.append(setting).append(" ");
    full += command;
    Result result;
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

class ScratchDir {
  public:
    ScratchDir() : path_(fs::temp_directory_path() / ("orvella-lv2-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
    }
    ~ScratchDir() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The test signal as a stereo or mono float WAV file.
void write_test_signal(const std::string& path, std::uint32_t channels, int rate, std::uint32_t frames) {
    const auto signal = test_signal(channels, frames);
    std::vector<float> interleaved(frames * channels);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (std::uint32_t c = 0; c < channels; ++c) interleaved[i * channels + c] = signal[c][i];
    ASSERT_TRUE(write_wav(path, interleaved, static_cast<int>(channels), rate));
}

TEST(Lv2Tools, Lv2applyGivesTheSamplesOfOrvellaProcess) {
    // A control value as lv2apply takes it and as orvella-process's typed entry takes it. The tool reads
    // typed text through the parameter's normalised value, which for a frequency on a skewed range can
    // land an ulp off the number typed (80 Hz), where a port carries the number itself; the values here
    // are ones whose round trip is exact, which the test checks first, so both name the same setting.
    struct Control {
        const char* id;
        float value;
        const char* text;
    };
    struct Case {
        const char* uri;
        std::uint32_t channels;
        int rate;
        std::vector<Control> controls;
        bool bypassed = false;  // then the output is the input, bit for bit
    };
    const Case cases[] = {
        {STEREO_URI,
         2,
         44100,
         {{"tilt", 6, "6"},
          {"pivot", 2500, "2500"},
          {"low_cut", 60, "60"},
          {"low_slope", 2, "2"},
          {"high_cut", 10000, "10000"},
          {"high_slope", 1, "1"},
          {"volume", -3, "-3"},
          {"analog", 1, "on"},
          {"saturation", 25, "25"}}},
        {MONO_URI,
         1,
         48000,
         {{"bass", -4.5f, "-4.5"}, {"bass_q", 1.5f, "1.5"}, {"q", 1.3f, "1.3"}, {"tilt", -3, "-3"}}},
        {MONO_URI, 1, 96000, {{"bypass", 1, "on"}, {"volume", 4, "4"}}, true},
    };
    const EqParams params;
    ScratchDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.uri);
        const std::string in = dir / "in.wav", expected = dir / "expected.wav", actual = dir / "actual.wav";
        write_test_signal(in, k.channels, k.rate, 20000);
        std::string tool = quoted(ORVELLA_PROCESS_TOOL);
        std::string apply = "lv2apply -i " + quoted(in) + " -o " + quoted(actual);
        for (const Control& c : k.controls) {
            const Param& p = *params.find(c.id);
            ASSERT_EQ(p.to_plain(*p.text_to_normalised(c.text)), c.value) << c.id << " " << c.text;
            tool += std::string(" --set ") + c.id + "=" + c.text;
            apply += std::string(" -c ") + c.id + " " + std::to_string(c.value);
        }
        ASSERT_EQ(run(tool + " " + quoted(in) + " " + quoted(expected)).status, 0);
        ASSERT_EQ(run(apply + " " + quoted(k.uri)).status, 0);
        const auto want = read_wav(expected).samples;
        const auto got = read_wav(actual).samples;
        ASSERT_EQ(got.size(), want.size());
        ASSERT_EQ(want.size(), 20000u * k.channels);
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i;
        EXPECT_EQ(got == read_wav(in).samples, k.bypassed);
    }
}

TEST(Lv2Tools, Lv2benchRunsBothPlugins) {
    for (const char* uri : {STEREO_URI, MONO_URI}) {
        const Result r = run(std::string("lv2bench -n 48000 ") + quoted(uri));
        ASSERT_EQ(r.status, 0) << r.out;
        // "<seconds> <uri>"
        std::istringstream line(r.out);
        double seconds = 0;
        std::string printed;
        line >> seconds >> printed;
        EXPECT_EQ(printed, uri);
        EXPECT_GT(seconds, 0.0);
    }
}

TEST(Lv2Tools, Lv2infoListsTheParameterPortsThenTheBypassThenTheAudio) {
    const EqParams params;
    const Result r = run(std::string("lv2info ") + quoted(STEREO_URI));
    ASSERT_EQ(r.status, 0);
    // Each port's "Symbol:" line, in the order lv2info prints them.
    std::vector<std::string> symbols;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key, value;
        if (words >> key >> value && key == "Symbol:") symbols.push_back(value);
    }
    std::vector<std::string> expected;
    for (const Param* p : params) expected.emplace_back(p->id());
    for (const char* s : {"enabled", "in_l", "in_r", "out_l", "out_r"}) expected.emplace_back(s);
    EXPECT_EQ(symbols, expected);
    EXPECT_NE(r.out.find("Name:              ORVELLA\n"), std::string::npos);
    EXPECT_NE(r.out.find("Has latency:       no"), std::string::npos);
    EXPECT_NE(r.out.find("Name:        Low Cut (20 = off)"), std::string::npos);
    EXPECT_NE(r.out.find(UI_URI), std::string::npos);
}

TEST(Lv2Tools, TheTurtleValidatesAgainstTheLv2Schemas) {
    // The schema bundles Debian's lv2-dev installs: the bundles there whose manifest names no binary
    // (plug-in bundles, such as x42's, all do).
    std::string files;
    for (const auto& bundle : fs::directory_iterator("/usr/lib/lv2")) {
        std::ifstream manifest(bundle.path() / "manifest.ttl");
        const std::string text((std::istreambuf_iterator<char>(manifest)), std::istreambuf_iterator<char>());
        if (!manifest || text.find("lv2:binary") != std::string::npos) continue;
        for (const auto& f : fs::directory_iterator(bundle.path()))
            if (f.path().extension() == ".ttl") files.append(" ").append(quoted(f.path().string()));
    }
    ASSERT_NE(files.find("lv2core.ttl"), std::string::npos) << "no LV2 schemas found";
    const std::string ours = quoted(std::string(ORVELLA_LV2_BUNDLE_DIR) + "/manifest.ttl") + " " +
                             quoted(std::string(ORVELLA_LV2_BUNDLE_DIR) + "/orvella.ttl");
    const Result r = run("sord_validate" + files + " " + ours + " 2>&1");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Found 0 errors"), std::string::npos) << r.out;
}

TEST(Lv2Tools, TheSharedObjectExportsOnlyItsTwoEntryPoints) {
    const std::string so = quoted(std::string(ORVELLA_LV2_BUNDLE_DIR) + "/orvella.so");
    const Result defined = run("nm -D --defined-only " + so + " | awk '{print $3}'");
    ASSERT_EQ(defined.status, 0);
    EXPECT_EQ(defined.out, "lv2_descriptor\nlv2ui_descriptor\n");
    // Linked with -z defs: every undefined symbol comes from a library it names.
    const Result needed = run("objdump -p " + so + " | grep NEEDED");
    EXPECT_NE(needed.out.find("libxcb.so"), std::string::npos) << needed.out;
    EXPECT_EQ(needed.out.find("libjack"), std::string::npos) << needed.out;
}

TEST(Lv2Tools, InstallComponentsPutABundleWhereLv2lsFindsBothPlugins) {
    ScratchDir dir;
    const std::string cmake = quoted(CMAKE_COMMAND) + " --install " + quoted(ORVELLA_BUILD_DIR);
    // System-wide: <prefix>/lib/lv2; per user: ~/.lv2.
    ASSERT_EQ(run(cmake + " --component lv2 --prefix " + quoted(dir / "prefix") + " >/dev/null").status, 0);
    ASSERT_EQ(run("HOME=" + quoted(dir / "home") + " " + cmake + " --component lv2-user >/dev/null").status,
              0);
    for (const std::string& path : {dir / "prefix/lib/lv2", dir / "home/.lv2"}) {
        SCOPED_TRACE(path);
        std::set<std::string> files;
        for (const auto& f : fs::directory_iterator(path + "/orvella.lv2"))
            files.insert(f.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{"manifest.ttl", "orvella.ttl", "orvella.so"}));
        const Result listed = run("lv2ls", path);
        EXPECT_EQ(listed.out, std::string(MONO_URI) + "\n" + STEREO_URI + "\n");
        const Result applied = run("lv2bench -n 4096 " + quoted(STEREO_URI), path);
        EXPECT_EQ(applied.status, 0);
    }
}

}  // namespace
}  // namespace orvella::test
