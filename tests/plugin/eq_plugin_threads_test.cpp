// The audio side processes and resets while another thread reads what an editor reads: the peak
// and sample-rate cells, the parameters' values and the analyser ring.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "plugin/eq_plugin.h"
#include "spectrum/analyse_spectrum.h"

namespace orvella {
namespace {

TEST(EqPluginThreads, EditorReadsWhileAudioRuns) {
    EqPlugin plugin;
    plugin.initialise(48000.0f);
    plugin.reset();

    // 1500 Hz, 0.5 full scale: at default settings the output is the input.
    constexpr std::size_t BLOCK = 256;
    std::vector<float> wave(BLOCK * 32);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        wave[i] =
            static_cast<float>(0.5 * std::sin(6.283185307179586 * 1500.0 * static_cast<double>(i) / 48000.0));
    }

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::array<float, BLOCK> l{}, r{};
        std::array<float*, 2> channels{l.data(), r.data()};
        std::size_t block = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            const std::size_t at = (block % 32) * BLOCK;
            std::copy_n(wave.begin() + static_cast<std::ptrdiff_t>(at), BLOCK, l.begin());
            std::copy_n(wave.begin() + static_cast<std::ptrdiff_t>(at), BLOCK, r.begin());
            plugin.process(channels, BLOCK);
            if (++block % 400 == 0) plugin.reset();
        }
    });

    // The editor holds its own references, as the editor factory hands them out.
    const auto peak = plugin.peak();
    const auto rate = plugin.sample_rate();
    const auto ring = plugin.ring();
    const auto params = plugin.params();
    std::size_t analysed = 0;
    const std::size_t tone_band = [] {
        std::size_t j = 0;
        while (j + 1 < SPECTRUM_BAND_COUNT && band_low_hz(j + 1) <= 1500.0) ++j;
        return j;
    }();
    // At least 800 ms of reading, and on a starved machine on until an analysis has seen the tone
    // (within a minute), so that the count below measures the code and not the machine's load.
    const auto start = std::chrono::steady_clock::now();
    const auto enough = start + std::chrono::milliseconds(800);
    const auto give_up = start + std::chrono::seconds(60);
    for (auto now = start; now < give_up && (now < enough || analysed == 0);
         now = std::chrono::steady_clock::now()) {
        const float p = peak->load();
        ASSERT_GE(p, 0.0f);
        ASSERT_LE(p, 0.5001f);
        ASSERT_EQ(rate->load(), 48000.0f);
        ASSERT_EQ(params->volume.plain(), 0.0f);
        const SpectrumBands bands = analyse_spectrum(*ring, static_cast<double>(rate->load()));
        if (bands[tone_band] != SPECTRUM_FLOOR_DB) {
            ++analysed;
            ASSERT_NEAR(bands[tone_band], -6.02f, 0.05f);
        }
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(analysed, 0u);
}

}  // namespace
}  // namespace orvella
