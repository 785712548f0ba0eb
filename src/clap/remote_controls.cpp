/*
 * Serves controller pages from a constant table, building each one afresh from its row and turning
 * parameter names into ids.
 */
#include "clap/remote_controls.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "clap/clap_param_ids.h"

namespace orvella {

namespace {

struct Page {
    const char* name;
    std::array<std::string_view, CLAP_REMOTE_CONTROLS_COUNT> param_ids;  // empty for an unused slot
};

constexpr std::array<Page, 2> PAGES = {{
    {"EQ", {"tilt", "pivot", "q", "bass", "bass_q", "low_cut", "high_cut", "volume"}},
    {"Colour", {"saturation", "analog", "low_slope", "high_slope", "bypass", "", "", ""}},
}};

}  // namespace

std::uint32_t remote_controls_page_count() {
    return static_cast<std::uint32_t>(PAGES.size());
}

bool remote_controls_page(std::uint32_t index, clap_remote_controls_page_t* page) {
    // A refused call leaves *page untouched; with two rows, index 2 is the first one refused.
    if (page == nullptr || index >= PAGES.size()) return false;
    *page = clap_remote_controls_page_t{};
    std::snprintf(page->section_name, sizeof page->section_name, "%s", "ORVELLA");
    // The id is the row's position, so reordering PAGES changes the ids a host sees.
    page->page_id = index;
    std::snprintf(page->page_name, sizeof page->page_name, "%s", PAGES[index].name);
    for (std::size_t slot = 0; slot < CLAP_REMOTE_CONTROLS_COUNT; ++slot) {
        const std::string_view id = PAGES[index].param_ids[slot];
        // Slots 5 to 7 of "Colour" are empty, so they get the invalid id without a lookup.
        page->param_ids[slot] = id.empty() ? CLAP_INVALID_ID : clap_param_id(id);
    }
    page->is_for_preset = false;
    return true;
}

}  // namespace orvella
