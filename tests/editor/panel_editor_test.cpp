// The editor object without a display: scale rules, forwarded keys, and a null parent.

#include "editor/panel_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor_fakes.h"
#include "plugin/eq_plugin.h"

namespace orvella {
namespace {

// Each count of 2 is one owner in the plugin and one in the editor. An editor that worked on its
// own copy of the state would leave the count at 1.
TEST(PanelEditor, SharesThePluginStateAndStartsClosed) {
    EqPlugin plugin;
    const auto editor = std::make_unique<PanelEditor>(plugin.shares());
    EXPECT_EQ(plugin.params().use_count(), 2);
    EXPECT_EQ(plugin.ring().use_count(), 2);
    EXPECT_FALSE(editor->window_open());
    EXPECT_EQ(editor->scale(), 1.0f);
    EXPECT_EQ(editor->logical_size(), std::make_pair(800.0, 418.0));
}

TEST(PanelEditor, ScaleMustBeAFinitePositiveNumber) {
    EqPlugin plugin;
    const auto editor = std::make_unique<PanelEditor>(plugin.shares());
    // Negative zero compares equal to zero, so a test for values below zero would let it through.
    // NaN fails every ordered comparison, so a test for values at or below zero would let that one
    // through.
    const float refused[] = {0.0f, -0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (const float factor : refused) {
        EXPECT_FALSE(editor->set_scale(factor)) << factor;
        EXPECT_EQ(editor->scale(), 1.0f);
    }
    // The smallest denormal float is accepted and reads back exactly, so there is no lower bound
    // above zero and no rounding of the stored factor.
    for (const float factor : {2.0f, 0.75f, std::numeric_limits<float>::denorm_min()}) {
        EXPECT_TRUE(editor->set_scale(factor)) << factor;
        EXPECT_EQ(editor->scale(), factor);
    }
}

TEST(PanelEditor, NullParentOpensNothing) {
    EqPlugin plugin;
    const auto editor = std::make_unique<PanelEditor>(plugin.shares());
    {
        // The handle lives in an inner scope so that its destructor runs before the last check:
        // dropping a handle without a window must leave the editor closed too.
        EditorHandle handle =
            editor->open_window(WindowParent::embedded(0), std::make_shared<test::RecordingGui>());
        EXPECT_FALSE(handle.has_window());
        EXPECT_FALSE(editor->window_open());
        EXPECT_TRUE(editor->set_scale(2.0f));
    }
    EXPECT_FALSE(editor->window_open());
}

TEST(PanelEditor, ForwardedKeysAreRefusedWhileTheOverlayIsClosed) {
    EqPlugin plugin;
    const auto editor = std::make_unique<PanelEditor>(plugin.shares());
    // Escape is tried as well as Enter because it must not leave a close request behind when there
    // is no overlay to close.
    EXPECT_FALSE(editor->forward_key(KeyPress{LogicalKey{LogicalKey::Kind::Named, "Enter"}, "Enter", 0}));
    EXPECT_FALSE(editor->forward_key(KeyPress{LogicalKey{LogicalKey::Kind::Named, "Escape"}, "Escape", 0}));
    EXPECT_FALSE(editor->about().close_requested);
}

}  // namespace
}  // namespace orvella
