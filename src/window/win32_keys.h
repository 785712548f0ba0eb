#pragma once
// Windows key naming: what a virtual key means (a named key, as the X11 shell names them), which
// physical key a scan code is, and the modifier bits of the keyboard state. Pure functions over the
// values Windows hands a window, except current_modifiers(), which asks GetKeyState.

#include <cstdint>
#include <string>

namespace orvella {

// The logical key name of a virtual key that has one ("Enter", "Escape", "Tab", "ArrowUp", "F5",
// ...); empty for keys that type text or have no name here.
std::string named_virtual_key(unsigned virtual_key);

// The physical key's name for a set-1 scan code and the message's extended-key flag ("Enter",
// "NumpadEnter", "KeyA", "Digit1", ...); "Unidentified" when unknown.
std::string scan_code_name(unsigned scan_code, bool extended);

// The keyboard state as event modifier bits. `down(vk)` says whether a key is held, `toggled(vk)`
// whether a lock key is on. Right Alt together with left Control is AltGr, as Windows reports it,
// and counts as AltGraph alone.
struct KeyboardState {
    bool shift = false;
    bool left_control = false;
    bool right_control = false;
    bool left_alt = false;
    bool right_alt = false;
    bool caps_lock = false;
    bool num_lock = false;
    bool scroll_lock = false;
};
std::uint32_t modifier_bits(const KeyboardState& state);
// The calling thread's keyboard state (GetKeyState) as event modifier bits.
std::uint32_t current_modifiers();

}  // namespace orvella
