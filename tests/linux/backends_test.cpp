// The three backends with a trivial callback, against real servers and devices that need no hardware:
// jackd with its dummy driver, and ALSA's file and null plugins through a private configuration.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "standalone/backends/alsa_backend.h"
#include "standalone/backends/dummy_backend.h"
#include "standalone/backends/jack_backend.h"
#include "standalone/gain_callback.h"
#include "standalone/jack_tester.h"
#include "standalone/test_helpers.h"
#include "support/jack_server.h"

namespace orvella {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::GainCallback;
using test::read_floats;
using test::write_floats;

// Covers pace, block shape, silence and a final stop in one run. The callback's counters are
// atomics because the backend's thread writes them while this one reads.
TEST(DummyBackend, DeliversSilentBlocksAtTheRequestedPaceUntilStopped) {
    GainCallback callback;                  // outlives the backend that calls it
    DummyBackend backend(2, 48000.0, 480);  // 10 ms periods
    EXPECT_EQ(backend.sample_rate(), 48000.0);
    EXPECT_EQ(backend.period_size(), 480u);
    // The callback writes into the buffers, so silent input means the backend clears them every period.
    backend.start(callback);
    std::this_thread::sleep_for(400ms);
    backend.stop();
    // Read after the stop, so this is the final count that the last check compares with.
    const std::uint64_t blocks = callback.blocks.load();
    // About 40 periods; the wide margin only separates pacing from free-running or stalling.
    EXPECT_GE(blocks, 15u);
    EXPECT_LE(blocks, 60u);
    EXPECT_EQ(callback.last_block.load(), 480u);
    EXPECT_EQ(callback.last_channel_count.load(), 2u);
    EXPECT_FALSE(callback.nonzero_input.load());
    // Time for five more periods: a thread that outlived stop() would raise the count.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(callback.blocks.load(), blocks);
}

TEST(DummyBackend, StopsPromptlyEvenWithVeryLongPeriods) {
    GainCallback callback;
    // At one frame per second a block of 65536 frames lasts over 18 hours, so a stop that waited
    // for the period to end would never pass.
    DummyBackend backend(1, 1.0, 65536);
    backend.start(callback);
    // The first block has to come before the first wait. Once it is counted, the stop falls into
    // the long wait that this test is about.
    ASSERT_TRUE(eventually([&] { return callback.blocks.load() == 1; }));
    const auto before = std::chrono::steady_clock::now();
    backend.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

TEST(JackBackend, ProcessesThroughItsPortsAndConnectsAsAsked) {
    // The server is declared first and so destroyed last, after the backend and the tester have
    // closed their clients.
    test::JackServer server(48000, 256);
    test::JackTester tester;
    StopSignal stop;
    GainCallback callback;
    JackBackend backend("ORVELLA", STEREO_LAYOUT, {"tester:out", std::nullopt, std::nullopt}, stop);
    EXPECT_EQ(backend.sample_rate(), 48000.0);
    EXPECT_EQ(backend.period_size(), 256u);
    // The port names are known before the start, because the ports are registered when the backend
    // is built.
    const std::vector<std::string> inputs = backend.input_port_names();
    const std::vector<std::string> outputs = backend.output_port_names();
    ASSERT_EQ(outputs, (std::vector<std::string>{"ORVELLA:output_1", "ORVELLA:output_2"}));
    ASSERT_EQ(inputs, (std::vector<std::string>{"ORVELLA:input_1", "ORVELLA:input_2"}));

    backend.start(callback);
    jack_client_t* c = tester.client();
    // One name on the command line feeds every input; outputs go to the physical playback ports.
    // Other clients see a new connection once the server has passed it on.
    const auto connected = [c](const std::string& port, const char* other) {
        // The port is looked up again at each try, and the answer is polled, since the connection
        // is made by one client and observed by another.
        return eventually(
            [&] { return jack_port_connected_to(jack_port_by_name(c, port.c_str()), other) != 0; });
    };
    for (const std::string& input : inputs) EXPECT_TRUE(connected(input, "tester:out")) << input;
    EXPECT_TRUE(connected(outputs[0], "system:playback_1"));
    EXPECT_TRUE(connected(outputs[1], "system:playback_2"));

    // The test adds these connections itself, next to the playback ones, to get the processed
    // signal back into the tester.
    ASSERT_EQ(jack_connect(c, outputs[0].c_str(), "tester:in_1"), 0);
    ASSERT_EQ(jack_connect(c, outputs[1].c_str(), "tester:in_2"), 0);
    // Lets the new connections take effect first. Silence recorded from before them would pull the
    // RMS down.
    std::this_thread::sleep_for(100ms);
    tester.start_recording();
    // 9600 frames are 0.2 seconds at 48 kHz.
    ASSERT_TRUE(eventually([&] { return tester.recorded() >= 9600; }));
    // The sine has an RMS of 0.8 / sqrt 2; the callback halves it and negates channel 2.
    const double expected = 0.4 / std::sqrt(2.0);
    // The expected value is about 0.283, so the 1 percent margin is about 0.003.
    EXPECT_NEAR(test::rms(tester.channel(0), 0, 9600), expected, 0.01 * expected);
    // Exact equality holds because both inputs carry the same source and negating a float loses
    // nothing. It also shows that the two channels are recorded in step: a shift of one frame
    // would fail.
    for (std::size_t i = 0; i < 9600; ++i) ASSERT_EQ(tester.channel(1)[i], -tester.channel(0)[i]) << i;
    EXPECT_TRUE(callback.nonzero_input.load());
    EXPECT_FALSE(stop.requested());
    backend.stop();
}

TEST(JackBackend, MonoOutputFeedsBothPlaybackPortsAndAListConnectsInOrder) {
    test::JackServer server(48000, 256);
    test::JackTester tester;
    StopSignal stop;
    {
        // The scope closes the first backend before the second one opens, as both ask for the
        // client name ORVELLA and the port lookups depend on it.
        GainCallback callback;
        JackBackend backend("ORVELLA", MONO_LAYOUT,
                            {"tester:out,system:capture_1", std::nullopt, std::nullopt}, stop);
        backend.start(callback);
        jack_port_t* out = jack_port_by_name(tester.client(), "ORVELLA:output_1");
        jack_port_t* in = jack_port_by_name(tester.client(), "ORVELLA:input_1");
        // With a single output, both sides of the playback pair have to be fed from the same port.
        EXPECT_TRUE(eventually([&] { return jack_port_connected_to(out, "system:playback_1") != 0; }));
        EXPECT_TRUE(eventually([&] { return jack_port_connected_to(out, "system:playback_2") != 0; }));
        EXPECT_TRUE(eventually([&] { return jack_port_connected_to(in, "tester:out") != 0; }));
        // A mono layout has one input, so the second name of the list is not used.
        EXPECT_FALSE(jack_port_connected_to(in, "system:capture_1"));
        EXPECT_TRUE(eventually([&] { return callback.last_channel_count.load() == 1; }));
    }
    // The second half has its own stop signal and callback, so nothing left by the mono run can
    // affect it.
    StopSignal stop_two;
    GainCallback callback;
    // Names are matched to inputs by position: system:capture_2 goes to input_1 and tester:out to
    // input_2, whatever the numbers in the names suggest.
    JackBackend backend("ORVELLA", STEREO_LAYOUT, {"system:capture_2,tester:out", std::nullopt, std::nullopt},
                        stop_two);
    backend.start(callback);
    jack_port_t* in_1 = jack_port_by_name(tester.client(), "ORVELLA:input_1");
    jack_port_t* in_2 = jack_port_by_name(tester.client(), "ORVELLA:input_2");
    EXPECT_TRUE(eventually([&] { return jack_port_connected_to(in_1, "system:capture_2") != 0; }));
    EXPECT_TRUE(eventually([&] { return jack_port_connected_to(in_2, "tester:out") != 0; }));
    // Checked without waiting, which is fair only because the connection of input_2, the later
    // name, has been seen by now.
    EXPECT_FALSE(jack_port_connected_to(jack_port_by_name(tester.client(), "ORVELLA:input_1"), "tester:out"));
}

TEST(JackBackend, ABufferSizeChangeReachesTheCallbackBeforeTheNextBlock) {
    test::JackServer server(48000, 256);
    test::JackTester tester;
    StopSignal stop;
    GainCallback callback;
    JackBackend backend("ORVELLA", STEREO_LAYOUT, {}, stop);
    backend.start(callback);
    // Waits for blocks to flow, so that the change hits a running stream and not one still
    // starting.
    ASSERT_TRUE(eventually([&] { return callback.blocks.load() > 0; }));
    EXPECT_EQ(callback.changed_max_frames.load(), 0u);  // nothing changed yet
    // The buffer size belongs to the server, so a request from the tester's client changes it for
    // the backend too.
    ASSERT_EQ(jack_set_buffer_size(tester.client(), 128), 0);
    ASSERT_TRUE(eventually([&] { return callback.last_block.load() == 128; }));
    // Read without polling: a block of 128 frames has been processed, so the notice must have come
    // earlier. A backend that sent it late could still show 0 here.
    EXPECT_EQ(callback.changed_max_frames.load(), 128u);
    // The notice carries the rate as well, even though only the size changed.
    EXPECT_EQ(callback.changed_rate.load(), 48000.0);
}

TEST(JackBackend, AServerThatGoesAwayRaisesTheStopWithAReason) {
    // Held by pointer so that the server can be ended in the middle of the test, while the backend
    // is still open.
    auto server = std::make_unique<test::JackServer>(48000, 256);
    StopSignal stop;
    GainCallback callback;
    JackBackend backend("ORVELLA", STEREO_LAYOUT, {}, stop);
    backend.start(callback);
    EXPECT_FALSE(backend.failure().has_value());
    server.reset();
    ASSERT_TRUE(eventually([&] { return stop.requested(); }));
    // Read as soon as the stop is seen, without polling, so the reason has to be stored before the
    // stop is raised.
    ASSERT_TRUE(backend.failure().has_value());
    // rfind with position 0 matches only at the start, so this compares the beginning and leaves
    // the rest of the message free.
    EXPECT_EQ(backend.failure()->rfind("The JACK server has shut down", 0), 0u) << *backend.failure();
    // Stopping has to return normally even when the server is already gone.
    backend.stop();
}

TEST(JackBackend, WithoutAServerOpeningFailsWithAReason) {
    // The process id makes a server name that nothing else on the machine should be using.
    const std::string name = "orvella-nobody-" + std::to_string(getpid());
    // The JACK library takes the server's name from this variable when the client gives none, so
    // the open looks for a server that does not exist.
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    StopSignal stop;
    try {
        JackBackend backend("ORVELLA", STEREO_LAYOUT, {}, stop);
        FAIL() << "opened without a server";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "could not connect to the JACK server");
    }
    // The environment is shared by the whole process, and later tests need the variable unset.
    unsetenv("JACK_DEFAULT_SERVER");
}

// What lets a thread give another real-time scheduling: CAP_SYS_NICE among the calling thread's effective
// capabilities (each thread has its own), or a process RLIMIT_RTPRIO at the priority asked for.
class RealTimePermission {
  public:
    // Takes a snapshot. granted() reports the state at construction, so a later change is seen
    // only by a new object.
    RealTimePermission() {
        syscall(SYS_capget, &header_, capabilities_.data());
        getrlimit(RLIMIT_RTPRIO, &limit_);
    }
    bool granted() const {
        // Each element holds 32 capabilities. CAP_SYS_NICE is number 23, so its bit is in the
        // first one.
        return (capabilities_[0].effective & (1u << CAP_SYS_NICE)) != 0 ||
               limit_.rlim_cur >= static_cast<rlim_t>(AlsaBackend::REAL_TIME_PRIORITY);
    }

  protected:
    // A process id of 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface splits its 64-bit sets into two 32-bit halves, so the kernel
    // fills two elements. A single one would be written past its end.
    std::array<__user_cap_data_struct, 2> capabilities_{};
    rlimit limit_{};
};

// Takes both away from this thread while it lives.
class WithoutRealTimePermission : RealTimePermission {
  public:
    // The base class has already saved the present state, which the destructor puts back. The
    // capability is this thread's own and is inherited by threads it creates, while the limit
    // holds for the whole process.
    WithoutRealTimePermission() {
        auto lowered = capabilities_;
        // Only the effective bit is cleared. The permitted set keeps it, and that is what allows
        // the destructor to raise it again.
        lowered[0].effective &= ~(1u << CAP_SYS_NICE);
        syscall(SYS_capset, &header_, lowered.data());
        // Only the soft limit drops to 0. The hard limit stays, because a process without
        // privileges can raise the soft one back up to it but can never raise the hard one.
        const rlimit none{0, limit_.rlim_max};
        setrlimit(RLIMIT_RTPRIO, &none);
    }
    ~WithoutRealTimePermission() {
        syscall(SYS_capset, &header_, capabilities_.data());
        setrlimit(RLIMIT_RTPRIO, &limit_);
    }
    // A copy would restore the state a second time, at the wrong moment.
    WithoutRealTimePermission(const WithoutRealTimePermission&) = delete;
    WithoutRealTimePermission& operator=(const WithoutRealTimePermission&) = delete;
};

// Records the scheduling of the thread that calls it.
class SchedulingCallback final : public AudioCallback {
  public:
    void stream_changed(double, std::uint32_t) override {}
    void process(float* const*, std::uint32_t, std::uint32_t) override {
        int policy = 0;
        sched_param parameters{};
        pthread_getschedparam(pthread_self(), &policy, &parameters);
        policy_.store(policy);
        priority_.store(parameters.sched_priority);
        // Counted last, so whoever sees the new count also finds the policy and priority of that
        // block stored.
        blocks.fetch_add(1);
    }
    int policy() const { return policy_.load(); }
    int priority() const { return priority_.load(); }

    std::atomic<std::uint64_t> blocks{0};

  private:
    // -1 stands for no block yet: it is no valid policy, whereas 0 is SCHED_OTHER.
    std::atomic<int> policy_{-1};
    std::atomic<int> priority_{-1};
};

// ALSA devices made of the file and null plugins. The null device has no clock, so the stream runs as fast
// as the machine allows; tests stop it once enough has passed through.
class AlsaBackendTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id keeps test runs at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("orvella-alsa-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        const std::string d = dir_.string();
        std::ofstream conf(dir_ / "asound.conf");
        // The variable set below replaces ALSA's default configuration, so the system's own file
        // has to be included for the standard definitions.
        conf << "</usr/share/alsa/alsa.conf>\n"
             << "pcm.test_out { type file slave.pcm \"null\" file \"" << d << "/out.raw\" format \"raw\" }\n"
             << "pcm.test_in { type file slave.pcm \"null\" file \"/dev/null\" infile \"" << d
             << "/in.raw\" format \"raw\" }\n"
             // Exactly two channels: a device that cannot play mono.
             << "pcm.test_stereo_only { type multi slaves.a { pcm \"test_out\" channels 2 }\n"
             << "  bindings.0 { slave a channel 0 } bindings.1 { slave a channel 1 } }\n"
             // Integer samples only: the file holds 16-bit words.
             << "pcm.test_s16 { type linear slave { pcm \"test_out\" format S16_LE } }\n";
        // Closing flushes the text to disk before ALSA is pointed at the file.
        conf.close();
        setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(dir_);
        unsetenv("ALSA_CONFIG_PATH");
    }
    void SetUp() override {
        // A file left by the test before would pass for this one's signal. Removing a file that is
        // not there is no error.
        std::filesystem::remove(dir_ / "out.raw");
        std::filesystem::remove(dir_ / "in.raw");
    }

    // Runs the backend until the callback has seen `frames` frames.
    static void run_for(AlsaBackend& backend, GainCallback& callback, std::uint64_t frames) {
        backend.start(callback);
        ASSERT_TRUE(eventually([&] { return callback.total_frames.load() >= frames; }));
        // Stopping comes before the callers read the output file. The stream goes on until the
        // stop takes effect, so the file may hold more than `frames` frames, and callers check for
        // a minimum.
        backend.stop();
    }

    static inline std::filesystem::path dir_;
};

TEST_F(AlsaBackendTest, CapturesFromTheInputAndPlaysTheProcessedSignal) {
    constexpr std::size_t FRAMES = 4800;
    std::vector<float> input(FRAMES * 2);
    // Samples are interleaved, left then right. The left one changes from frame to frame so that a
    // shift or a dropped frame shows, and the right one is constant so that swapped channels show.
    for (std::size_t i = 0; i < FRAMES; ++i) {
        input[2 * i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
        input[2 * i + 1] = 0.25f;
    }
    // The input has to be on disk before the backend opens the device that reads it.
    write_floats(dir_ / "in.raw", input);
    StopSignal stop;
    GainCallback callback;
    AlsaBackend backend(STEREO_LAYOUT, {"test_in", "test_out", 48000.0, 480}, stop);
    EXPECT_EQ(backend.period_size(), 480u);
    EXPECT_EQ(backend.sample_rate(), 48000.0);
    run_for(backend, callback, FRAMES);
    const std::vector<float> output = read_floats(dir_ / "out.raw");
    // Two periods of silence ahead, then frame for frame what was read, processed.
    constexpr std::size_t AHEAD = 2 * 480;
    // Two samples per frame: 2 * (960 + 4800) = 11520 floats at least.
    ASSERT_GE(output.size(), 2 * (AHEAD + FRAMES));
    for (std::size_t i = 0; i < 2 * AHEAD; ++i) ASSERT_EQ(output[i], 0.0f) << i;
    for (std::size_t i = 0; i < FRAMES; ++i) {
        // Halving a float of this size is exact and the file stores raw floats, so no tolerance is
        // needed.
        ASSERT_EQ(output[2 * (AHEAD + i)], 0.5f * input[2 * i]) << i;
        ASSERT_EQ(output[2 * (AHEAD + i) + 1], -0.125f) << i;
    }
    EXPECT_FALSE(stop.requested());
}

TEST_F(AlsaBackendTest, WithoutAnInputDeviceTheInputIsSilent) {
    StopSignal stop;
    GainCallback callback;
    AlsaBackend backend(STEREO_LAYOUT, {std::nullopt, "test_out", 44100.0, 256}, stop);
    run_for(backend, callback, 4096);
    EXPECT_FALSE(callback.nonzero_input.load());
    const std::vector<float> output = read_floats(dir_ / "out.raw");
    // Without this check an empty file would pass the loop below.
    ASSERT_GE(output.size(), 4096u * 2);
    for (float sample : output) ASSERT_EQ(sample, 0.0f);
}

TEST_F(AlsaBackendTest, MonoLayoutOnAStereoOnlyDeviceIsHeardOnBothSides) {
    // One value throughout: halved, it has to appear as 0.25 on both sides.
    write_floats(dir_ / "in.raw", std::vector<float>(4096, 0.5f));
    StopSignal stop;
    GainCallback callback;
    AlsaBackend backend(MONO_LAYOUT, {"test_in", "test_stereo_only", 48000.0, 256}, stop);
    run_for(backend, callback, 2048);
    // The callback still sees the layout's one channel; spreading it over two happens after it.
    EXPECT_EQ(callback.last_channel_count.load(), 1u);
    const std::vector<float> output = read_floats(dir_ / "out.raw");
    // Two device channels per frame, two periods of silence ahead; a stop may cut the last period short.
    constexpr std::size_t AHEAD = 2 * 256;
    // With 2048 frames processed this is 2560, so the file may hold from 4608 to 5120 floats.
    const std::uint64_t frames = callback.total_frames.load() + AHEAD;
    EXPECT_LE(output.size(), 2 * frames);
    EXPECT_GE(output.size(), 2 * (frames - 256));
    ASSERT_GE(output.size(), 2 * (AHEAD + 2048));
    for (std::size_t i = 0; i < 2048 * 2; ++i) ASSERT_EQ(output[2 * AHEAD + i], 0.25f) << i;
}

TEST_F(AlsaBackendTest, IntegerOnlyDevicesGetClippedIntegerSamples) {
    std::vector<float> input(1024 * 2);
    for (std::size_t i = 0; i < 1024; ++i) {
        input[2 * i] = 4.0f;  // halved to 2.0: beyond full scale
        input[2 * i + 1] = 0.5f;
    }
    write_floats(dir_ / "in.raw", input);
    StopSignal stop;
    GainCallback callback;
    AlsaBackend backend(STEREO_LAYOUT, {"test_in", "test_s16", 48000.0, 256}, stop);
    run_for(backend, callback, 1024);
    // The file holds 16-bit words here, so it is read directly and not as floats.
    std::ifstream in(dir_ / "out.raw", std::ios::binary);
    constexpr std::size_t AHEAD = 2 * 256;
    std::vector<std::int16_t> words((AHEAD + 1024) * 2);
    in.read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(words.size() * 2));
    // A file shorter than the 3072 words asked for leaves the stream failed and ends the test
    // here.
    ASSERT_TRUE(in.good());
    for (std::size_t i = 0; i < 1024; ++i) {
        // 2.0 has to stop at the largest 16-bit value; a plain conversion would wrap round.
        ASSERT_EQ(words[2 * (AHEAD + i)], 32767) << i;
        // 0.5 becomes -0.25, and -0.25 * 32768 = -8192. The margin leaves room for scaling and
        // rounding.
        ASSERT_NEAR(words[2 * (AHEAD + i) + 1], -8192, 2) << i;
    }
}

TEST_F(AlsaBackendTest, TheAudioThreadRunsRealTimeWhereAllowedAndTheStartSaysSoWhereNot) {
    const std::string refused =
        "[WARN] The ALSA audio thread runs at normal priority: real-time scheduling (SCHED_FIFO, priority " +
        std::to_string(AlsaBackend::REAL_TIME_PRIORITY) + ") was refused: Operation not permitted\n";
    // The scheduling that blocks begun after the start ran with, and what the start logged.
    const auto run = [](std::string& log) {
        StopSignal stop;
        SchedulingCallback callback;
        AlsaBackend backend(STEREO_LAYOUT, {std::nullopt, "test_out", 48000.0, 256}, stop);
        // Only the start is captured, so the warning has to be written before start() returns.
        testing::internal::CaptureStderr();
        backend.start(callback);
        log = testing::internal::GetCapturedStderr();
        const std::uint64_t begun = callback.blocks.load();
        // A block may be under way when the count is read, and it may have begun before the
        // scheduling was settled. The second block from there surely began afterwards.
        EXPECT_TRUE(eventually([&] { return callback.blocks.load() >= begun + 2; }));
        backend.stop();
        return std::pair{callback.policy(), callback.priority()};
    };
    std::string log;
    const auto [policy, priority] = run(log);
    // The outcome depends on the machine, so the first run is held to whatever this thread is
    // permitted.
    if (RealTimePermission().granted()) {
        EXPECT_EQ(policy, SCHED_FIFO);
        EXPECT_EQ(priority, AlsaBackend::REAL_TIME_PRIORITY);
        EXPECT_EQ(log, "");
    } else {
        EXPECT_EQ(policy, SCHED_OTHER);
        EXPECT_EQ(log, refused);
    }
    // The second run takes the permission away, so the refusal is tested on every machine, even
    // for a privileged user. The old state returns when the test ends.
    const WithoutRealTimePermission without;
    // Proves that the permission is really gone; otherwise the checks below would blame the
    // backend.
    ASSERT_FALSE(RealTimePermission().granted());
    const auto [refused_policy, refused_priority] = run(log);
    EXPECT_EQ(refused_policy, SCHED_OTHER);
    // Normal scheduling has no real-time priority, so the system reports 0.
    EXPECT_EQ(refused_priority, 0);
    EXPECT_EQ(log, refused);
}

TEST_F(AlsaBackendTest, UnknownOrEmptyDeviceNamesFailWithTheName) {
    StopSignal stop;
    // Each message is only the beginning of the expected text. The last case has a good output
    // device, so the failure can only come from the input.
    const std::vector<std::pair<SystemAudioSettings, std::string>> cases = {
        {{std::nullopt, "no_such_device", 48000.0, 512}, "could not open the output device 'no_such_device'"},
        {{std::nullopt, "", 48000.0, 512}, "the output device name is empty"},
        {{"no_such_input", "test_out", 48000.0, 512}, "could not open the input device 'no_such_input'"},
    };
    for (const auto& [settings, message] : cases) {
        try {
            AlsaBackend backend(STEREO_LAYOUT, settings, stop);
            // Unlike FAIL, this records the failure and goes on with the other cases.
            ADD_FAILURE() << message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace orvella
