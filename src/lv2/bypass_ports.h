#pragma once
// The two ports behind the Bypass parameter, as the plug-in and its UI both read them: the Bypass
// port and the host's lv2:enabled port never write each other, and the parameter is on while the
// Bypass port is on or the enabled port is off.

#include <cstdint>

#include "lv2/lv2_ports.h"

namespace orvella::lv2 {

class BypassPorts {
  public:
    // Takes a finite value of either port, snapped as a switch; false, taking nothing, for every
    // other port.
    bool read(const EqParams& params, std::uint32_t port, float value) {
        if (port == ENABLED_PORT) {
            enabled_on_ = params.bypass.snap_plain(value) > 0.5f;
        } else if (port < PARAM_PORT_COUNT && params.at(port).is_bypass()) {
            bypass_on_ = params.bypass.snap_plain(value) > 0.5f;
        } else {
            return false;
        }
        return true;
    }

    // The Bypass parameter's plain value the two make.
    float bypass_plain() const { return bypass_on_ || !enabled_on_ ? 1.0f : 0.0f; }

  private:
    bool bypass_on_ = false;
    bool enabled_on_ = true;
};

}  // namespace orvella::lv2
