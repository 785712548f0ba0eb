// Runs orvella-process as a user would, on WAV files written here with libsndfile.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Audio {
    int channels = 1;
    int rate = 48000;
    std::vector<float> samples;  // interleaved
    int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    float at(std::size_t frame, int channel) const {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
};

// Different tones per channel, amplitude 0.5.
Audio tones(int channels, int rate, std::size_t frames) {
    Audio a{channels, rate, {}};
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double hz = 440.0 * (c + 1);
            a.samples.push_back(
                static_cast<float>(0.5 * std::sin(6.283185307179586 * hz * static_cast<double>(i) / rate)));
        }
    }
    return a;
}

void write_audio(const fs::path& path, const Audio& a) {
    SF_INFO info{};
    info.channels = a.channels;
    info.samplerate = a.rate;
    info.format = a.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(sf_writef_float(f, a.samples.data(), static_cast<sf_count_t>(a.frames())),
              static_cast<sf_count_t>(a.frames()));
    sf_close(f);
}

Audio read_audio(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    if (f == nullptr) return {};
    Audio a{info.channels, info.samplerate,
            std::vector<float>(static_cast<std::size_t>(info.frames * info.channels)), info.format};
    sf_readf_float(f, a.samples.data(), info.frames);
    sf_close(f);
    return a;
}

std::string slurp(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ProcessTool : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvella-process-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path path(const std::string& name) const { return dir_ / name; }

    ToolRun run(const std::vector<std::string>& args) const {
        std::string cmd = "'" ORVELLA_PROCESS_TOOL "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " >'" + path("stdout.txt").string() + "' 2>'" + path("stderr.txt").string() + "'";
        const int raw = std::system(cmd.c_str());
        ToolRun r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(path("stdout.txt"));
        r.err = slurp(path("stderr.txt"));
        fs::remove(path("stdout.txt"));
        fs::remove(path("stderr.txt"));
        return r;
    }

    // Processes `in` with extra arguments and returns the output file's contents.
    Audio process(const Audio& in, const std::vector<std::string>& extra) const {
        write_audio(path("in.wav"), in);
        std::vector<std::string> args = extra;
        args.push_back(path("in.wav").string());
        args.push_back(path("out.wav").string());
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_audio(path("out.wav"));
    }

    // Names in the folder other than the given ones (leftover temporary files, stray outputs).
    std::vector<std::string> others(std::initializer_list<std::string> expected) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) names.push_back(name);
        }
        return names;
    }

    fs::path dir_;
};

constexpr double MINUS_6_DB = 0.50118723362727224;  // 10^(-6/20)
// FNV-1a of the output of busy_stereo(4000) under EVERY_STAGE, as the tool wrote it before its
// filters cleared non-finite memories (SSE2 cut cascades, glibc 2.36 on x86-64).
constexpr std::uint64_t GOLDEN_UNTOUCHED = 0xf9c292a7819370cbu;

TEST_F(ProcessTool, NeutralSettingsPassMonoAndStereoAtTheFilesRate) {
    struct Case {
        int channels, rate;
        int in_format;
        const char* block;
    };
    for (const Case c : {Case{1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "512"},
                         Case{2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "100"},
                         Case{1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "4096"},
                         Case{2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, "1"}}) {
        Audio in = tones(c.channels, c.rate, 3001);
        in.format = c.in_format;
        write_audio(path("in.wav"), in);
        const Audio in_read = read_audio(path("in.wav"));  // as quantised by the input format
        const Audio out = process(in, {"--block", c.block});
        SCOPED_TRACE(std::to_string(c.channels) + " ch at " + std::to_string(c.rate));
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.rate, c.rate);
        EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        ASSERT_EQ(out.frames(), in.frames());
        for (std::size_t i = 0; i < out.samples.size(); ++i) {
            ASSERT_NEAR(out.samples[i], in_read.samples[i], 1e-6) << "sample " << i;
        }
    }
}

TEST_F(ProcessTool, VolumeMinusSixHalvesTheAmplitude) {
    for (int channels : {1, 2}) {
        const Audio in = tones(channels, 44100, 2000);
        const Audio out = process(in, {"--set", "volume=-6"});
        ASSERT_EQ(out.frames(), in.frames());
        // Set before initialise, so it is in force from the first frame: no glide.
        for (std::size_t i = 0; i < in.samples.size(); ++i) {
            ASSERT_NEAR(out.samples[i], in.samples[i] * MINUS_6_DB, 1e-6) << i;
        }
    }
}

TEST_F(ProcessTool, SlopeLabelsAreTypedEntryLikeTheirIndices) {
    // Hosts hand back the texts they were shown; the tool reads them as the plug-in does.
    const Audio in = tones(2, 48000, 3000);
    const Audio by_index = process(in, {"--set", "low_cut=200", "--set", "low_slope=1", "--change",
                                        "1000:high_slope=3", "--set", "high_cut=3000"});
    const Audio by_label = process(in, {"--set", "low_cut=200", "--set", "low_slope=24 dB/oct", "--change",
                                        "1000:high_slope=48 dB/oct", "--set", "high_cut=3000"});
    EXPECT_EQ(by_label.samples, by_index.samples);
    EXPECT_NE(by_index.samples, process(in, {"--set", "low_cut=200", "--set", "high_cut=3000"}).samples);
}

TEST_F(ProcessTool, ChangeTakesEffectAtItsFrameWhateverTheBlockSize) {
    const Audio in = tones(2, 48000, 6000);
    const std::vector<std::string> change = {"--set",  "analog=on", "--set",
                                             "tilt=3", "--change",  "1000:volume=-6"};
    const Audio unchanged = process(in, {"--set", "analog=on", "--set", "tilt=3"});
    std::vector<Audio> outs;
    for (const char* block : {"512", "1000", "1", "7", "8192"}) {
        std::vector<std::string> args = change;
        args.insert(args.end(), {"--block", block});
        outs.push_back(process(in, args));
        EXPECT_EQ(outs.back().samples, outs.front().samples) << "--block " << block;
    }
    const Audio& out = outs.front();
    // Up to frame 999 nothing changed; frame 1000 is the ramp's first step (a redesign frame).
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(out.at(i, 0), unchanged.at(i, 0)) << i;
    EXPECT_NE(out.at(1000, 0), unchanged.at(1000, 0));
    // After the 20 ms glide (960 frames) the level is 6 dB down.
    for (std::size_t i = 1000 + 960; i < out.frames(); ++i) {
        ASSERT_NEAR(out.at(i, 1), unchanged.at(i, 1) * MINUS_6_DB, 1e-6) << i;
    }
}

TEST_F(ProcessTool, ChangesAtOneFrameApplyTogetherInAnyOrder) {
    const Audio in = tones(2, 48000, 3000);
    const Audio ab =
        process(in, {"--change", "1500:volume=-12", "--change", "200:tilt=4", "--change", "1500:bypass=on"});
    const Audio ba =
        process(in, {"--change", "1500:bypass=on", "--change", "1500:volume=-12", "--change", "200:tilt=4"});
    EXPECT_EQ(ab.samples, ba.samples);
    // Split over two frames they are a different signal.
    const Audio apart =
        process(in, {"--change", "1500:volume=-12", "--change", "200:tilt=4", "--change", "1501:bypass=on"});
    EXPECT_NE(ab.samples, apart.samples);
    // The later of two changes of one parameter at one frame wins.
    const Audio last = process(in, {"--change", "100:volume=-3", "--change", "100:volume=-6"});
    const Audio only = process(in, {"--change", "100:volume=-6"});
    EXPECT_EQ(last.samples, only.samples);
}

TEST_F(ProcessTool, ChangeAtOrPastTheEndIsIgnoredWithAWarning) {
    const Audio in = tones(1, 48000, 1000);
    const Audio plain = process(in, {});
    for (const char* frame : {"1000", "5000", "18446744073709551615"}) {
        write_audio(path("in.wav"), in);
        const ToolRun r = run({"--change", std::string(frame) + ":volume=-6", path("in.wav").string(),
                               path("out.wav").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(frame), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(read_audio(path("out.wav")).samples, plain.samples);
    }
    // The last frame itself still takes a change (the bypass mix glides frame by frame).
    const Audio quiet = process(in, {"--set", "volume=-6"});
    const Audio at_last = process(in, {"--set", "volume=-6", "--change", "999:bypass=on"});
    EXPECT_EQ(at_last.samples[998], quiet.samples[998]);
    EXPECT_NE(at_last.samples[999], quiet.samples[999]);
}

TEST_F(ProcessTool, FlushToZeroButNoDenormalsAreZero) {
    // Under flush-to-zero a result below the smallest normal float becomes 0; an input that is
    // denormal is still read as its value (no denormals-are-zero), so a gain can lift it.
    struct Case {
        const char* volume;
        float input;
        float expected;
    };
    for (const Case c : {Case{"volume=0", 1e-39f, 0.0f},
                         Case{"volume=12", 1.0e-38f, static_cast<float>(1.0e-38f * 3.9810717055349722)}}) {
        Audio in{1, 48000, std::vector<float>(64, c.input)};
        const Audio out = process(in, {"--set", c.volume});
        ASSERT_EQ(out.frames(), 64u);
        for (float x : out.samples) ASSERT_NEAR(x, c.expected, 1e-44f) << c.volume;
    }
}

// Settings under which every stage of the chain runs (Analog stays off: its noise would make the
// output depend on which engine of the process this is).
const std::vector<std::string> EVERY_STAGE = {
    "--set", "tilt=6",        "--set", "bass=4",       "--set", "low_cut=80",    "--set", "low_slope=4",
    "--set", "high_cut=9000", "--set", "high_slope=2", "--set", "saturation=50", "--set", "volume=-3"};

// Tones and a little deterministic noise on both channels.
Audio busy_stereo(std::size_t frames) {
    Audio a = tones(2, 48000, frames);
    std::uint32_t s = 1;
    for (float& x : a.samples) {
        s = s * 1664525u + 1013904223u;
        x += 0.2f * (static_cast<float>(s >> 8) / 16777216.0f - 0.5f);
    }
    return a;
}

// FNV-1a over the samples' bit patterns.
std::uint64_t bits_hash(const std::vector<float>& samples) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const float x : samples) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
        for (int byte = 0; byte < 4; ++byte) {
            h ^= (bits >> (8 * byte)) & 0xffu;
            h *= 0x100000001b3u;
        }
    }
    return h;
}

// A NaN or an infinity at a chosen frame of one channel.
struct Poison {
    std::size_t frame;
    int channel;
    float value;
};
constexpr float NAN_SAMPLE = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_SAMPLE = std::numeric_limits<float>::infinity();
// Frame 2047 is the last of a 512-frame block, so the saturation stage's memory of it is what the
// next block starts from.
constexpr Poison POISONS[] = {
    {700, 0, NAN_SAMPLE}, {2047, 0, INF_SAMPLE}, {1100, 1, -INF_SAMPLE}, {2600, 1, NAN_SAMPLE}};

TEST_F(ProcessTool, NonFiniteSamplesPassThroughAndTheNextBlockIsFiniteAgain) {
    const Audio clean = busy_stereo(4000);
    const Audio untouched = process(clean, EVERY_STAGE);
    ASSERT_EQ(untouched.frames(), clean.frames());
#if defined(__GLIBC__) && defined(__x86_64__)
    // The bits this file gave before filter memories were ever checked for non-finite values; the
    // maths library's exp, log1p, pow, cos and sin are part of them, hence only on this platform.
    EXPECT_EQ(bits_hash(untouched.samples), GOLDEN_UNTOUCHED);
#endif

    Audio poisoned = clean;
    for (const Poison& p : POISONS)
        poisoned.samples[p.frame * 2 + static_cast<std::size_t>(p.channel)] = p.value;
    for (const std::size_t block : {std::size_t{512}, std::size_t{100}}) {
        SCOPED_TRACE("--block " + std::to_string(block));
        std::vector<std::string> args = EVERY_STAGE;
        args.insert(args.end(), {"--block", std::to_string(block)});
        EXPECT_EQ(process(clean, args).samples, untouched.samples);
        const Audio out = process(poisoned, args);
        ASSERT_EQ(out.frames(), clean.frames());
        for (int c = 0; c < 2; ++c) {
            std::size_t first_poison = clean.frames();
            for (const Poison& p : POISONS)
                if (p.channel == c) first_poison = std::min(first_poison, p.frame);
            for (std::size_t i = 0; i < out.frames(); ++i) {
                const float y = out.at(i, c);
                bool may_be_non_finite = false;
                for (const Poison& p : POISONS) {
                    if (p.channel != c) continue;
                    if (i == p.frame) {
                        EXPECT_FALSE(std::isfinite(y)) << "the sample passes, frame " << i;
                    }
                    may_be_non_finite |= i >= p.frame && i < (p.frame / block + 1) * block;
                }
                if (i < first_poison) {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(y),
                              std::bit_cast<std::uint32_t>(untouched.at(i, c)))
                        << "channel " << c << " frame " << i;
                } else if (!may_be_non_finite) {
                    ASSERT_TRUE(std::isfinite(y)) << "channel " << c << " frame " << i << ": " << y;
                }
            }
        }
    }
}

TEST_F(ProcessTool, BadInputFailsWithOneLineAndWritesNothing) {
    write_audio(path("in.wav"), tones(2, 48000, 500));
    write_audio(path("three.wav"), tones(3, 48000, 500));
    std::ofstream(path("text.wav")) << "not audio\n";
    const std::string in = path("in.wav").string();
    const std::string out = path("out.wav").string();
    struct Case {
        std::vector<std::string> args;
        const char* message_part;
    };
    const Case cases[] = {
        {{"--set", "nosuch=1", in, out}, "nosuch"},
        {{"--set", "volume=loud", in, out}, "loud"},
        {{"--set", "volume", in, out}, "ID=TEXT"},
        {{"--change", "10volume=1", in, out}, "FRAME:ID=TEXT"},
        {{"--change", "x:volume=1", in, out}, "frame"},
        {{"--change", "-5:volume=1", in, out}, "frame"},
        {{"--change", "10:nosuch=1", in, out}, "nosuch"},
        {{"--change", "10:tilt=", in, out}, "tilt"},
        {{"--block", "0", in, out}, "--block"},
        {{"--block", "many", in, out}, "--block"},
        {{"--frobnicate", in, out}, "--frobnicate"},
        {{in}, "OUT"},
        {{path("missing.wav").string(), out}, "missing.wav"},
        {{path("text.wav").string(), out}, "text.wav"},
        {{path("three.wav").string(), out}, "3 channels"},
        {{in, path("no-such-dir/out.wav").string()}, "no-such-dir"},
        {{in, dir_.string()}, "directory"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(r.status, 2) << joined;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << ": " << r.err;
        EXPECT_NE(r.err.find(c.message_part), std::string::npos) << joined << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << joined;
        EXPECT_EQ(others({"in.wav", "three.wav", "text.wav"}), std::vector<std::string>{}) << joined;
    }
}

TEST_F(ProcessTool, ExistingOutputIsReplacedOnlyOnSuccessAndInputNeverOverwritten) {
    write_audio(path("in.wav"), tones(1, 48000, 500));
    const std::string in_bytes = slurp(path("in.wav"));
    std::ofstream(path("out.wav")) << "previous";

    // The input named as output, directly or through a link: refused, input unchanged.
    fs::create_symlink(path("in.wav"), path("link.wav"));
    for (const std::string& target : {path("in.wav").string(), path("link.wav").string()}) {
        const ToolRun r = run({"--set", "volume=-6", path("in.wav").string(), target});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("input"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(path("in.wav")), in_bytes);
    }

    // A failing run leaves an existing output as it was.
    EXPECT_EQ(run({"--set", "tilt=x", path("in.wav").string(), path("out.wav").string()}).status, 2);
    EXPECT_EQ(slurp(path("out.wav")), "previous");

    const ToolRun ok = run({path("in.wav").string(), path("out.wav").string()});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(ok.err.empty()) << ok.err;
    EXPECT_EQ(read_audio(path("out.wav")).frames(), 500u);
    EXPECT_EQ(others({"in.wav", "out.wav", "link.wav"}), std::vector<std::string>{});
    // Created with the usual permissions, not the private ones of a temporary file.
    EXPECT_NE(fs::status(path("out.wav")).permissions() & fs::perms::owner_read, fs::perms::none);
    EXPECT_NE(fs::status(path("out.wav")).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(ProcessTool, HelpDescribesTheOptions) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* word :
         {"--set", "--change", "--block", "FRAME:ID=TEXT", "IN", "OUT", "mono or stereo"}) {
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

TEST_F(ProcessTool, EmptyFileGivesEmptyOutput) {
    const Audio out = process(Audio{2, 44100, {}}, {"--set", "bass=6"});
    EXPECT_EQ(out.frames(), 0u);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, 44100);
}

}  // namespace
