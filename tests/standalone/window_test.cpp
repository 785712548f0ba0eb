// The program with its editor window under a private Xvfb: size, closing as a window manager does, the
// mono layout, and a parameter turned in the window heard in the audio.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "standalone/jack_tester.h"
#include "standalone/program_display.h"
#include "standalone/program_run.h"
#include "standalone/test_helpers.h"
#include "support/jack_server.h"
#include "support/xvfb_server.h"

namespace orvella {
namespace {

using namespace std::chrono_literals;
using test::drag;
using test::eventually;
using test::ProgramDisplay;
using test::ProgramRun;

const std::string NO_JACK = "JACK_DEFAULT_SERVER=orvella-nobody-" + std::to_string(getpid());

TEST(ProgramWindow, OpensAtTheScaledSizeAndClosingItEndsTheProgram) {
    test::XvfbServer xvfb;
    ProgramDisplay display;
    struct Case {
        const char* scale;
        int width;
        int height;
    };
    for (const Case& k : {Case{"1", 800, 418}, Case{"2", 1600, 836}, Case{"1.5", 1200, 627}}) {
        ProgramRun run({"--backend", "dummy", "--dpi-scale", k.scale}, {NO_JACK});
        xcb_window_t window = 0;
        ASSERT_TRUE(eventually([&] { return (window = display.find("ORVELLA")) != 0; })) << run.err();
        EXPECT_EQ(display.size(window), std::make_pair(k.width, k.height)) << k.scale;
        EXPECT_TRUE(run.running());
        display.request_close(window);
        EXPECT_EQ(run.wait_exit(), 0) << run.err();
        EXPECT_EQ(run.err(), "") << k.scale;  // a dummy chosen on purpose says nothing
        EXPECT_EQ(display.find("ORVELLA"), 0u);
    }
}

TEST(ProgramWindow, JackWithoutAServerEndsWithoutAWindow) {
    test::XvfbServer xvfb;
    ProgramRun run({"--backend", "jack"}, {NO_JACK});
    EXPECT_EQ(run.wait_exit(), 1);
    // One line and nothing else: the editor was never opened.
    EXPECT_EQ(run.err(),
              "[ERROR] Could not initialize the JACK backend: could not connect to the JACK server\n");
}

TEST(ProgramWindow, SigtermClosesTheWindowAndEndsCleanly) {
    test::XvfbServer xvfb;
    ProgramDisplay display;
    ProgramRun run({"--backend", "dummy"}, {NO_JACK});
    ASSERT_TRUE(eventually([&] { return display.find("ORVELLA") != 0; })) << run.err();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait_exit(), 0) << run.err();
}

TEST(ProgramWindow, AVolumeDragInTheWindowIsHeardAtTheNextBlocks) {
    test::XvfbServer xvfb;
    ProgramDisplay display;
    test::JackServer server(48000, 1024, "window");
    test::JackTester tester;
    ProgramRun run({"--backend", "jack", "--connect-jack-inputs", "tester:out"});
    xcb_window_t window = 0;
    ASSERT_TRUE(eventually([&] { return (window = display.find("ORVELLA")) != 0; })) << run.err();
    ASSERT_TRUE(
        eventually([&] { return jack_port_by_name(tester.client(), "ORVELLA:output_2") != nullptr; }));
    // The program connects its inputs once its audio runs, which is after the window has opened.
    ASSERT_TRUE(tester.wait_connected("ORVELLA:input_1", "tester:out"));
    ASSERT_EQ(jack_connect(tester.client(), "ORVELLA:output_1", "tester:in_1"), 0);
    ASSERT_EQ(jack_connect(tester.client(), "ORVELLA:output_2", "tester:in_2"), 0);

    tester.start_recording();
    ASSERT_TRUE(eventually([&] { return tester.recorded() >= 9600; }));
    // Levels are peaks: a sanitizer build can miss JACK cycles, which only leaves silent blocks.
    const double before = test::peak(tester.channel(0), 0, 9600);
    EXPECT_NEAR(before, 0.8, 0.01);

    // The VOLUME knob dragged down by 40 units: 40 x 1/200 of its travel down from 0 dB, whose position
    // is 24/36 of the -24..+12 dB range, so -7.2 dB.
    drag(window, 688, 305, 345);
    // The window takes the drag as fast as it draws (slowly under sanitizers): wait for the level to
    // reach the target, then make sure it stays there.
    const auto measure = [&] {
        tester.start_recording();
        EXPECT_TRUE(eventually([&] { return tester.recorded() >= 4800; }));
        std::array<double, 2> gains{};
        for (int c = 0; c < 2; ++c)
            gains[c] = 20.0 * std::log10(test::peak(tester.channel(c), 0, 4800) / before);
        return gains;
    };
    std::array<double, 2> gains{};
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
        std::this_thread::sleep_for(100ms);
        gains = measure();
    } while (std::abs(gains[0] + 7.2) > 0.05 && std::chrono::steady_clock::now() < deadline);
    std::this_thread::sleep_for(1s);
    gains = measure();
    EXPECT_NEAR(gains[0], -7.2, 0.05);
    EXPECT_NEAR(gains[1], -7.2, 0.05);
    display.request_close(window);
    EXPECT_EQ(run.wait_exit(), 0) << run.err();
}

TEST(ProgramWindow, MonoLayoutRunsOneInputAndOneOutput) {
    test::XvfbServer xvfb;
    ProgramDisplay display;
    test::JackServer server(48000, 1024, "monowindow");
    test::JackTester tester;
    ProgramRun run({"--backend", "jack", "--audio-layout", "2", "--connect-jack-inputs", "tester:out"});
    ASSERT_TRUE(eventually([&] { return display.find("ORVELLA") != 0; })) << run.err();
    ASSERT_TRUE(
        eventually([&] { return jack_port_by_name(tester.client(), "ORVELLA:output_1") != nullptr; }));
    EXPECT_NE(jack_port_by_name(tester.client(), "ORVELLA:input_1"), nullptr);
    EXPECT_EQ(jack_port_by_name(tester.client(), "ORVELLA:input_2"), nullptr);
    EXPECT_EQ(jack_port_by_name(tester.client(), "ORVELLA:output_2"), nullptr);
    // The program connects its inputs once its audio runs, which is after the window has opened.
    ASSERT_TRUE(tester.wait_connected("ORVELLA:input_1", "tester:out"));
    ASSERT_EQ(jack_connect(tester.client(), "ORVELLA:output_1", "tester:in_1"), 0);
    tester.start_recording();
    ASSERT_TRUE(eventually([&] { return tester.recorded() >= 9600; }));
    EXPECT_NEAR(test::peak(tester.channel(0), 0, 9600), 0.8, 0.01);
    display.request_close(display.find("ORVELLA"));
    EXPECT_EQ(run.wait_exit(), 0) << run.err();
}

}  // namespace
}  // namespace orvella
