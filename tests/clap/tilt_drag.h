#pragma once
// What the host must receive after the editor's tilt knob was dragged up by 40 units with real pointer
// input: its cap sits at (350, 238) at scale 1, and the drag turns it from 0.5 to 0.7.

#include <gtest/gtest.h>

#include "clap/clap_test_host.h"

namespace orvella::test {

// One gesture on Tilt, begin and end around its values, the last of them 0.7 and applied.
inline void expect_one_tilt_drag_gesture(const PluginHandle& plugin) {
    OutputEvents out;
    plugin.params().flush(plugin.get(), nullptr, out.get());
    const clap_id tilt = fnv_id("tilt");
    ASSERT_GE(out.events.size(), 3u);
    EXPECT_EQ(out.events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out.events.front().param_id, tilt);
    EXPECT_EQ(out.events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ(out.events.back().param_id, tilt);
    const OutputEvent& last_value = out.events[out.events.size() - 2];
    EXPECT_EQ(last_value.type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(last_value.param_id, tilt);
    EXPECT_NEAR(last_value.value, 0.7, 1e-6);
    EXPECT_EQ(plugin.value(tilt), last_value.value);
}

}  // namespace orvella::test
