// The orvella program as a user runs it, without a display: layout and backend choice with their messages,
// JACK through a private jackd with the dummy driver, ALSA through file and null devices, clean stops.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "standalone/jack_tester.h"
#include "standalone/program_run.h"
#include "standalone/test_helpers.h"
#include "support/jack_server.h"

namespace orvella {
namespace {

using namespace std::chrono_literals;
using test::AlsaConfig;
using test::contains;
using test::eventually;
using test::ProgramRun;
using test::read_floats;
using test::write_floats;

const std::string NO_JACK = "JACK_DEFAULT_SERVER=orvella-nobody-" + std::to_string(getpid());
const std::string NO_DISPLAY = "DISPLAY";

const std::string LAYOUT_LISTING =
    "[INFO] The available audio layouts are:\n"
    "[INFO] 1: Stereo (2 input channels, 2 output channels)\n"
    "[INFO] 2: Mono (1 input channel, 1 output channel)\n";

TEST(Program, BadLayoutListsTheLayoutsAndExitsOneBeforeAnyBackendWhilePlusOneRuns) {
    const AlsaConfig alsa;
    for (const char* backend : {"jack", "alsa", "auto"}) {
        for (const char* value : {"0", "3", "stereo", ""}) {
            ProgramRun run(
                {"--backend", backend, "--audio-layout", value, "--output-device", "no_such_device"},
                {NO_JACK, alsa.env(), NO_DISPLAY});
            EXPECT_EQ(run.wait_exit(), 1) << backend << " " << value;
            // Nothing but the listing: no backend was tried.
            EXPECT_EQ(run.err(), LAYOUT_LISTING) << backend << " " << value;
        }
    }
    ProgramRun good({"--backend", "dummy", "--audio-layout", "+1"}, {NO_DISPLAY});
    EXPECT_TRUE(good.wait_for_err("Running without a window")) << good.err();
    good.signal(SIGTERM);
    EXPECT_EQ(good.wait_exit(), 0);
}

TEST(Program, HelpSucceedsAndABadOptionFailsWithOneLine) {
    ProgramRun help({"--help"});
    EXPECT_EQ(help.wait_exit(), 0);
    EXPECT_TRUE(contains(help.out(), "Use ALSA for audio and MIDI"));
    ProgramRun bad({"--backend", "wasapi"});
    EXPECT_EQ(bad.wait_exit(), 2);
    EXPECT_EQ(bad.err(), "error: --backend: wasapi not in {auto,jack,alsa,dummy}\n");
}

TEST(Program, AlsaWithAnEmptyOrUnknownDeviceListsTheDevicesAndFails) {
    const AlsaConfig alsa;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--output-device", ""}, "the output device name is empty"},
        {{"--output-device", "nowhere"}, "could not open the output device 'nowhere': "},
        {{"--output-device", "test_out", "--input-device", "nowhere"},
         "could not open the input device 'nowhere': "},
    };
    for (const auto& [args, reason] : cases) {
        std::vector<std::string> all = {"--backend", "alsa"};
        all.insert(all.end(), args.begin(), args.end());
        ProgramRun run(all, {NO_JACK, alsa.env(), NO_DISPLAY});
        EXPECT_EQ(run.wait_exit(), 1) << reason;
        const std::string err = run.err();
        const std::string direction = reason.find("input") != std::string::npos ? "input" : "output";
        EXPECT_TRUE(contains(err, "[INFO] The available " + direction + " devices are:\n")) << err;
        EXPECT_TRUE(contains(err, "[INFO]   test_out\n")) << err;
        EXPECT_TRUE(contains(err, "[ERROR] Could not initialize the ALSA backend: " + reason)) << err;
        EXPECT_FALSE(contains(err, "window")) << err;
    }
}

TEST(Program, AutoWithoutJackOrSoundCardFallsBackToDummyAndStopsCleanly) {
    const AlsaConfig alsa;
    for (const int signal : {SIGINT, SIGTERM}) {
        ProgramRun run({}, {NO_JACK, alsa.env(), NO_DISPLAY});
        ASSERT_TRUE(run.wait_for_err("Running without a window")) << run.err();
        const std::string err = run.err();
        EXPECT_TRUE(
            contains(err,
                     "[ERROR] Could not initialize either the JACK or the ALSA backends, falling back to "
                     "the dummy audio backend: could not open the output device 'default': "))
            << err;
        EXPECT_TRUE(
            contains(err, "[ERROR] Falling back to the dummy audio backend, audio and MIDI will not work\n"));
        EXPECT_TRUE(contains(err, "[ERROR] The editor window cannot open: ")) << err;
        EXPECT_FALSE(contains(err, "available output devices")) << err;
        run.signal(signal);
        EXPECT_EQ(run.wait_exit(), 0) << err;
    }
}

TEST(Program, AlsaPlaysTheProcessedInputIntoAFile) {
    const AlsaConfig alsa;
    struct Case {
        const char* layout;
        std::size_t channels;
    };
    for (const Case& k : {Case{"1", 2}, Case{"2", 1}}) {
        constexpr std::size_t FRAMES = 9600;
        std::vector<float> input(FRAMES * k.channels);
        for (std::size_t i = 0; i < input.size(); ++i) {
            input[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 *
                                                          static_cast<double>(i / k.channels) / 48000.0));
        }
        write_floats(alsa.path("in.raw"), input);
        std::filesystem::remove(alsa.path("out.raw"));
        ProgramRun run({"--backend", "alsa", "-l", k.layout, "--input-device", "test_in", "--output-device",
                        "test_out", "-p", "480"},
                       {NO_JACK, alsa.env(), NO_DISPLAY});
        // The null device has no clock: the program runs as fast as it can, so stop it once enough is out.
        ASSERT_TRUE(eventually([&] {
            return std::filesystem::exists(alsa.path("out.raw")) &&
                   std::filesystem::file_size(alsa.path("out.raw")) >=
                       (input.size() + 2 * 480 * k.channels) * 4;
        })) << run.err();
        run.signal(SIGTERM);
        EXPECT_EQ(run.wait_exit(), 0) << run.err();
        const std::vector<float> output = read_floats(alsa.path("out.raw"));
        // Two periods of silence ahead of the input; at the default settings the equaliser is transparent
        // to a 1 kHz tone.
        const std::size_t ahead = 2 * 480 * k.channels;
        ASSERT_GE(output.size(), ahead + input.size());
        EXPECT_EQ(test::peak(output, 0, ahead), 0.0);
        double error = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i) {
            error = std::max(error, std::abs(static_cast<double>(output[ahead + i]) - input[i]));
        }
        EXPECT_LT(error, 1e-4) << "layout " << k.layout;
    }
}

bool port_exists(jack_client_t* client, const char* name) {
    return jack_port_by_name(client, name) != nullptr;
}

TEST(Program, JackCarriesAToneThroughThePluginPorts) {
    test::JackServer server(48000, 256);
    test::JackTester tester;
    ProgramRun run(
        {"--backend", "jack", "--connect-jack-inputs", "tester:out", "--connect-jack-midi-input", "x:y"},
        {NO_DISPLAY});
    ASSERT_TRUE(eventually([&] { return port_exists(tester.client(), "ORVELLA:output_2"); })) << run.err();
    ASSERT_TRUE(run.wait_for_err("Running without a window")) << run.err();
    // The program connects its inputs once its audio runs, which is after the window has opened.
    ASSERT_TRUE(tester.wait_connected("ORVELLA:input_1", "tester:out"));
    ASSERT_EQ(jack_connect(tester.client(), "ORVELLA:output_1", "tester:in_1"), 0);
    ASSERT_EQ(jack_connect(tester.client(), "ORVELLA:output_2", "tester:in_2"), 0);
    tester.start_recording();
    ASSERT_TRUE(eventually([&] { return tester.recorded() >= 24000; }));
    // Peaks, not RMS: a sanitizer build can miss JACK cycles, which only leaves silent blocks.
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(test::peak(tester.channel(c), 4800, 24000), 0.8, 0.008);
    // The MIDI option is accepted, with a word on why it changes nothing.
    EXPECT_TRUE(
        contains(run.err(), "[WARN] The plugin has no MIDI input; --connect-jack-midi-input is ignored\n"));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(), 0) << run.err();
}

TEST(Program, AJackServerThatGoesAwayEndsTheProgramWithAMessage) {
    auto server = std::make_unique<test::JackServer>(48000, 256);
    ProgramRun run({"--backend", "jack"}, {NO_DISPLAY});
    ASSERT_TRUE(run.wait_for_err("Running without a window")) << run.err();
    server.reset();
    EXPECT_EQ(run.wait_exit(), 1) << run.err();
    EXPECT_TRUE(contains(run.err(), "[ERROR] The JACK server has shut down")) << run.err();
    // jackd keeps its entry in JACK's small server registry when its client leaves during the shutdown;
    // the next server of the same name reclaims the entry and, stopped in turn, frees it.
    test::JackServer reclaim(48000, 256);
}

}  // namespace
}  // namespace orvella
