// The WASAPI backend in this test's own process under wine, whose audio driver plays into and records from
// ALSA file devices: the configuration that ALSA_CONFIG_PATH names (a private file, never the user's own)
// is written here before WASAPI is first touched, since wine's driver reads it once. The file devices have
// no clock, so streams run faster than real time: the tests check content and order, not timing.
#include "standalone/backends/wasapi_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/gesture_queue.h"
#include "plugin/eq_plugin.h"
#include "standalone/gain_callback.h"
#include "standalone/plugin_audio.h"
#include "standalone/test_helpers.h"
#include "support/allocation_counter.h"

namespace orvella {
namespace {

using test::eventually;
using test::GainCallback;
using test::read_floats;
using test::write_floats;

// What wine calls the endpoints of ALSA's default device.
const std::string OUTPUT_ENDPOINT = "Out: default";
const std::string INPUT_ENDPOINT = "In: default";

class WasapiBackendTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const char* config = std::getenv("ALSA_CONFIG_PATH");
        ASSERT_NE(config, nullptr) << "ALSA_CONFIG_PATH must name the file this suite writes";
        // The configuration speaks of Unix paths; wine shows the Unix root as drive Z:.
        unix_dir_ = std::filesystem::path(config).parent_path().generic_string();
        std::filesystem::create_directories(windows_path("."));
        std::ofstream conf(windows_path(std::filesystem::path(config).filename().string()));
        conf << "</usr/share/alsa/alsa.conf>\n"
             << "pcm.test_out { type file slave.pcm \"null\" file \"" << unix_dir_
             << "/out.raw\" format \"raw\" }\n"
             << "pcm.test_in { type file slave.pcm \"null\" file \"/dev/null\" infile \"" << unix_dir_
             << "/in.raw\" format \"raw\" }\n"
             << "pcm.!default { type asym playback.pcm \"test_out\" capture.pcm \"test_in\" }\n";
    }
    void SetUp() override {
        std::filesystem::remove(windows_path("out.raw"));
        write_floats(windows_path("in.raw"), {});
    }

    static std::filesystem::path windows_path(const std::string& name) {
        std::string path = "Z:" + unix_dir_ + "/" + name;
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    // Runs the backend until the callback has seen `frames` frames; what reached the output file.
    static std::vector<float> run_for(WasapiBackend& backend, GainCallback& callback, std::uint64_t frames) {
        backend.start(callback);
        EXPECT_TRUE(eventually([&] { return callback.total_frames.load() >= frames; }));
        backend.stop();
        return read_floats(windows_path("out.raw"));
    }

    static inline std::string unix_dir_;
};

TEST_F(WasapiBackendTest, ListsTheActiveEndpointsByFriendlyName) {
    EXPECT_EQ(wasapi_device_names(WasapiDirection::Output), std::vector<std::string>{OUTPUT_ENDPOINT});
    EXPECT_EQ(wasapi_device_names(WasapiDirection::Input), std::vector<std::string>{INPUT_ENDPOINT});
}

TEST_F(WasapiBackendTest, TheDefaultOutputRunsAtItsMixFormatWithSilenceForInput) {
    StopSignal stop;
    GainCallback callback;
    WasapiBackend backend(STEREO_LAYOUT, {std::nullopt, std::nullopt, 48000.0, 480}, stop);
    EXPECT_EQ(backend.output_name(), OUTPUT_ENDPOINT);
    EXPECT_FALSE(backend.input_name().has_value());
    // wine's mix format: float, stereo, 48 kHz, 10 ms periods.
    EXPECT_EQ(backend.sample_rate(), 48000.0);
    EXPECT_EQ(backend.output_channels(), 2u);
    EXPECT_EQ(backend.period_size(), 480u);
    const std::vector<float> output = run_for(backend, callback, 9600);
    EXPECT_FALSE(callback.nonzero_input.load());
    EXPECT_LE(callback.last_block.load(), 480u);
    EXPECT_EQ(callback.last_channel_count.load(), 2u);
    ASSERT_GE(output.size(), 2u * 4800);
    EXPECT_EQ(test::peak(output, 0, output.size()), 0.0);
    EXPECT_FALSE(stop.requested());
    EXPECT_FALSE(backend.failure().has_value());
}

// The input's left channel counts frames, so every output frame tells which input frame it came from.
constexpr float COUNT_STEP = 1.0f / (1 << 20);

TEST_F(WasapiBackendTest, CapturedFramesComeOutProcessedAndInOrder) {
    // Longer than the test runs: the file plugin repeats its last buffer once its input file has ended.
    constexpr std::size_t FRAMES = 480000;
    std::vector<float> input(2 * FRAMES);
    for (std::size_t i = 0; i < FRAMES; ++i) {
        input[2 * i] = static_cast<float>(i + 1) * COUNT_STEP;
        input[2 * i + 1] = 0.25f;
    }
    write_floats(windows_path("in.raw"), input);
    StopSignal stop;
    GainCallback callback;
    WasapiBackend backend(STEREO_LAYOUT, {INPUT_ENDPOINT, OUTPUT_ENDPOINT, 48000.0, 480}, stop);
    EXPECT_EQ(backend.input_name(), INPUT_ENDPOINT);
    const std::vector<float> output = run_for(backend, callback, 48000);
    EXPECT_TRUE(callback.nonzero_input.load());
    // Silence until the input arrives (and where it fell behind), else the callback's work on frames that
    // only move forward. Frames may be missing where the input ran ahead and its oldest frames gave way.
    std::size_t processed = 0;
    float last = 0.0f;
    for (std::size_t i = 0; i + 1 < output.size(); i += 2) {
        if (output[i] == 0.0f && output[i + 1] == 0.0f) continue;
        ASSERT_EQ(output[i + 1], -0.125f) << i / 2;
        const float counted = output[i] * 2.0f;
        ASSERT_GT(counted, last) << i / 2;
        ASSERT_EQ(std::fmod(counted, COUNT_STEP), 0.0f) << i / 2;
        last = counted;
        ++processed;
    }
    EXPECT_GE(processed, 24000u);
    EXPECT_FALSE(stop.requested());
}

TEST_F(WasapiBackendTest, AMonoLayoutIsHeardOnBothDeviceChannels) {
    std::vector<float> input(2 * 48000);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = i % 2 == 0 ? 0.5f : -1.0f;
    write_floats(windows_path("in.raw"), input);
    StopSignal stop;
    GainCallback callback;
    WasapiBackend backend(MONO_LAYOUT, {INPUT_ENDPOINT, std::nullopt, 48000.0, 480}, stop);
    EXPECT_EQ(backend.output_channels(), 2u);
    const std::vector<float> output = run_for(backend, callback, 24000);
    EXPECT_EQ(callback.last_channel_count.load(), 1u);
    // The one input channel is the device's first; the one output goes to both device channels.
    std::size_t heard = 0;
    for (std::size_t i = 0; i + 1 < output.size(); i += 2) {
        ASSERT_EQ(output[i], output[i + 1]) << i / 2;
        if (output[i] != 0.0f) {
            ASSERT_EQ(output[i], 0.25f) << i / 2;
            ++heard;
        }
    }
    EXPECT_GE(heard, 12000u);
}

// The audio thread with the equaliser behind it, input and output running: once the stream is under
// way, no allocation happens anywhere in the program while audio goes through (wine's own threads
// allocate from its heaps, which are not counted).
TEST_F(WasapiBackendTest, TheAudioThreadAllocatesNothingWhileAudioGoesThrough) {
    if (!test::ALLOCATIONS_COUNTED) GTEST_SKIP() << "the sanitizer's allocator is not replaced";
    write_floats(windows_path("in.raw"), std::vector<float>(2 * 480000, 0.25f));
    StopSignal stop;
    EqPlugin plugin;
    auto gestures = std::make_unique<GestureQueue>();
    PluginAudio audio(plugin, *gestures);
    WasapiBackend backend(STEREO_LAYOUT, {INPUT_ENDPOINT, OUTPUT_ENDPOINT, 48000.0, 480}, stop);
    audio.prepare(backend.sample_rate());
    backend.start(audio);
    ASSERT_TRUE(eventually([&] {
        return std::filesystem::exists(windows_path("out.raw")) &&
               std::filesystem::file_size(windows_path("out.raw")) > 48000 * 8;
    }));
    const std::uintmax_t before = std::filesystem::file_size(windows_path("out.raw"));
    long allocations = 0;
    {
        const test::AllocationCount count;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        allocations = count.count();
    }
    const std::uintmax_t after = std::filesystem::file_size(windows_path("out.raw"));
    backend.stop();
    EXPECT_EQ(allocations, 0);
    // A quarter second of audio at least went through meanwhile.
    EXPECT_GE(after - before, 12000u * 8);
    EXPECT_FALSE(backend.failure().has_value());
}

TEST_F(WasapiBackendTest, AnEmptyOrUnknownDeviceNameFailsWithTheNameAndListsTheDevices) {
    struct Case {
        SystemAudioSettings settings;
        std::string reason;
        std::string listing;
    };
    const std::vector<Case> cases = {
        {{std::nullopt, "", 48000.0, 512}, "the output device name is empty", "output"},
        {{std::nullopt, "nowhere", 48000.0, 512}, "there is no output device named 'nowhere'", "output"},
        {{"", std::nullopt, 48000.0, 512}, "the input device name is empty", "input"},
        {{"Größe 名前", std::nullopt, 48000.0, 512}, "there is no input device named 'Größe 名前'", "input"},
    };
    for (const Case& k : cases) {
        StopSignal stop;
        testing::internal::CaptureStderr();
        try {
            WasapiBackend backend(STEREO_LAYOUT, k.settings, stop);
            ADD_FAILURE() << k.reason;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), k.reason);
        }
        std::string log = testing::internal::GetCapturedStderr();
        log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
        const std::string endpoint = k.listing == "output" ? OUTPUT_ENDPOINT : INPUT_ENDPOINT;
        EXPECT_EQ(log, "[INFO] The available " + k.listing + " devices are:\n[INFO]   " + endpoint + "\n")
            << k.reason;
    }
}

TEST_F(WasapiBackendTest, ARateTheDeviceTakesIsUsedAndOtherwiseItsOwnRateAndPeriodAreReported) {
    // wine's shared mode converts most rates; at 1 Hz it cannot start a stream, so the mix rate is used.
    struct Case {
        double rate;
        std::uint32_t period_size;
        double used_rate;
        std::uint32_t used_period;
        std::string log;
    };
    const std::vector<Case> cases = {
        {48000.0, 480, 48000.0, 480, ""},
        {44100.0, 512, 44100.0, 441,
         "[INFO] The output device 'Out: default' takes periods of 441 frames in shared mode; --period-size "
         "512 "
         "is not used\n"},
        {1.0, 480, 48000.0, 480,
         "[INFO] The output device 'Out: default' runs at 48000 Hz in shared mode; --sample-rate 1 is not "
         "used\n"},
    };
    for (const Case& k : cases) {
        StopSignal stop;
        testing::internal::CaptureStderr();
        WasapiBackend backend(STEREO_LAYOUT, {std::nullopt, std::nullopt, k.rate, k.period_size}, stop);
        std::string log = testing::internal::GetCapturedStderr();
        log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
        EXPECT_EQ(backend.sample_rate(), k.used_rate) << k.rate;
        EXPECT_EQ(backend.period_size(), k.used_period) << k.rate;
        EXPECT_EQ(log, k.log) << k.rate;
    }
}

}  // namespace
}  // namespace orvella
