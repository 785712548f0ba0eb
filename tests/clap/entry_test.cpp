// The module as a host first meets it: exported symbols, entry, factory, descriptor, extensions.

#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clap_test_host.h"

namespace orvella::test {
namespace {

// The whole list is compared, so an extra exported symbol fails the case just as a missing
// clap_entry does.
TEST(ClapModule, ExportsOnlyTheEntry) {
    EXPECT_EQ(plugin_module().loaded().exported_names(), std::vector<std::string>{"clap_entry"});
}

// Works on the module the whole test program shares, which already holds one open init from its
// loading. Counting open inits, the case goes 1, 4, 1, 0, 0 and back to 1, so it must end with an
// init or later cases would find no factory.
TEST(ClapEntry, VersionAndRepeatedInitDeinit) {
    const ClapModule& module = plugin_module();
    const clap_version_t v = module.entry().clap_version;
    EXPECT_EQ(v.major, 1u);
    EXPECT_EQ(v.minor, 2u);
    EXPECT_EQ(v.revision, 2u);
    // Hosts may init and deinit several times; the module must stay usable while any init is open.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(module.entry().init(plugin_module_path().c_str()));
    // These undo only the three inits above; the loader's own stays open, so creating an instance
    // next must still work.
    for (int i = 0; i < 3; ++i) module.entry().deinit();
    TestHost host;
    PluginHandle plugin(host);
    EXPECT_NE(plugin.get(), nullptr);
    // The last deinit withdraws the factory; an unbalanced extra one is tolerated; init brings it back.
    module.entry().deinit();
    EXPECT_EQ(module.entry().get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    // The count has to stay at zero here. If it fell to -1, the init below would only bring it
    // back to 0 and the factory would stay withdrawn.
    module.entry().deinit();
    // The instance created above is still alive and is destroyed at the end of the scope, after
    // this init has opened the module again.
    EXPECT_TRUE(module.entry().init(plugin_module_path().c_str()));
    EXPECT_NE(module.entry().get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
}

TEST(ClapEntry, OnlyThePluginFactory) {
    const auto& entry = plugin_module().entry();
    EXPECT_NE(entry.get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    // Near misses of the real identifier, including a longer one and one in capitals: the match
    // must be exact and case-sensitive.
    for (const char* id :
         {"clap.plugin-factory.x", "clap.preset-discovery-factory/2", "", "CLAP.PLUGIN-FACTORY"})
        EXPECT_EQ(entry.get_factory(id), nullptr) << id;
    EXPECT_EQ(entry.get_factory(nullptr), nullptr);
}

TEST(ClapFactory, OneDescriptor) {
    const auto& factory = plugin_module().factory();
    ASSERT_EQ(factory.get_plugin_count(&factory), 1u);
    EXPECT_EQ(factory.get_plugin_descriptor(&factory, 1), nullptr);
    // The largest 32-bit index would read as -1 in a signed comparison and pass a plain "less than
    // count" check.
    EXPECT_EQ(factory.get_plugin_descriptor(&factory, 0xFFFFFFFFu), nullptr);
    const clap_plugin_descriptor_t* d = factory.get_plugin_descriptor(&factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_EQ(d->clap_version.minor, 2u);
    EXPECT_EQ(d->clap_version.revision, 2u);
    EXPECT_STREQ(d->id, plugin_id().c_str());
    EXPECT_STREQ(d->name, "ORVELLA");
    EXPECT_STREQ(d->vendor, "MARROWEN");
    EXPECT_STREQ(d->url, "");
    EXPECT_EQ(d->manual_url, nullptr);
    EXPECT_EQ(d->support_url, nullptr);
    EXPECT_STREQ(d->version, ORVELLA_VERSION);
    EXPECT_STREQ(d->description, "Vintage tilt equalizer with bass lift, low cut and high cut");
    std::vector<std::string> features;
    // The list ends at a null pointer. A null list leaves `features` empty, so the comparison
    // below fails instead of the loop crashing.
    for (const char* const* f = d->features; f != nullptr && *f != nullptr; ++f) features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "equalizer", "stereo", "mono"}));
}

TEST(ClapFactory, CreatesOnlyForItsOwnIdentifierWithoutCallingTheHost) {
    const auto& factory = plugin_module().factory();
    TestHost host;
    const std::string id = plugin_id();
    // From here until the flag is cleared, host calls are counted, during refused creations as
    // well as the one that succeeds. It is cleared before init, from which point the plug-in may
    // call the host.
    host.creating = true;
    for (const std::string& other :
         {id + " ", id + "x", id.substr(0, id.size() - 1), std::string(), std::string("com.MARROWEN.orvella"),
          std::string("com.marrowen.other")}) {
        EXPECT_EQ(factory.create_plugin(&factory, host.clap(), other.c_str()), nullptr) << other;
    }
    EXPECT_EQ(factory.create_plugin(&factory, host.clap(), nullptr), nullptr);
    EXPECT_EQ(factory.create_plugin(&factory, nullptr, id.c_str()), nullptr);
    const clap_plugin_t* plugin = factory.create_plugin(&factory, host.clap(), id.c_str());
    host.creating = false;
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(host.calls_before_init, 0);
    EXPECT_STREQ(plugin->desc->id, id.c_str());
    EXPECT_TRUE(plugin->init(plugin));
    plugin->destroy(plugin);
}

TEST(ClapPlugin, ExtensionSet) {
    TestHost host;
    PluginHandle plugin(host);
    for (const char* id : {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG, CLAP_EXT_GUI, CLAP_EXT_LATENCY,
                           CLAP_EXT_PARAMS, CLAP_EXT_REMOTE_CONTROLS, CLAP_EXT_REMOTE_CONTROLS_COMPAT,
                           CLAP_EXT_RENDER, CLAP_EXT_STATE, CLAP_EXT_TAIL})
        EXPECT_NE(plugin->get_extension(plugin.get(), id), nullptr) << id;
    for (const char* id :
         {CLAP_EXT_NOTE_PORTS, "clap.voice-info", "clap.params.x", "", "clap.state-context/2"})
        EXPECT_EQ(plugin->get_extension(plugin.get(), id), nullptr) << id;
    EXPECT_EQ(plugin->get_extension(plugin.get(), nullptr), nullptr);

    // The host's timer and descriptor callbacks are asked for exactly where the editor lives on
    // the host's loop (X11); a Win32 editor drives itself.
    const auto* gui = plugin.ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(plugin.get(), &api, &floating));
    // Compared as text, because the module may return its own copy of the constant at another
    // address.
    const bool on_host_loop = std::string(api) == CLAP_WINDOW_API_X11;
    EXPECT_TRUE(on_host_loop || std::string(api) == CLAP_WINDOW_API_WIN32) << api;
    // Checks both directions: with X11 both extensions must be present, with Win32 both must be
    // absent.
    for (const char* id : {CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT})
        EXPECT_EQ(plugin->get_extension(plugin.get(), id) != nullptr, on_host_loop) << id;
}

}  // namespace
}  // namespace orvella::test
