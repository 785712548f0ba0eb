#pragma once
// One LV2 plug-in instance: EqPlugin behind LV2's ports. The thirteen control ports carry plain
// parameter values; each run() reads them once, and a value that differs from what the port held at
// the last run becomes a parameter change at the start of this block, gliding as in every host.
// The first run after activate starts settled at the ports' values instead, as a CLAP host's
// values set before activation do.
//
// Bypass: the Bypass port and the host's lv2:enabled port never write each other. The plug-in is
// bypassed while the Bypass port is on or the enabled port is off; the Bypass parameter follows that
// at block starts, so either switch gives the same click-free crossfade and a saved session (which
// holds both ports) comes back the same.
//
// Threads, in LV2's terms: instantiate, activate, deactivate and cleanup are of the instantiation
// class; connect_port and run of the audio class. Never two calls at once on one instance.

#include <array>
#include <cstdint>

#include "lv2/bypass_ports.h"
#include "lv2/lv2_ports.h"
#include "plugin/eq_plugin.h"
#include "plugin/plugin_shares.h"

namespace orvella::lv2 {

class Lv2Plugin {
  public:
    // `sample_rate` is one accepts_sample_rate() allows.
    Lv2Plugin(const Variant& variant, double sample_rate);
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    // The instance behind a handle our UI was given through instance-access, or null for a handle
    // that is not one of ours.
    static Lv2Plugin* from_handle(void* handle);

    void connect_port(std::uint32_t port, void* data);  // [audio class] any time, also between runs
    void activate();                                    // [instantiation class]
    void run(std::uint32_t frames);                     // [audio class & active]
    void deactivate();                                  // [instantiation class]

    // What the editor reads live: output peak, sample rate and analyser ring. [any thread]
    PluginShares shares() const { return plugin_.shares(); }
    const EqPlugin& plugin() const { return plugin_; }

  private:
    void read_control_ports();

    static constexpr std::uint32_t TAG = 0x4f52564c;  // "ORVL"
    std::uint32_t tag_ = TAG;
    const Variant& variant_;
    float sample_rate_;
    EqPlugin plugin_;

    std::array<const float*, CONTROL_PORT_COUNT> controls_{};
    // Each control port's value at the last run, as bits: any change, NaN to NaN excepted, is new.
    std::array<std::uint32_t, CONTROL_PORT_COUNT> seen_{};
    std::array<bool, CONTROL_PORT_COUNT> seen_valid_{};
    std::array<const float*, 2> in_{};
    std::array<float*, 2> out_{};
    BypassPorts bypass_ports_;
    bool active_ = false;
    bool settle_ = false;
};

}  // namespace orvella::lv2
