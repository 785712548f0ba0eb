/*
 * Turns the text of a layout choice into an entry of AUDIO_LAYOUTS and builds the printable list
 * of them; both count from 1, so a listed number is the one to give.
 */
#include "standalone/audio_layout.h"

#include "framework/number_text.h"

namespace orvella {
namespace {

std::string channel_count(std::uint32_t count, std::string_view direction) {
    return std::to_string(count) + " " + std::string(direction) + (count == 1 ? " channel" : " channels");
}

}  // namespace

std::optional<AudioLayout> choose_audio_layout(const std::optional<std::string>& value) {
    if (!value) return AUDIO_LAYOUTS[0];
    const std::optional<int> number = parse_int(*value);
    // Zero has to be refused here, because subtracting 1 from it below would wrap to a huge index;
    // 2 passes and becomes index 1, Mono.
    if (!number || *number < 1 || static_cast<std::size_t>(*number) > AUDIO_LAYOUTS.size())
        return std::nullopt;
    return AUDIO_LAYOUTS[static_cast<std::size_t>(*number) - 1];
}

std::vector<std::string> audio_layout_listing() {
    std::vector<std::string> lines{"The available audio layouts are:"};
    for (std::size_t i = 0; i < AUDIO_LAYOUTS.size(); ++i) {
        const AudioLayout& layout = AUDIO_LAYOUTS[i];
        lines.push_back(std::to_string(i + 1) + ": " + std::string(layout.name) + " (" +
                        channel_count(layout.inputs, "input") + ", " +
                        channel_count(layout.outputs, "output") + ")");
    }
    return lines;
}

}  // namespace orvella
