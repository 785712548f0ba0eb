// Audio ports and their two layouts, remote-control pages, latency, tail and render mode.

#include <clap/ext/latency.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "clap_test_host.h"

namespace orvella::test {
namespace {

// Checks the layout, control and timing facts a host reads from the plug-in through its CLAP
// extension structs. The shared helper reads the port report from scratch, so the layout test can
// call it after each accepted or refused select and see whether the report followed. That test
// depends on order: a layout is chosen while inactive, then come activate, start and process, and
// a deactivate has to precede the next choice. The remaining tests each query a fresh instance of
// their own.
void expect_main_ports(const PluginHandle& plugin, std::uint32_t channels, const char* port_type) {
    const auto* ports = plugin.ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(ports, nullptr);
    clap_audio_port_info_t in{}, out{};
    ASSERT_EQ(ports->count(plugin.get(), true), 1u);
    ASSERT_EQ(ports->count(plugin.get(), false), 1u);
    ASSERT_TRUE(ports->get(plugin.get(), 0, true, &in));
    ASSERT_TRUE(ports->get(plugin.get(), 0, false, &out));
    // With one port per direction, index 1 is the first that has to be refused. The call gets the
    // struct already filled for port 0, so a refusal that still wrote to it could upset the checks
    // below.
    EXPECT_FALSE(ports->get(plugin.get(), 1, true, &in));
    for (const auto* info : {&in, &out}) {
        // Masking with the main flag lets a port carry further flags without failing here.
        EXPECT_EQ(info->flags & CLAP_AUDIO_PORT_IS_MAIN, static_cast<std::uint32_t>(CLAP_AUDIO_PORT_IS_MAIN));
        EXPECT_EQ(info->channel_count, channels);
        EXPECT_STREQ(info->port_type, port_type);
        EXPECT_GT(std::string(info->name).size(), 0u);
    }
    // In-place pairs point at each other.
    EXPECT_EQ(in.in_place_pair, out.id);
    EXPECT_EQ(out.in_place_pair, in.id);
}

TEST(ClapPorts, StereoByDefaultMonoWhenSelected) {
    TestHost host;
    PluginHandle plugin(host);
    expect_main_ports(plugin, 2, CLAP_PORT_STEREO);

    const auto* configs = plugin.ext<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_NE(configs, nullptr);
    ASSERT_EQ(configs->count(plugin.get()), 2u);
    struct Expected {
        const char* name;
        std::uint32_t channels;
        const char* type;
    };
    // Rows are matched by index, so the order counts: stereo has to be configuration 0 and mono
    // configuration 1. The later selects through ids[0] and ids[1] rest on the same order.
    const Expected expected[] = {{"Stereo", 2, CLAP_PORT_STEREO}, {"Mono", 1, CLAP_PORT_MONO}};
    std::vector<clap_id> ids;
    for (std::uint32_t i = 0; i < 2; ++i) {
        clap_audio_ports_config_t c{};
        ASSERT_TRUE(configs->get(plugin.get(), i, &c));
        EXPECT_STREQ(c.name, expected[i].name);
        EXPECT_EQ(c.input_port_count, 1u);
        EXPECT_EQ(c.output_port_count, 1u);
        EXPECT_TRUE(c.has_main_input);
        EXPECT_TRUE(c.has_main_output);
        EXPECT_EQ(c.main_input_channel_count, expected[i].channels);
        EXPECT_EQ(c.main_output_channel_count, expected[i].channels);
        EXPECT_STREQ(c.main_input_port_type, expected[i].type);
        EXPECT_STREQ(c.main_output_port_type, expected[i].type);
        ids.push_back(c.id);
    }
    clap_audio_ports_config_t c{};
    EXPECT_FALSE(configs->get(plugin.get(), 2, &c));
    // An id that belongs to no configuration has to be refused. This holds only while neither
    // layout uses 12345 as its id.
    EXPECT_FALSE(configs->select(plugin.get(), 12345));

    // Selection goes by the id the plug-in reported, not by index, and is accepted here because
    // the instance is not active yet.
    ASSERT_TRUE(configs->select(plugin.get(), ids[1]));
    expect_main_ports(plugin, 1, CLAP_PORT_MONO);

    // Mono processing works and writes only its one channel.
    plugin.activate();
    EXPECT_FALSE(configs->select(plugin.get(), ids[0]));  // not while active
    // The refused select must leave the mono layout in force, not half switched.
    expect_main_ports(plugin, 1, CLAP_PORT_MONO);
    plugin.start();
    AudioBlock block(1, 2048);
    std::fill(block.in[0].begin(), block.in[0].end(), 0.25f);
    InputEvents events;
    events.add(value_event(fnv_id("volume"), 0.0));
    const clap_process_t p = block.process(events.get());
    ASSERT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
    // Normalised volume 0.0 is -24 dB, a factor of 10^(-24/20) = 10^-1.2, about 0.0631, so 0.25
    // comes out near 0.0158. Only the last of the 2048 samples is compared, because the gain
    // glides to its new value first.
    EXPECT_NEAR(block.out[0].back(), 0.25 * std::pow(10.0, -1.2), 1e-3);
    AudioBlock stereo(2, 64);
    const clap_process_t wrong = stereo.process();
    // Two-channel buffers do not fit the mono layout. The same block is accepted further down once
    // stereo is selected again, so the layout alone decides.
    EXPECT_EQ(plugin->process(plugin.get(), &wrong), CLAP_PROCESS_ERROR);

    plugin.deactivate();
    ASSERT_TRUE(configs->select(plugin.get(), ids[0]));
    expect_main_ports(plugin, 2, CLAP_PORT_STEREO);
    plugin.activate();
    plugin.start();
    const clap_process_t back = stereo.process();
    EXPECT_EQ(plugin->process(plugin.get(), &back), CLAP_PROCESS_CONTINUE);
}

TEST(ClapRemoteControls, TwoPagesUnderBothNames) {
    TestHost host;
    PluginHandle plugin(host);
    const auto* rc = plugin.ext<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_NE(rc, nullptr);
    // Both ids must lead to the same struct, so everything checked through rc below holds for the
    // compatibility id too.
    EXPECT_EQ(plugin.ext<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS_COMPAT), rc);
    ASSERT_EQ(rc->count(plugin.get()), 2u);
    const std::vector<std::vector<std::string>> names = {
        {"Tilt", "Pivot", "Tilt Q", "Bass Lift", "Bass Lift Q", "Low Cut (20 = off)",
         "High Cut (22000 = off)", "Volume"},
        {"Saturation", "Analog", "Low Cut Slope", "High Cut Slope", "Bypass"}};
    const char* page_names[] = {"EQ", "Colour"};
    std::vector<clap_id> page_ids;
    for (std::uint32_t i = 0; i < 2; ++i) {
        clap_remote_controls_page_t page{};
        ASSERT_TRUE(rc->get(plugin.get(), i, &page));
        EXPECT_STREQ(page.page_name, page_names[i]);
        EXPECT_FALSE(page.is_for_preset);
        page_ids.push_back(page.page_id);
        for (std::size_t slot = 0; slot < CLAP_REMOTE_CONTROLS_COUNT; ++slot) {
            // The first page fills all eight slots. The second has five names, so slots 5 to 7
            // must hold the invalid id, and this test also keeps the lookup in names within range.
            if (slot < names[i].size())
                EXPECT_EQ(page.param_ids[slot], plugin.param_id(names[i][slot]))
                    << page_names[i] << " " << slot;
            else
                EXPECT_EQ(page.param_ids[slot], CLAP_INVALID_ID) << page_names[i] << " " << slot;
        }
    }
    EXPECT_NE(page_ids[0], page_ids[1]);
    clap_remote_controls_page_t page{};
    EXPECT_FALSE(rc->get(plugin.get(), 2, &page));
}

TEST(ClapExtensions, LatencyTailRender) {
    TestHost host;
    PluginHandle plugin(host);
    const auto* latency = plugin.ext<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    const auto* tail = plugin.ext<clap_plugin_tail_t>(CLAP_EXT_TAIL);
    const auto* render = plugin.ext<clap_plugin_render_t>(CLAP_EXT_RENDER);
    ASSERT_TRUE(latency && tail && render);
    // CLAP lets a host ask for the latency only while the plug-in is being activated or is active.
    plugin.activate();
    EXPECT_EQ(latency->get(plugin.get()), 0u);
    // In CLAP a tail of INT32_MAX or more means an endless one, so the strict comparison demands a
    // finite tail.
    EXPECT_LT(tail->get(plugin.get()), static_cast<std::uint32_t>(INT32_MAX));
    EXPECT_FALSE(render->has_hard_realtime_requirement(plugin.get()));
    EXPECT_TRUE(render->set(plugin.get(), CLAP_RENDER_OFFLINE));
    EXPECT_TRUE(render->set(plugin.get(), CLAP_RENDER_REALTIME));
    // The modes are 0 for realtime and 1 for offline, so 2 is the first unknown value.
    EXPECT_FALSE(render->set(plugin.get(), 2));
}

}  // namespace
}  // namespace orvella::test
