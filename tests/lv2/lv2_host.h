#pragma once
// A small LV2 host for tests, on lilv: it loads the built bundle through a private LV2_PATH (the
// build tree's lv2 folder, never ~/.lv2 or the system's folders), instantiates a plug-in, and drives
// its ports by symbol, as a host does. Also: a reference run of EqPlugin itself, driven as the LV2
// wrapper promises to drive it, for bit-for-bit comparisons.

#include <dlfcn.h>
#include <lilv/lilv.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/flush_to_zero.h"
#include "plugin/eq_plugin.h"
#include "plugin/host_block.h"

namespace orvella::test {

inline const char* const STEREO_URI = ORVELLA_LV2_TEST_URI "#stereo";
inline const char* const MONO_URI = ORVELLA_LV2_TEST_URI "#mono";
inline const char* const UI_URI = ORVELLA_LV2_TEST_URI "#ui";

// The folder holding orvella.lv2 in the build tree: what LV2_PATH names in these tests.
inline std::string lv2_path() {
    return std::filesystem::path(ORVELLA_LV2_BUNDLE_DIR).parent_path().string();
}

// NAME=value settings, separated by blanks, that a Debian host program needs in this build to load the
// module (empty but for sanitizer builds).
inline std::vector<std::string> host_environment() {
    std::vector<std::string> settings;
    std::string rest = ORVELLA_LV2_HOST_ENV;
    while (!rest.empty()) {
        const auto blank = rest.find(' ');
        if (blank != 0) settings.push_back(rest.substr(0, blank));
        rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    }
    return settings;
}

class Lv2World {
  public:
    Lv2World() {
#if defined(ORVELLA_SANITIZED)
        // As for the CLAP module: pixman (under cairo) leaves its start-up tables behind when it is
        // unloaded, so the module and its libraries stay mapped for the leak checker to see them as the
        // loaded libraries they were, whatever lilv unloads.
        static void* const pinned = dlopen((std::string(ORVELLA_LV2_BUNDLE_DIR) + "/orvella.so").c_str(),
                                           RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        (void)pinned;
#endif
        setenv("LV2_PATH", lv2_path().c_str(), 1);
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
    }
    ~Lv2World() {
        for (LilvNode* n : nodes_) lilv_node_free(n);
        lilv_world_free(world_);
    }
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* get() const {
        return world_;
    }
    // A URI node that lives as long as the world.
    const LilvNode* uri(const std::string& text) {
        nodes_.push_back(lilv_new_uri(world_, text.c_str()));
        return nodes_.back();
    }
    const LilvPlugin* plugin(const char* plugin_uri) {
        const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri(plugin_uri));
        if (p == nullptr) throw std::runtime_error(std::string("plug-in not found: ") + plugin_uri);
        return p;
    }

  private:
    LilvWorld* world_ = nullptr;
    std::vector<LilvNode*> nodes_;
};

// One instance of a plug-in with a float cell for every control port, set to the port's default.
class Lv2Instance {
  public:
    Lv2Instance(Lv2World& world, const char* plugin_uri, double rate)
        : world_(world), plugin_(world.plugin(plugin_uri)) {
        instance_ = lilv_plugin_instantiate(plugin_, rate, nullptr);
        if (instance_ == nullptr) throw std::runtime_error("instantiate failed");
        const std::uint32_t n = lilv_plugin_get_num_ports(plugin_);
        controls_.assign(n, 0.0f);
        std::vector<float> defaults(n, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
        const LilvNode* control = world.uri(LILV_URI_CONTROL_PORT);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!lilv_port_is_a(plugin_, lilv_plugin_get_port_by_index(plugin_, i), control)) continue;
            controls_[i] = defaults[i];
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        }
        channels_ = lilv_plugin_get_num_ports_of_class(plugin_, world.uri(LILV_URI_AUDIO_PORT),
                                                       world.uri(LILV_URI_INPUT_PORT), nullptr);
    }
    ~Lv2Instance() {
        if (active_) lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    std::uint32_t channels() const { return channels_; }
    LV2_Handle handle() const { return lilv_instance_get_handle(instance_); }

    std::uint32_t index_of(const char* symbol) {
        LilvNode* node = lilv_new_string(world_.get(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
        lilv_node_free(node);
        if (port == nullptr) throw std::runtime_error(std::string("no port ") + symbol);
        return lilv_port_get_index(plugin_, port);
    }
    float& control(const char* symbol) { return controls_[index_of(symbol)]; }
    // Points a port at another cell, as hosts may between runs.
    void connect(std::uint32_t port, void* data) { lilv_instance_connect_port(instance_, port, data); }

    // Audio ports by channel: in_l/in_r/out_l/out_r, or in/out.
    void connect_audio(std::span<float* const> in, std::span<float* const> out) {
        static constexpr const char* STEREO_IN[] = {"in_l", "in_r"};
        static constexpr const char* STEREO_OUT[] = {"out_l", "out_r"};
        for (std::uint32_t c = 0; c < channels_; ++c) {
            connect(index_of(channels_ == 1 ? "in" : STEREO_IN[c]), in[c]);
            connect(index_of(channels_ == 1 ? "out" : STEREO_OUT[c]), out[c]);
        }
    }

    void activate() {
        lilv_instance_activate(instance_);
        active_ = true;
    }
    void deactivate() {
        lilv_instance_deactivate(instance_);
        active_ = false;
    }
    void run(std::uint32_t frames) { lilv_instance_run(instance_, frames); }

  private:
    Lv2World& world_;
    const LilvPlugin* plugin_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::uint32_t channels_ = 0;
    bool active_ = false;
};

// EqPlugin driven directly: parameters set before the start are settled, later ones change at the
// start of the next block.
class Reference {
  public:
    explicit Reference(std::uint32_t channels) : channels_(channels) {}
    EqParams& params() { return *plugin_.params(); }
    void start(float rate) { start_at_rate(plugin_, rate); }
    // One block in place.
    void block(std::span<float* const> channels, std::uint32_t frames) {
        FlushToZeroGuard ftz;
        plugin_.process(channels.first(channels_), frames);
    }

  private:
    EqPlugin plugin_;
    std::uint32_t channels_;
};

// `channels` x `frames` of a sine with noise, different per channel, the same for every seed.
inline std::vector<std::vector<float>> test_signal(std::uint32_t channels, std::uint32_t frames,
                                                   unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
    for (std::uint32_t c = 0; c < channels; ++c)
        for (std::uint32_t i = 0; i < frames; ++i)
            out[c][i] =
                0.5f * std::sin(0.031f * static_cast<float>(i) * static_cast<float>(c + 1)) + noise(random);
    return out;
}

}  // namespace orvella::test
