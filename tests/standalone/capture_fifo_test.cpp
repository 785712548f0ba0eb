// The capture FIFO between an input device and the output's blocks: order across the ring's end, the
// oldest frames giving way when it is full, silence where it runs out, and the device's channels mapped
// onto the layout's.
#include "standalone/backends/capture_fifo.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orvella {
namespace {

// Planar channels of a fixed length, as a backend hands them to its callback.
struct Block {
    Block(std::uint32_t channels, std::uint32_t frames)
        : samples(channels, std::vector<float>(frames, -1.0f)) {
        for (auto& channel : samples) pointers.push_back(channel.data());
    }
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

// Interleaved stereo frames whose left sample counts from `first` and whose right is its negative.
std::vector<float> counted_frames(float first, std::uint32_t frames) {
    std::vector<float> interleaved;
    for (std::uint32_t i = 0; i < frames; ++i) {
        interleaved.push_back(first + static_cast<float>(i));
        interleaved.push_back(-(first + static_cast<float>(i)));
    }
    return interleaved;
}

TEST(CaptureFifo, FramesComeOutInOrderAcrossTheRingsEndThenSilence) {
    CaptureFifo fifo(5, 2);
    Block block(2, 4);
    // Three rounds of three in, three out: the second and third wrap around the five frames of room.
    for (float first : {1.0f, 4.0f, 7.0f}) {
        fifo.push(counted_frames(first, 3).data(), 2, 3);
        EXPECT_EQ(fifo.frames(), 3u);
        fifo.pop(block.pointers.data(), 2, 3);
        EXPECT_EQ(block.samples[0], (std::vector<float>{first, first + 1, first + 2, -1.0f})) << first;
        EXPECT_EQ(block.samples[1], (std::vector<float>{-first, -first - 1, -first - 2, -1.0f})) << first;
    }
    // Two frames held, four asked for: the rest of the block is silence, and the FIFO is empty.
    fifo.push(counted_frames(10.0f, 2).data(), 2, 2);
    fifo.pop(block.pointers.data(), 2, 4);
    EXPECT_EQ(block.samples[0], (std::vector<float>{10.0f, 11.0f, 0.0f, 0.0f}));
    EXPECT_EQ(block.samples[1], (std::vector<float>{-10.0f, -11.0f, 0.0f, 0.0f}));
    EXPECT_EQ(fifo.frames(), 0u);
}

TEST(CaptureFifo, WhenFullTheOldestFramesGiveWay) {
    CaptureFifo fifo(4, 2);
    fifo.push(counted_frames(1.0f, 3).data(), 2, 3);
    fifo.push(counted_frames(4.0f, 4).data(), 2, 4);  // seven frames into four of room
    EXPECT_EQ(fifo.frames(), 4u);
    Block block(2, 4);
    fifo.pop(block.pointers.data(), 2, 4);
    EXPECT_EQ(block.samples[0], (std::vector<float>{4.0f, 5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(block.samples[1], (std::vector<float>{-4.0f, -5.0f, -6.0f, -7.0f}));
}

TEST(CaptureFifo, TakesTheDevicesFirstChannelsRepeatingItsLastAndSilentPackets) {
    struct Case {
        std::uint32_t layout_channels;
        std::uint32_t device_channels;
        std::vector<float> device;  // two frames, interleaved
        std::vector<std::vector<float>> heard;
    };
    const std::vector<Case> cases = {
        {2, 1, {0.5f, 0.25f}, {{0.5f, 0.25f}, {0.5f, 0.25f}}},           // mono device, stereo layout
        {1, 2, {0.5f, -1.0f, 0.25f, -1.0f}, {{0.5f, 0.25f}}},            // stereo device, mono layout
        {2, 4, {1, 2, 3, 4, 5, 6, 7, 8}, {{1.0f, 5.0f}, {2.0f, 6.0f}}},  // more channels than the layout's
    };
    for (const Case& k : cases) {
        CaptureFifo fifo(8, k.layout_channels);
        fifo.push(k.device.data(), k.device_channels, 2);
        fifo.push(nullptr, k.device_channels, 1);  // a packet the device marks silent
        Block block(k.layout_channels, 3);
        fifo.pop(block.pointers.data(), k.layout_channels, 3);
        for (std::uint32_t c = 0; c < k.layout_channels; ++c) {
            const std::vector<float> expected = {k.heard[c][0], k.heard[c][1], 0.0f};
            EXPECT_EQ(block.samples[c], expected) << k.device_channels << " to " << k.layout_channels;
        }
    }
}

TEST(CaptureFifo, WithoutAnInputEveryBlockIsSilent) {
    CaptureFifo fifo;
    const std::array<float, 4> device = {1, 2, 3, 4};
    fifo.push(device.data(), 2, 2);
    EXPECT_EQ(fifo.frames(), 0u);
    Block block(2, 3);
    fifo.pop(block.pointers.data(), 2, 3);
    for (const auto& channel : block.samples) EXPECT_EQ(channel, std::vector<float>(3, 0.0f));
}

}  // namespace
}  // namespace orvella
