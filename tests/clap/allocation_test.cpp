// No allocation on the audio side: operator new is replaced for this program (and exported, so the
// loaded module's calls land here too) and counted while `process` runs.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "clap_test_host.h"
#include "support/allocation_counter.h"

namespace orvella::test {
namespace {

TEST(ClapAllocation, ProcessDoesNotAllocate) {
    if (!ALLOCATIONS_COUNTED) GTEST_SKIP() << "the sanitizer runtime owns operator new";
    TestHost host;
    PluginHandle plugin(host);
    {
        // The counter sees the module's allocations: saving a state builds its text.
        const AllocationCount c;
        MemoryOStream out;
        ASSERT_TRUE(plugin.state().save(plugin.get(), out.get()));
        ASSERT_GT(c.count(), 0);
    }
    InputEvents settings;
    for (const char* id : {"analog", "bypass"}) settings.add(value_event(fnv_id(id), 1));
    plugin.params().flush(plugin.get(), settings.get(), nullptr);
    plugin.activate(48000.0, 4096);
    plugin.start();

    std::mt19937 random(1);
    AudioBlock block(2, 4096);
    for (auto& ch : block.in)
        for (float& s : ch) s = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    InputEvents events;
    events.add(transport_event(0));
    for (std::uint32_t t = 0; t < 4096; t += 97) {
        events.add(value_event(fnv_id("tilt"), (t % 7) / 7.0, t));
        events.add(value_event(fnv_id("low_slope"), t % 5, t));
        events.add(mod_event(fnv_id("pivot"), 0.1, t));
    }
    events.add(value_event(fnv_id("bypass"), 0, 1000));
    OutputEvents out;
    const clap_process_t p = block.process(events.get(), out.get());
    const clap_process_t empty = block.process(nullptr, out.get(), 0);
    {
        const AllocationCount c;
        for (int i = 0; i < 4; ++i) plugin->process(plugin.get(), &p);
        plugin->process(plugin.get(), &empty);
        plugin->reset(plugin.get());
        plugin->process(plugin.get(), &p);
        EXPECT_EQ(c.count(), 0);
    }
    // A state loaded while active is read and checked on the main thread (which may allocate) and
    // applied by the audio side at its next block or flush, which may not.
    const std::string state = R"({"version":"0.1.10","params":{"tilt":6.0,"low_cut":80.0,"high_slope":3}})";
    for (const bool by_flush : {false, true}) {
        if (by_flush) plugin.stop();  // hosts flush while not processing
        MemoryIStream in(state);
        ASSERT_TRUE(plugin.state().load(plugin.get(), in.get()));
        const AllocationCount c;
        if (by_flush) {
            plugin.params().flush(plugin.get(), events.get(), out.get());
        } else {
            plugin->process(plugin.get(), &p);
        }
        EXPECT_EQ(c.count(), 0) << (by_flush ? "flush" : "process");
    }
}

}  // namespace
}  // namespace orvella::test
