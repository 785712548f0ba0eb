#include "lv2/lv2_plugin.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "framework/flush_to_zero.h"
#include "plugin/host_block.h"

namespace orvella::lv2 {

namespace {

std::uint32_t bits_of(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

Lv2Plugin::Lv2Plugin(const Variant& variant, double sample_rate)
    : variant_(variant), sample_rate_(static_cast<float>(sample_rate)) {
    plugin_.initialise(sample_rate_);
}

Lv2Plugin* Lv2Plugin::from_handle(void* handle) {
    auto* plugin = static_cast<Lv2Plugin*>(handle);
    return plugin != nullptr && plugin->tag_ == TAG ? plugin : nullptr;
}

void Lv2Plugin::connect_port(std::uint32_t port, void* data) {
    if (port < CONTROL_PORT_COUNT) {
        controls_[port] = static_cast<const float*>(data);
        return;
    }
    for (std::uint32_t c = 0; c < variant_.layout.inputs; ++c)
        if (port == variant_.audio_in_port(c)) in_[c] = static_cast<const float*>(data);
    for (std::uint32_t c = 0; c < variant_.layout.outputs; ++c)
        if (port == variant_.audio_out_port(c)) out_[c] = static_cast<float*>(data);
}

void Lv2Plugin::activate() {
    start_at_rate(plugin_, sample_rate_);
    // Every port counts as new at the first run, which then starts settled at their values.
    seen_valid_.fill(false);
    active_ = true;
    settle_ = true;
}

void Lv2Plugin::deactivate() {
    active_ = false;
}

void Lv2Plugin::read_control_ports() {
    EqParams& params = *plugin_.params();
    bool bypass_changed = false;
    for (std::uint32_t port = 0; port < CONTROL_PORT_COUNT; ++port) {
        const float* cell = controls_[port];
        if (cell == nullptr) continue;
        const float value = *cell;  // the one read of this port in this run
        const std::uint32_t bits = bits_of(value);
        if (seen_valid_[port] && seen_[port] == bits) continue;
        seen_[port] = bits;
        seen_valid_[port] = true;
        // Infinities and NaN are refused (the parameter keeps its value), out-of-range values clamped,
        // switches and steps snapped: the parameter's own rules, as for every host.
        if (!std::isfinite(value)) continue;
        if (bypass_ports_.read(params, port, value)) {
            bypass_changed = true;
        } else {
            params.at(port).set_plain(value);
        }
    }
    if (bypass_changed) params.bypass.set_plain(bypass_ports_.bypass_plain());
}

void Lv2Plugin::run(std::uint32_t frames) {
    assert(active_ && "run outside activate/deactivate");
    if (!active_) return;
    HostBuffers buffers;
    // In place, as wide in as out.
    buffers.channels = variant_.layout.outputs;
    buffers.has_input = true;
    for (std::uint32_t c = 0; c < buffers.channels; ++c) {
        // Audio ports are not optional: a host that left one unconnected gets nothing done.
        if (in_[c] == nullptr || out_[c] == nullptr) return;
        buffers.in[c] = in_[c];
        buffers.out[c] = out_[c];
    }
    FlushToZeroGuard ftz;
    read_control_ports();
    if (settle_) {
        settle_ = false;
        plugin_.reset();
    }
    process_piece(plugin_, buffers, 0, frames);
}

}  // namespace orvella::lv2
