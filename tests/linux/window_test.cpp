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
#include <optional>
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
        // A window manager is asked to keep that size, so the panel is never stretched unevenly.
        EXPECT_EQ(display.fixed_size(window), (std::array<int, 4>{k.width, k.height, k.width, k.height}))
            << k.scale;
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

// The program's JACK client opens at one cycle of the server and then waits in jack_activate for the
// next; with a cycle of about a second there is ample time to stop the server (SIGSTOP) right there. Held
// so, the audio has not started, and no window may show yet. Let go (SIGCONT), the audio starts and
// the window opens; killed instead (SIGKILL), jack_activate fails for real: a chosen JACK backend then
// ends the program without a window, and "auto" moves on to the next backend.
TEST(ProgramWindow, TheAudioStartsBeforeTheWindowOpens) {
    test::XvfbServer xvfb;
    ProgramDisplay display;
    const test::AlsaConfig alsa;  // no sound card: ALSA fails to open, "auto" ends at the dummy
    enum class Then { Resume, Kill };
    struct Case {
        const char* what;
        const char* backend;
        Then then;
    };
    const Case cases[] = {
        {"JACK starts once the server goes on", "jack", Then::Resume},
        {"JACK that cannot activate ends the program", "jack", Then::Kill},
        {"auto passes over JACK that cannot activate", "auto", Then::Kill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = std::make_unique<test::JackServer>(4000, 4096);
        jack_status_t status{};
        jack_client_t* watcher = jack_client_open("watcher", JackNoStartServer, &status);
        ASSERT_NE(watcher, nullptr);
        ProgramRun run({"--backend", c.backend}, {alsa.env()});
        ASSERT_TRUE(
            eventually([&] { return jack_port_by_name(watcher, "ORVELLA:output_2") != nullptr; }, 15s, 1ms))
            << run.err();
        kill(server->pid(), SIGSTOP);
        struct Resume {
            pid_t pid;
            ~Resume() { kill(pid, SIGCONT); }
        } resume_on_failure{server->pid()};
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(display.find("ORVELLA"), 0u) << "a window before the audio started";
        EXPECT_TRUE(run.running());

        if (c.then == Then::Resume) {
            kill(server->pid(), SIGCONT);
            xcb_window_t window = 0;
            ASSERT_TRUE(eventually([&] { return (window = display.find("ORVELLA")) != 0; })) << run.err();
            display.request_close(window);
            EXPECT_EQ(run.wait_exit(), 0) << run.err();
            EXPECT_EQ(run.err(), "");
            jack_client_close(watcher);
            continue;
        }
        kill(server->pid(), SIGKILL);
        if (std::string(c.backend) == "jack") {
            EXPECT_EQ(run.wait_exit(), 1);
            EXPECT_EQ(run.err(),
                      "[ERROR] Could not initialize the JACK backend: could not activate the JACK client\n");
            EXPECT_EQ(display.find("ORVELLA"), 0u);
        } else {
            xcb_window_t window = 0;
            ASSERT_TRUE(eventually([&] { return (window = display.find("ORVELLA")) != 0; })) << run.err();
            EXPECT_TRUE(run.running()) << "the lost JACK server must not stop the dummy that replaced it";
            display.request_close(window);
            EXPECT_EQ(run.wait_exit(), 0) << run.err();
            EXPECT_TRUE(test::contains(run.err(),
                                       "[ERROR] Could not initialize either the JACK or the ALSA backends, "
                                       "falling back to the dummy audio backend: could not open the output "
                                       "device 'default': "))
                << run.err();
        }
        jack_client_close(watcher);
        // A killed jackd keeps its entry in JACK's small server registry; the next server of the same
        // name reclaims it and, stopped in turn, frees it.
        server.reset();
        test::JackServer reclaim(48000, 256);
    }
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
    test::JackServer server(48000, 1024);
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
    test::JackServer server(48000, 1024);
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
