#pragma once
// The display's keyboard for one X connection: the keymap and modifier state through xkbcommon-x11,
// kept current from the server's XKB notifications. Without the XKB extension it falls back to the
// core state mask and names only Enter, keypad Enter and Escape.

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

#include "window/key_translation.h"
#include "window/window_events.h"

namespace orvella {

class X11Keyboard {
  public:
    explicit X11Keyboard(xcb_connection_t* connection);
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // Takes the event when it is one of the keyboard extension's; true when it was.
    bool handle_extension_event(const xcb_generic_event_t& event);

    // Modifier bits for an event carrying this core state mask.
    std::uint32_t modifiers(std::uint16_t core_state) const;
    KeyPress key_press(xcb_keycode_t keycode, std::uint16_t core_state) const;
    KeyRelease key_release(xcb_keycode_t keycode, std::uint16_t core_state) const;

  private:
    bool load_keymap();

    xcb_connection_t* connection_;
    XkbContextPtr context_;
    std::unique_ptr<KeyTranslator> translator_;
    std::int32_t device_id_ = -1;
    std::uint8_t first_event_ = 0;
};

}  // namespace orvella
