#pragma once
// Keyboard state and key naming over xkbcommon: which modifiers are active, and what a key press
// means (a named key or typed text) and which physical key it was. Knows nothing of X11 itself.

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <string>

#include "window/window_events.h"

namespace orvella {

struct XkbContextDeleter {
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
};
struct XkbKeymapDeleter {
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
};
struct XkbStateDeleter {
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
};
using XkbContextPtr = std::unique_ptr<xkb_context, XkbContextDeleter>;
using XkbKeymapPtr = std::unique_ptr<xkb_keymap, XkbKeymapDeleter>;
using XkbStatePtr = std::unique_ptr<xkb_state, XkbStateDeleter>;

class KeyTranslator {
  public:
    // Takes a keymap and a state made from it.
    KeyTranslator(XkbKeymapPtr keymap, XkbStatePtr state);

    // A keymap compiled from RMLVO names (empty strings take the system defaults); null when the
    // keyboard data cannot be found. Used where no display supplies the keymap.
    static std::unique_ptr<KeyTranslator> from_names(const char* layout, const char* variant = "");

    // The display's keyboard state changed (whole masks, as a server reports them).
    void update_mask(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t base_group, std::uint32_t latched_group, std::uint32_t locked_group);
    // A key went down or up; for states that follow the keys themselves rather than the server.
    void update_key(std::uint32_t keycode, bool down);

    // The active modifiers as event modifier bits.
    std::uint32_t modifiers() const;
    // What the key with this keycode means in the current state.
    LogicalKey logical_key(std::uint32_t keycode) const;
    // The physical key's name ("Enter", "NumpadEnter", "KeyA", ...), "Unidentified" when unknown.
    std::string physical_code(std::uint32_t keycode) const;

  private:
    XkbKeymapPtr keymap_;
    XkbStatePtr state_;
};

// Modifier bits from a core X11 state mask, for servers without the keyboard extension.
// Mod1 is Alt, Mod2 NumLock and Mod5 AltGraph, as nearly every keymap sets them.
std::uint32_t modifiers_from_core_state(std::uint16_t state);

// The logical key of a keysym that has a name of its own ("Enter" for Return and KP_Enter, ...).
// Empty for keysyms that type text or have no name here.
std::string named_key(xkb_keysym_t keysym);

}  // namespace orvella
