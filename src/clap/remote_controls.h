#pragma once
// Controller pages for hosts with remote controls: "EQ" and "Colour".

#include <cstdint>

#include "clap/clap_abi_additions.h"

namespace orvella {

std::uint32_t remote_controls_page_count();
bool remote_controls_page(std::uint32_t index, clap_remote_controls_page_t* page);

}  // namespace orvella
