// orvella.exe, the Windows build of the program, run under wine as a user on Windows runs it: its command
// line and messages with the WASAPI texts, WASAPI through wine's ALSA driver (no device at all, or ALSA
// file devices for output and input), the JACK library missing or without a server, console control
// events, and its window under a private Xvfb compared with what orvella-render draws.
//
// The Windows build's folder comes from ORVELLA_WINDOWS_BUILD (scripts/test sets it after building it);
// without it the suite is skipped. Wine runs through scripts/wine-run, in a wine session of the suite's own,
// and its ALSA driver reads a private configuration (ALSA_CONFIG_PATH), never the user's own.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "standalone/program_display.h"
#include "standalone/program_run.h"
#include "standalone/test_helpers.h"
#include "support/child_process.h"
#include "support/picture_compare.h"
#include "support/rendered_picture.h"
#include "support/xvfb_server.h"

namespace orvella {
namespace {

using namespace std::chrono_literals;
using test::contains;
using test::drag;
using test::eventually;
using test::ProgramDisplay;
using test::ProgramRun;
using test::read_floats;
using test::write_floats;
using test::xdotool;

std::filesystem::path windows_build() {
    const char* folder = std::getenv("ORVELLA_WINDOWS_BUILD");
    return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path();
}

// Windows writes its console lines with CR LF; the texts below are compared line by line.
std::string lines(std::string text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result.push_back(text[i]);
    }
    return result;
}

// A Unix path as wine's programs see it: the Unix root is drive Z:.
std::string windows_path(const std::filesystem::path& path) {
    std::string windows = "Z:" + path.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// A private ALSA configuration for wine's audio driver: either no device at all (the default device is a
// card that does not exist), or a default device made of ALSA's file plugin: output into out.raw, input
// from in.raw, with no clock (wine runs such a stream faster than real time).
class WineAlsa {
  public:
    enum class Devices { None, Files };
    explicit WineAlsa(Devices devices) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("orvella-wine-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        std::ofstream conf(dir_ / "asound.conf");
        conf << "</usr/share/alsa/alsa.conf>\n";
        if (devices == Devices::None) {
            conf << "pcm.!default { type hw card 99 }\n";
        } else {
            // The input device opens its file as soon as wine looks for devices.
            write_floats(dir_ / "in.raw", {});
            conf << "pcm.test_out { type file slave.pcm \"null\" file \"" << (dir_ / "out.raw").string()
                 << "\" format \"raw\" }\n"
                 << "pcm.test_in { type file slave.pcm \"null\" file \"/dev/null\" infile \""
                 << (dir_ / "in.raw").string() << "\" format \"raw\" }\n"
                 << "pcm.!default { type asym playback.pcm \"test_out\" capture.pcm \"test_in\" }\n";
        }
    }
    ~WineAlsa() { std::filesystem::remove_all(dir_); }
    WineAlsa(const WineAlsa&) = delete;
    WineAlsa& operator=(const WineAlsa&) = delete;

    std::string env() const { return "ALSA_CONFIG_PATH=" + (dir_ / "asound.conf").string(); }
    std::filesystem::path path(const char* name) const { return dir_ / name; }

  private:
    std::filesystem::path dir_;
};

// How wine names the file devices' endpoints.
const std::string OUTPUT_ENDPOINT = "Out: default";
const std::string INPUT_ENDPOINT = "In: default";

// Every run of the program has the suite's private Xvfb for its window, in a wine session of the suite's own
// (ORVELLA_WINEPREFIX, which wine-run makes on first use and `wine-run --end` removes). Wine keeps a
// session's idea of the screen from the first program that started it: one started without a display makes
// it 1024 x 768, too small for the window at scale 2; and while a program that tried to open a window
// without a display runs, no other program of the session can open one. So none of this suite's runs goes
// without a display, and its session is its own, started with the display before any case runs.
class WineProgramTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (windows_build().empty()) return;
        const char* cache = std::getenv("XDG_CACHE_HOME");
        const std::filesystem::path folder = cache != nullptr && *cache != '\0'
                                                 ? std::filesystem::path(cache)
                                                 : std::filesystem::path(std::getenv("HOME")) / ".cache";
        // Beside wine-run's own sessions, so that the copy of its template can be made of hard links.
        const std::filesystem::path prefix =
            folder / "orvella" / "wine-sessions" / ("program-test-" + std::to_string(getpid()));
        setenv("ORVELLA_WINEPREFIX", prefix.c_str(), 1);
        xvfb_ = std::make_unique<test::XvfbServer>();
        // The template is made on first use (15-20 s once per machine), then the session is started.
        ProgramRun session({"cmd", "/c", "exit", "0"});
        ASSERT_EQ(session.wait_exit(std::chrono::minutes(3)), 0) << session.err();
    }
    static void TearDownTestSuite() {
        if (windows_build().empty()) return;
        ProgramRun end({"--end"});
        EXPECT_EQ(end.wait_exit(), 0) << end.err();
        unsetenv("ORVELLA_WINEPREFIX");
        xvfb_.reset();
    }

    void SetUp() override {
        if (windows_build().empty()) GTEST_SKIP() << "ORVELLA_WINDOWS_BUILD names no Windows build";
        ASSERT_TRUE(std::filesystem::exists(program())) << program();
        display_ = std::make_unique<ProgramDisplay>();
    }
    void TearDown() override {
        // A run that a failed case left behind would hold its window and its devices: end it.
        for (const pid_t pid : processes_of(program())) {
            ADD_FAILURE() << "orvella.exe still running";
            kill(pid, SIGKILL);
        }
        // The next run looks for its own window.
        if (display_) {
            EXPECT_TRUE(eventually([&] { return display_->find("ORVELLA") == 0; }));
        }
        display_.reset();
    }

    // The processes running `path`: wine gives a Windows program's process the Unix path of its file as
    // its first argument. (Ending the wine process that started one does not end the program itself.)
    static std::vector<pid_t> processes_of(const std::filesystem::path& path) {
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream cmdline(entry.path() / "cmdline");
            std::string first;
            if (std::getline(cmdline, first, '\0') && first == path.string())
                found.push_back(std::stoi(name));
        }
        return found;
    }

    static std::filesystem::path program() { return windows_build() / "orvella.exe"; }

    // orvella.exe under wine with `args`, a UTF-8 locale (wine turns the arguments into UTF-16 with it) and
    // `env` on top.
    static std::unique_ptr<ProgramRun> start(std::vector<std::string> args,
                                             std::vector<std::string> env = {}) {
        args.insert(args.begin(), program().string());
        env.push_back("LANG=C.UTF-8");
        return std::make_unique<ProgramRun>(args, env);
    }

    // A run that ended without a word from the program never reached it: the program always says why it
    // ends unless a user stops it, and never in wine's or wine-run's words.
    static bool never_started(ProgramRun& run) {
        if (run.running() || !run.out().empty()) return false;
        const std::string err = run.err();
        return err.empty() || err.rfind("wine: ", 0) == 0 || err.rfind("wine-run: ", 0) == 0;
    }

    // orvella.exe run to its end, as start() runs it. A run that wine did not start is tried once more, and
    // a second one fails as what it is, never as the program's answer.
    static std::unique_ptr<ProgramRun> finish(const std::vector<std::string>& args,
                                              const std::vector<std::string>& env = {}) {
        std::unique_ptr<ProgramRun> run = start(args, env);
        run->wait_exit();
        if (never_started(*run)) {
            run = start(args, env);
            run->wait_exit();
            if (never_started(*run))
                ADD_FAILURE() << "wine did not start orvella.exe, twice (exit " << run->wait_exit()
                              << "): " << run->err();
        }
        return run;
    }

    // Waits for the window titled "ORVELLA"; 0 when none came, or the run ended first.
    xcb_window_t wait_for_window(ProgramRun& run) {
        xcb_window_t window = 0;
        eventually([&] { return (window = display_->find("ORVELLA")) != 0 || !run.running(); }, 30s);
        if (window == 0 && never_started(run)) {
            ADD_FAILURE() << "wine did not start orvella.exe (exit " << run.wait_exit() << "): " << run.err();
        } else if (window == 0) {
            ADD_FAILURE() << "no window (exit " << run.wait_exit() << "): " << run.err();
        }
        return window;
    }

    static inline std::unique_ptr<test::XvfbServer> xvfb_;
    std::unique_ptr<ProgramDisplay> display_;
};

const std::string SHORT_HELP = R"(ORVELLA
MARROWEN
Configuration for a standalone plugin that would normally be provided by the DAW

Usage: ORVELLA [OPTIONS]

Options:
  -b, --backend <BACKEND>
          The audio and MIDI backend to use [default: auto] [possible values: auto, jack, wasapi, dummy]
  -l, --audio-layout <AUDIO_LAYOUT>
          The audio layout to use. Defaults to the first layout
  -r, --sample-rate <SAMPLE_RATE>
          The audio backend's sample rate [default: 48000]
  -p, --period-size <PERIOD_SIZE>
          The audio backend's period size [default: 512]
      --input-device <INPUT_DEVICE>
          The input device for the ALSA, CoreAudio, and WASAPI backends. No input will be connected if this is not specified
      --output-device <OUTPUT_DEVICE>
          The output device for the ALSA, CoreAudio, and WASAPI backends
      --midi-input <MIDI_INPUT>
          The input MIDI device for the ALSA, CoreAudio, and WASAPI backends
      --midi-output <MIDI_OUTPUT>
          The output output device for the ALSA, CoreAudio, and WASAPI backends
      --connect-jack-inputs <CONNECT_JACK_INPUTS>
          If set to a port name ('foo:bar_1'), then all all inputs will be connected to that port. If the option is set to a comma separated list of port names ('foo:bar_1,foo:bar_2') then the input ports will be connected in that order. No inputs will be connected if the port option is not set
      --connect-jack-midi-input <CONNECT_JACK_MIDI_INPUT>
          If set, then the plugin's MIDI input port will be connected to this JACK MIDI output port
      --connect-jack-midi-output <CONNECT_JACK_MIDI_OUTPUT>
          If set, then the plugin's MIDI output port will be connected to this JACK MIDI input port
      --dpi-scale <DPI_SCALE>
          The editor's DPI scaling factor [default: 1.0]
      --tempo <TEMPO>
          The transport's tempo [default: 120]
      --timesig-num <TIMESIG_NUM>
          The time signature's numerator [default: 4]
      --timesig-denom <TIMESIG_DENOM>
          The time signature's denominator [default: 4]
  -h
          Print help (see more with '--help')
      --help
          Print help (see a summary with '-h')
)";

const std::string LONG_HELP = R"(ORVELLA
MARROWEN
Configuration for a standalone plugin that would normally be provided by the DAW

Usage: ORVELLA [OPTIONS]

Options:
  -b, --backend <BACKEND>
          The audio and MIDI backend to use

          The 'auto' option will try all backends in order, and falls back to the dummy backend with no audio input or output if the other backends are not available.

          [default: auto]

          Possible values:
          - auto:   Automatically pick the backend depending on what's available
          - jack:   Use JACK for audio and MIDI
          - wasapi: Use WASAPI for audio and MIDI
          - dummy:  Does not playback or receive any audio or MIDI

  -l, --audio-layout <AUDIO_LAYOUT>
          The audio layout to use. Defaults to the first layout

          Specifying an empty argument or other invalid value will list all available audio layouts.

  -r, --sample-rate <SAMPLE_RATE>
          The audio backend's sample rate

          This setting is ignored when using the JACK backend.

          [default: 48000]

  -p, --period-size <PERIOD_SIZE>
          The audio backend's period size

          This setting is ignored when using the JACK backend.

          [default: 512]

      --input-device <INPUT_DEVICE>
          The input device for the ALSA, CoreAudio, and WASAPI backends. No input will be connected if this is not specified

          Specifying an empty string or other invalid value will list all available input devices.

      --output-device <OUTPUT_DEVICE>
          The output device for the ALSA, CoreAudio, and WASAPI backends

          Specifying an empty string or other invalid value will list all available output devices.

      --midi-input <MIDI_INPUT>
          The input MIDI device for the ALSA, CoreAudio, and WASAPI backends

          Specifying an empty string or other invalid value will list all available MIDI inputs.

      --midi-output <MIDI_OUTPUT>
          The output output device for the ALSA, CoreAudio, and WASAPI backends

          Specifying an empty string or other invalid value will list all available MIDI output.

      --connect-jack-inputs <CONNECT_JACK_INPUTS>
          If set to a port name ('foo:bar_1'), then all all inputs will be connected to that port. If the option is set to a comma separated list of port names ('foo:bar_1,foo:bar_2') then the input ports will be connected in that order. No inputs will be connected if the port option is not set

          This option is only used with the JACK backend.

      --connect-jack-midi-input <CONNECT_JACK_MIDI_INPUT>
          If set, then the plugin's MIDI input port will be connected to this JACK MIDI output port

          This option is only used with the JACK backend.

      --connect-jack-midi-output <CONNECT_JACK_MIDI_OUTPUT>
          If set, then the plugin's MIDI output port will be connected to this JACK MIDI input port

          This option is only used with the JACK backend.

      --dpi-scale <DPI_SCALE>
          The editor's DPI scaling factor

          This option is ignored on macOS.

          [default: 1.0]

      --tempo <TEMPO>
          The transport's tempo

          [default: 120]

      --timesig-num <TIMESIG_NUM>
          The time signature's numerator

          [default: 4]

      --timesig-denom <TIMESIG_DENOM>
          The time signature's denominator

          [default: 4]

  -h
          Print help (see more with '--help')

      --help
          Print help (see a summary with '-h')
)";

TEST_F(WineProgramTest, HelpTextsWordForWordWithTheWasapiBackend) {
    for (const auto& [flag, expected] : {std::pair{"-h", SHORT_HELP}, std::pair{"--help", LONG_HELP}}) {
        auto run = finish({flag});
        EXPECT_EQ(run->wait_exit(), 0) << flag;
        const std::string out = run->out();
        EXPECT_EQ(lines(out), expected) << flag;
        // Every line ends as Windows ends console lines.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(out.begin(), out.end(), '\r')) << flag;
        EXPECT_EQ(run->err(), "") << flag;
    }
}

TEST_F(WineProgramTest, BadOptionsEndAsOnLinuxWithOneLine) {
    // Values that both builds refuse in the same words.
    const std::vector<std::vector<std::string>> same = {
        {"--dpi-scale", "0"},
        {"--dpi-scale", "nan"},
        {"--dpi-scale", "8.01"},
        {"-r", "0.5"},
        {"-r", "1e9"},
        {"-r", "fast"},
        {"-p", "0"},
        {"-p", "70000"},
        {"--tempo", "quick"},
        {"--no-such-option"},
        {"stray"},
        {"--timesig-num", "x"},
    };
    for (const auto& args : same) {
        auto run = finish(args);
        // The Linux build's program with the same arguments.
        ProgramRun linux_run(args, {}, ORVELLA_LINUX_PROGRAM);
        EXPECT_EQ(linux_run.wait_exit(), 2) << args[0];
        EXPECT_EQ(run->wait_exit(), 2) << args[0];
        EXPECT_EQ(lines(run->err()), linux_run.err()) << args[0];
        EXPECT_EQ(run->out(), "") << args[0];
    }
    // The backend values are each system's own.
    const std::vector<std::pair<std::vector<std::string>, std::string>> backends = {
        {{"--backend", "alsa"}, "error: --backend: alsa not in {auto,jack,wasapi,dummy}\n"},
        {{"-b", "WASAPI"}, "error: --backend: WASAPI not in {auto,jack,wasapi,dummy}\n"},
        {{"--backend", ""}, "error: --backend:  not in {auto,jack,wasapi,dummy}\n"},
        {{"--backend"}, "error: --backend: 1 required BACKEND:{auto,jack,wasapi,dummy} missing\n"},
    };
    for (const auto& [args, message] : backends) {
        auto run = finish(args);
        EXPECT_EQ(run->wait_exit(), 2) << message;
        EXPECT_EQ(lines(run->err()), message);
    }
}

const std::string LAYOUT_LISTING =
    "[INFO] The available audio layouts are:\n"
    "[INFO] 1: Stereo (2 input channels, 2 output channels)\n"
    "[INFO] 2: Mono (1 input channel, 1 output channel)\n";

TEST_F(WineProgramTest, ABadLayoutListsTheLayoutsAndEndsBeforeAnyDevice) {
    // Any device the backends reached would have to be opened first: the file device, with its output.
    const WineAlsa alsa(WineAlsa::Devices::Files);
    for (const char* backend : {"wasapi", "jack", "auto"}) {
        for (const char* value : {"3", "0", ""}) {
            auto run = finish({"--backend", backend, "--audio-layout", value, "--output-device", "nowhere"},
                              {alsa.env()});
            EXPECT_EQ(run->wait_exit(), 1) << backend << " " << value;
            EXPECT_EQ(lines(run->err()), LAYOUT_LISTING) << backend << " " << value;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(alsa.path("out.raw")));
}

TEST_F(WineProgramTest, WithoutASoundDeviceWasapiFailsAndAutoFallsBackToDummy) {
    const WineAlsa alsa(WineAlsa::Devices::None);
    auto chosen = finish({"--backend", "wasapi"}, {alsa.env()});
    EXPECT_EQ(chosen->wait_exit(), 1);
    // One line and nothing else: the editor was never opened.
    EXPECT_EQ(lines(chosen->err()),
              "[ERROR] Could not initialize the WASAPI backend: there is no audio output device\n");

    // auto says why JACK and WASAPI were passed over and runs on, with its window, until Ctrl-C.
    auto automatic = start({}, {alsa.env()});
    ASSERT_NE(wait_for_window(*automatic), 0u);
    EXPECT_EQ(
        lines(automatic->err()),
        "[INFO] The JACK backend is not available: JACK is not installed (libjack64.dll was not found)\n"
        "[ERROR] Could not initialize either the JACK or the WASAPI backends, falling back to the dummy "
        "audio backend: there is no audio output device\n"
        "[ERROR] Falling back to the dummy audio backend, audio and MIDI will not work\n");
    automatic->signal(SIGINT);
    EXPECT_EQ(automatic->wait_exit(), 0) << automatic->err();
}

TEST_F(WineProgramTest, AnEmptyOrUnknownDeviceNameListsTheEndpointsAndEnds) {
    const WineAlsa alsa(WineAlsa::Devices::Files);
    struct Case {
        std::vector<std::string> args;
        std::string listing;
        std::string reason;
    };
    // The names come through the UTF-16 command line: outside the ANSI code page they would arrive as '?'.
    const std::vector<Case> cases = {
        {{"--output-device", ""}, "output", "the output device name is empty"},
        {{"--output-device", "Größe 名前"}, "output", "there is no output device named 'Größe 名前'"},
        {{"--input-device", ""}, "input", "the input device name is empty"},
        {{"--input-device", "\U0001F3B5 Mix"}, "input", "there is no input device named '\U0001F3B5 Mix'"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> args = {"--backend", "wasapi"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        auto run = finish(args, {alsa.env()});
        EXPECT_EQ(run->wait_exit(), 1) << k.reason;
        const std::string endpoint = k.listing == "output" ? OUTPUT_ENDPOINT : INPUT_ENDPOINT;
        EXPECT_EQ(lines(run->err()),
                  "[INFO] The available " + k.listing + " devices are:\n[INFO]   " + endpoint +
                      "\n[ERROR] Could not initialize the WASAPI backend: " + k.reason + "\n");
    }
}

// Every reason the JACK backend gives when it cannot be had, with a stand-in libjack64.dll (complete but
// with no server, or lacking a function) or a file of that name that is no library, found on the search
// path through WINEPATH.
TEST_F(WineProgramTest, JackFailsWithAReasonAPersonUnderstands) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvella-wine-jack-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "broken");
    std::ofstream(dir / "broken" / "libjack64.dll") << "not a library";
    const auto on_path = [](const std::filesystem::path& folder) {
        return "WINEPATH=" + windows_path(folder);
    };
    struct Case {
        std::string env;
        std::string reason;
        std::string ending;
    };
    const std::vector<Case> cases = {
        {"WINEPATH", "JACK is not installed (libjack64.dll was not found)", ""},
        {on_path(windows_build() / "tests" / "windows" / "jack-stub"), "could not connect to the JACK server",
         ""},
        {on_path(windows_build() / "tests" / "windows" / "jack-stub-incomplete"),
         "libjack64.dll has no function jack_port_get_buffer (an incompatible JACK version?)", ""},
        // The system's words in between, which name the file.
        {on_path(dir / "broken"), "libjack64.dll could not be loaded: ", "libjack64.dll (error 193)"},
    };
    for (const Case& k : cases) {
        auto run = finish({"--backend", "jack"}, {k.env});
        EXPECT_EQ(run->wait_exit(), 1) << k.reason;
        const std::string err = lines(run->err());
        const std::string start_of_line = "[ERROR] Could not initialize the JACK backend: " + k.reason;
        EXPECT_EQ(err.rfind(start_of_line, 0), 0u) << err;
        EXPECT_TRUE(err.size() >= start_of_line.size() + k.ending.size() + 1 &&
                    err.compare(err.size() - k.ending.size() - 1, std::string::npos, k.ending + "\n") == 0)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    std::filesystem::remove_all(dir);
}

// Ctrl-C as wine delivers it from a terminal (SIGINT), and Ctrl-C and Ctrl-Break as the console delivers
// them on Windows (a thread at kernel32's CtrlRoutine, started by console_event.exe): each closes the
// window and ends the program cleanly.
TEST_F(WineProgramTest, CtrlCAndCtrlBreakEndTheProgramCleanly) {
    const WineAlsa alsa(WineAlsa::Devices::None);
    const std::string sender = (windows_build() / "tests" / "windows" / "console_event.exe").string();
    for (const std::string how : {"SIGINT", "c", "break"}) {
        auto run = start({"--backend", "dummy"}, {alsa.env()});
        ASSERT_NE(wait_for_window(*run), 0u) << how;
        if (how == "SIGINT") {
            run->signal(SIGINT);
        } else {
            ProgramRun send({sender, how, windows_path(program())});
            EXPECT_EQ(send.wait_exit(), 0) << how << send.err();
        }
        EXPECT_EQ(run->wait_exit(), 0) << how << run->err();
        EXPECT_EQ(run->err(), "") << how;
        EXPECT_TRUE(eventually([&] { return display_->find("ORVELLA") == 0; })) << how;
    }
}

// Seconds of a 1 kHz sine at amplitude 0.5 on both channels: more than a test consumes, though wine
// reads a file device faster than real time.
void write_sine(const std::filesystem::path& path, int seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds) * 48000 * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 *
                                                        static_cast<double>(i / 2) / 48000.0));
    }
    write_floats(path, samples);
}

// The peak of each channel over the last `frames` frames written to a stereo raw file.
std::array<double, 2> latest_peaks(const std::filesystem::path& path, std::size_t frames) {
    const std::vector<float> samples = read_floats(path);
    std::array<double, 2> peaks{};
    const std::size_t count = std::min(frames * 2, samples.size() - samples.size() % 2);
    for (std::size_t i = samples.size() - samples.size() % 2 - count; i + 1 < samples.size(); i += 2) {
        for (int c = 0; c < 2; ++c)
            peaks[c] = std::max(peaks[c], std::abs(static_cast<double>(samples[i + c])));
    }
    return peaks;
}

TEST_F(WineProgramTest, AutoPlaysTheProcessedInputThroughWasapiAndTheMidiOptionsAreIgnored) {
    const WineAlsa alsa(WineAlsa::Devices::Files);
    write_sine(alsa.path("in.raw"), 20);
    for (const char* layout : {"1", "2"}) {
        auto run =
            start({"-l", layout, "--input-device", INPUT_ENDPOINT, "--midi-input", "x", "--midi-output", "y"},
                  {alsa.env()});
        ASSERT_NE(wait_for_window(*run), 0u) << layout;
        const std::string err = lines(run->err());
        EXPECT_TRUE(contains(err,
                             "[WARN] The plugin has no MIDI input; --midi-input is ignored\n"
                             "[WARN] The plugin has no MIDI output; --midi-output is ignored\n"
                             "[INFO] Using the WASAPI backend\n"))
            << err;
        ASSERT_TRUE(eventually(
            [&] {
                return std::filesystem::exists(alsa.path("out.raw")) &&
                       std::filesystem::file_size(alsa.path("out.raw")) > 48000 * 8;
            },
            20s));
        // At the default settings the equaliser passes a 1 kHz tone unchanged; mono is heard on both sides.
        const std::array<double, 2> peaks = latest_peaks(alsa.path("out.raw"), 9600);
        EXPECT_NEAR(peaks[0], 0.5, 1e-3) << layout;
        EXPECT_NEAR(peaks[1], 0.5, 1e-3) << layout;
        run->signal(SIGINT);
        EXPECT_EQ(run->wait_exit(), 0) << run->err();
        std::filesystem::remove(alsa.path("out.raw"));
    }
}

// What the window shows and what it does with pointer and keys.
class WineWindowTest : public WineProgramTest {
  protected:
    // Waits until the window shows orvella-render's picture for `args` (within 2 levels per channel).
    void expect_shows(xcb_window_t window, const std::vector<std::string>& args) {
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> expected =
            test::rendered_picture(ORVELLA_RENDER_PATH, args, width, height);
        ASSERT_FALSE(expected.empty()) << "orvella-render gave no picture";
        int difference = 256;
        eventually(
            [&] {
                const std::vector<std::uint32_t> shown = display_->read_pixels(
                    window, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
                difference =
                    shown.size() == expected.size() ? test::largest_channel_difference(shown, expected) : 256;
                return difference <= 2;
            },
            10s);
        EXPECT_LE(difference, 2);
    }
};

TEST_F(WineWindowTest, ShowsThePanelAtEachScaleWithTheAboutBoxOnATitleClickUntilEscape) {
    const WineAlsa alsa(WineAlsa::Devices::None);
    struct Case {
        const char* scale;
        int width;
        int height;
    };
    for (const Case& k : {Case{"1", 800, 418}, Case{"2", 1600, 836}}) {
        auto run = start({"--backend", "dummy", "--dpi-scale", k.scale}, {alsa.env()});
        const xcb_window_t window = wait_for_window(*run);
        ASSERT_NE(window, 0u);
        // The client area, once the window has taken its place on the screen.
        EXPECT_TRUE(eventually([&] { return display_->size(window) == std::make_pair(k.width, k.height); }))
            << display_->size(window).first << "x" << display_->size(window).second << " at " << k.scale;
        const std::vector<std::string> scale = {"--scale", k.scale};
        expect_shows(window, scale);
        if (std::string(k.scale) == "1") {
            // The title opens the About box; Escape closes it.
            ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(window) + " 120 50 click 1"));
            expect_shows(window, {"--about"});
            ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(window) + " key Escape"));
            expect_shows(window, {});
        }
        EXPECT_TRUE(run->running());
        display_->request_close(window);
        EXPECT_EQ(run->wait_exit(), 0) << run->err();
        // A dummy chosen on purpose says nothing.
        EXPECT_EQ(run->err(), "") << k.scale;
    }
}

TEST_F(WineWindowTest, AVolumeDragInTheWindowIsHeardThroughWasapi) {
    const WineAlsa alsa(WineAlsa::Devices::Files);
    write_sine(alsa.path("in.raw"), 60);
    auto run = start({"--input-device", INPUT_ENDPOINT}, {alsa.env()});
    const xcb_window_t window = wait_for_window(*run);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(contains(lines(run->err()), "[INFO] Using the WASAPI backend\n")) << run->err();
    ASSERT_TRUE(eventually(
        [&] {
            return std::filesystem::exists(alsa.path("out.raw")) &&
                   std::filesystem::file_size(alsa.path("out.raw")) > 48000 * 8;
        },
        20s));
    const std::array<double, 2> before = latest_peaks(alsa.path("out.raw"), 9600);
    EXPECT_NEAR(before[0], 0.5, 1e-3);

    // The VOLUME knob dragged down by 40 units: 40 x 1/200 of its travel down from 0 dB, whose position is
    // 24/36 of the -24..+12 dB range, so -7.2 dB.
    drag(window, 688, 305, 345);
    std::array<double, 2> gains{};
    const auto measure = [&] {
        const std::array<double, 2> peaks = latest_peaks(alsa.path("out.raw"), 9600);
        for (int c = 0; c < 2; ++c) gains[c] = 20.0 * std::log10(peaks[c] / before[c]);
        return std::abs(gains[0] + 7.2) < 0.05 && std::abs(gains[1] + 7.2) < 0.05;
    };
    EXPECT_TRUE(eventually(measure, 20s)) << gains[0] << " " << gains[1];
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(measure()) << gains[0] << " " << gains[1];

    display_->request_close(window);
    EXPECT_EQ(run->wait_exit(), 0) << run->err();
}

}  // namespace
}  // namespace orvella
