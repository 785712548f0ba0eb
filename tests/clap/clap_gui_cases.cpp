// The embedded editor's cases that hold on every system, against the system's own host window.

#include "clap/clap_gui_cases.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "clap/tilt_drag.h"

namespace orvella::test {

namespace {

using namespace std::chrono_literals;

// One of these is the running system's own; the tests expect the plugin to refuse the other three.
const char* const EVERY_API[] = {CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WIN32, CLAP_WINDOW_API_COCOA,
                                 CLAP_WINDOW_API_WAYLAND};

// Leaves out the timer ids and compares periods alone. Equal periods are kept, so the number of
// timers counts too.
std::vector<std::uint32_t> timer_periods_of(const TestHost& host) {
    std::vector<std::uint32_t> periods;
    for (const auto& [id, period] : host.timers) periods.push_back(period);
    return periods;
}

}  // namespace

// Throws because gtest's fatal assertions only work in functions returning void, and this one must
// return a reference.
const clap_plugin_gui_t& ClapGui::gui(const PluginHandle& plugin) {
    const auto* g = plugin.ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (g == nullptr) throw std::runtime_error("no gui extension");
    return *g;
}

// Takes the host as a parameter, so it can run against one other than the fixture's. A failed
// ASSERT leaves only this helper, not the calling test.
void ClapGui::expect_drag_becomes_one_gesture(TestHost& with) {
    PluginHandle plugin(with);
    const auto& g = gui(plugin);
    ASSERT_TRUE(g.create(plugin.get(), system->api(), false));
    const clap_window_t window = system->parent();
    ASSERT_TRUE(g.set_parent(plugin.get(), &window));
    EXPECT_EQ(with.fds.size(), system->watched_descriptors(with));
    ASSERT_TRUE(system->run_until(plugin, with, [&] { return system->children().size() == 1; }));
    const SystemWindow child = system->children().at(0);
    ASSERT_TRUE(system->is_visible(child));

    // The tilt knob's cap sits at (350, 238); dragging up by 40 units turns it by 0.2.
    system->drag(plugin, with, child, {{350, 238}, {350, 218}, {350, 198}});
    // The plugin is not processing here, so the gesture can reach the host only through a flush
    // that it asked for.
    EXPECT_GT(with.flush_requests, 0);

    expect_one_tilt_drag_gesture(plugin);
    g.destroy(plugin.get());
    // The window's end reaches the system with a delay, so it is waited for, not checked at once.
    EXPECT_TRUE(system->settles([&] { return system->children().empty(); }));
}

TEST_F(ClapGui, FullCycleTwiceAndEverythingUnregistered) {
    PluginHandle plugin(host);
    const auto& g = gui(plugin);
    const char* const api = system->api();
    for (const char* other : EVERY_API)
        EXPECT_EQ(g.is_api_supported(plugin.get(), other, false), std::strcmp(other, api) == 0) << other;
    EXPECT_FALSE(g.is_api_supported(plugin.get(), api, true));
    const char* preferred = nullptr;
    bool floating = true;
    ASSERT_TRUE(g.get_preferred_api(plugin.get(), &preferred, &floating));
    EXPECT_STREQ(preferred, api);
    EXPECT_FALSE(floating);
    // A floating window is refused, and the refusal must leave nothing created: the set_parent
    // below still has to fail.
    EXPECT_FALSE(g.create(plugin.get(), api, true));
    const clap_window_t window = system->parent();
    EXPECT_FALSE(g.set_parent(plugin.get(), &window));  // not created yet

    struct Round {
        double scale;
        std::uint32_t width, height;
    };
    // The unscaled panel is 800 x 418, so scale 2.0 gives 1600 x 836. The second round shows that
    // after a destroy the same plugin can go through it all again.
    for (const Round round : {Round{2.0, 1600, 836}, Round{1.0, 800, 418}}) {
        ASSERT_TRUE(g.create(plugin.get(), api, false));
        EXPECT_FALSE(g.create(plugin.get(), api, false));  // once
        // The timers must be there right after create, before any parent is set.
        EXPECT_EQ(timer_periods_of(host), system->timer_periods(host));
        // 1e300 is finite and positive, but 800 times that fits no window size.
        for (const double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300})
            EXPECT_FALSE(g.set_scale(plugin.get(), bad)) << bad;
        ASSERT_TRUE(g.set_scale(plugin.get(), round.scale));
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(g.get_size(plugin.get(), &w, &h));
        EXPECT_EQ(w, round.width);
        EXPECT_EQ(h, round.height);
        EXPECT_FALSE(g.can_resize(plugin.get()));

        ASSERT_TRUE(g.set_parent(plugin.get(), &window));
        EXPECT_FALSE(g.set_parent(plugin.get(), &window));  // one window per create
        EXPECT_EQ(host.fds.size(), system->watched_descriptors(host));
        EXPECT_FALSE(g.set_scale(plugin.get(), 3.0));  // refused while open
        // Had the refused scale of 3.0 been stored, the width would now read 2400.
        ASSERT_TRUE(g.get_size(plugin.get(), &w, &h));
        EXPECT_EQ(w, round.width);
        EXPECT_TRUE(g.show(plugin.get()));
        // The result is not needed here, because the count of children is asserted just below.
        system->run_until(plugin, host, [&] { return system->children().size() == 1; });

        const auto children = system->children();
        ASSERT_EQ(children.size(), 1u);
        const SystemWindow child = children[0];
        EXPECT_EQ(system->size_of(child),
                  std::make_pair(static_cast<int>(round.width), static_cast<int>(round.height)));
        EXPECT_TRUE(system->is_visible(child));
        system->expect_panel_shown(plugin, host, child, round.scale);

        EXPECT_TRUE(g.hide(plugin.get()));
        EXPECT_TRUE(system->settles([&] { return !system->is_visible(child); }));
        EXPECT_TRUE(g.show(plugin.get()));
        EXPECT_TRUE(system->settles([&] { return system->is_visible(child); }));
        // Being mapped again is not enough: the panel's picture has to be back as well.
        system->expect_panel_shown(plugin, host, child, round.scale);

        g.destroy(plugin.get());
        // Timers and descriptors must be unregistered by the time destroy returns, while the
        // window itself gets time to vanish.
        EXPECT_TRUE(host.timers.empty());
        EXPECT_TRUE(host.fds.empty());
        EXPECT_TRUE(system->settles([&] { return !system->exists(child); }));
        EXPECT_TRUE(system->children().empty());
        g.destroy(plugin.get());  // a second destroy is harmless
    }
}

TEST_F(ClapGui, BadParentsAreRefused) {
    PluginHandle plugin(host);
    const auto& g = gui(plugin);
    // The editor stays created throughout, so each refusal below is due to the parent and not to a
    // missing create.
    ASSERT_TRUE(g.create(plugin.get(), system->api(), false));
    clap_window_t w = system->parent();
    // `ptr` shares its storage with the other handle types in clap_window_t, so this clears
    // whichever one the system reads.
    w.ptr = nullptr;
    EXPECT_FALSE(g.set_parent(plugin.get(), &w));
    for (const char* other : EVERY_API) {
        if (std::strcmp(other, system->api()) == 0) continue;
        w = system->parent();
        // The handle stays valid and only the API name is wrong, so the name alone must cause the
        // refusal.
        w.api = other;
        EXPECT_FALSE(g.set_parent(plugin.get(), &w)) << other;
    }
    EXPECT_FALSE(g.set_parent(plugin.get(), nullptr));
    w = system->gone_parent();
    EXPECT_FALSE(g.set_parent(plugin.get(), &w));
    // None of the refused parents may have left a window behind that could be shown.
    EXPECT_FALSE(g.show(plugin.get()));
    EXPECT_TRUE(system->children().empty());
    g.destroy(plugin.get());
    EXPECT_TRUE(host.timers.empty());
}

// A drag on the tilt knob with real pointer input reaches the host as one gesture with values.
TEST_F(ClapGui, DragBecomesGestureEvents) {
    expect_drag_becomes_one_gesture(host);
}

}  // namespace orvella::test
