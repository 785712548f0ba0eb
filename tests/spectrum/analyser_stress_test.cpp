// One thread pushes frames (and now and then resets) while another analyses. Every analysis must be
// either the floor everywhere (too few frames, or an overwrite caught) or the spectrum of a
// consistent window.
//
// A reset during a copy is the one case the count check cannot see when the writer climbs back past
// the reader's first count before its second load (the count is rewound, not versioned); the display
// then shows one mixed frame. Analyses that overlap a reset are therefore not held to the rule.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "spectrum/analyse_spectrum.h"

namespace orvella {
namespace {

// Sample of frame number c since the last reset. The phase advances by half a cycle every 8192
// frames, so a slot overwritten during a copy holds a sign-flipped sample and tearing shows in the
// bands, while every run of 4096 consecutive frames has (nearly) the same spectrum. Tabulated so
// that the writer pushes about as fast as the reader copies, which lets it lap the copies.
constexpr std::size_t PERIOD = 16384;

std::array<float, PERIOD> stress_table() {
    std::array<float, PERIOD> t{};
    for (std::size_t c = 0; c < PERIOD; ++c) {
        t[c] = static_cast<float>(
            std::sin(6.283185307179586 * 257.0 * static_cast<double>(c) / static_cast<double>(PERIOD)));
    }
    return t;
}

bool all_floor(const SpectrumBands& b) {
    for (float v : b) {
        if (v != SPECTRUM_FLOOR_DB) return false;
    }
    return true;
}

// Largest band difference from the reference, counting only bands where either is above -80 dB
// (below that, consistent windows differ by their phase alone).
float deviation(const SpectrumBands& got, const SpectrumBands& reference) {
    float worst = 0.0f;
    for (std::size_t j = 0; j < SPECTRUM_BAND_COUNT; ++j) {
        if (got[j] < -80.0f && reference[j] < -80.0f) continue;
        worst = std::max(worst, std::fabs(got[j] - reference[j]));
    }
    return worst;
}

TEST(AnalyserStress, AnalysesAreFloorOrConsistentWhileWriterRuns) {
    auto ring = std::make_shared<AnalyserRing>();
    static const std::array<float, PERIOD> table = stress_table();
    SpectrumBands reference;
    {
        auto quiet = std::make_unique<AnalyserRing>();
        for (std::uint64_t c = 0; c < 4096; ++c) quiet->push(table[c], 0.5f * table[c]);
        reference = analyse_spectrum(*quiet, 48000.0);
    }

    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> resets{0};
    std::thread writer([&] {
        std::uint64_t c = 0;
        std::uint64_t round = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            // Blocks of varied length; now and then a long burst that laps a copy, now and then a reset.
            const std::uint64_t burst = (round % 3 == 0) ? 12000 : 64 + (round * 37) % 900;
            for (std::uint64_t i = 0; i < burst; ++i, ++c)
                ring->push(table[c % PERIOD], 0.5f * table[c % PERIOD]);
            if (round % 53 == 52) {
                ring->reset();
                resets.fetch_add(1, std::memory_order_relaxed);
                c = 0;
            }
            ++round;
            std::this_thread::yield();
        }
    });

    std::uint64_t consistent = 0;
    std::uint64_t floor_only = 0;
    std::uint64_t across_reset = 0;
    float worst = 0.0f;
    // At least 1.5 s of reading, and on a starved machine on until both a consistent copy and a reset
    // have happened (within a minute), so that the counts below measure the code and not the machine's load.
    const auto start = std::chrono::steady_clock::now();
    const auto enough = start + std::chrono::milliseconds(1500);
    const auto give_up = start + std::chrono::seconds(60);
    for (auto now = start;
         now < give_up && (now < enough || consistent == 0 || resets.load(std::memory_order_relaxed) == 0);
         now = std::chrono::steady_clock::now()) {
        const std::uint64_t resets_before = resets.load(std::memory_order_relaxed);
        const SpectrumBands bands = analyse_spectrum(*ring, 48000.0);
        // The analysis read counts the writer stored (with release) after any reset it saw; this
        // fence makes that reset's tally visible to the load below.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (resets.load(std::memory_order_relaxed) != resets_before) {
            ++across_reset;
        } else if (all_floor(bands)) {
            ++floor_only;
        } else {
            ++consistent;
            worst = std::max(worst, deviation(bands, reference));
        }
    }
    stop.store(true);
    writer.join();

    EXPECT_LT(worst, 0.1f) << "a torn window reached the bands";
    EXPECT_GT(consistent, 0u);
    EXPECT_GT(resets.load(), 0u);
    RecordProperty("consistent", static_cast<int>(consistent));
    RecordProperty("floor", static_cast<int>(floor_only));
    RecordProperty("across_reset", static_cast<int>(across_reset));
}

}  // namespace
}  // namespace orvella
