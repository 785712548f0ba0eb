/*
 * Turns X11 keycodes into key events, through a translator built from the server's XKB keymap when
 * there is one. The constructor loads the keymap and subscribes to XKB events;
 * handle_extension_event() then keeps keymap and modifier state current, so it has to see those
 * events for later key calls to be right. Without a translator, key calls fall back to the core
 * protocol's state bits and three known keycodes.
 */
#include "window/x11_keyboard.h"

// The XKB protocol header names a field `explicit`, which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <utility>

namespace orvella {

namespace {

constexpr std::uint16_t REQUIRED_EVENTS =
    XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
constexpr std::uint16_t REQUIRED_MAP_PARTS =
    XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
    XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
    XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
constexpr std::uint16_t REQUIRED_STATE_PARTS =
    XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH | XCB_XKB_STATE_PART_MODIFIER_LOCK |
    XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

// The header shared by every XKB event: the extension's event number is in the second byte.
struct XkbEventHeader {
    std::uint8_t response_type;
    std::uint8_t xkb_type;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    // Sits at the same offset in the XKB events handled here, so it can be checked before the
    // event's type is known.
    std::uint8_t device_id;
};

// Keycodes of the evdev keymap that every current X server uses.
constexpr xcb_keycode_t KEYCODE_ESCAPE = 9;
constexpr xcb_keycode_t KEYCODE_RETURN = 36;
constexpr xcb_keycode_t KEYCODE_KP_ENTER = 104;

// Fallback without a keymap, for presses and releases alike. Keycode 104 gives code "NumpadEnter"
// with the named key "Enter", as Return does; keycode 38 gives "Unidentified" for both, and no
// text.
template <typename Event>
Event core_key(xcb_keycode_t keycode, std::uint16_t core_state) {
    Event event;
    event.modifiers = modifiers_from_core_state(core_state);
    event.code = keycode == KEYCODE_ESCAPE     ? "Escape"
                 : keycode == KEYCODE_RETURN   ? "Enter"
                 : keycode == KEYCODE_KP_ENTER ? "NumpadEnter"
                                               : "Unidentified";
    if (event.code == "Unidentified") {
        event.key = {LogicalKey::Kind::Unidentified, "Unidentified"};
    } else {
        event.key = {LogicalKey::Kind::Named, event.code == "Escape" ? "Escape" : "Enter"};
    }
    return event;
}

}  // namespace

// Each early return leaves translator_ null, which is how the other methods know to use the core
// fallback.
X11Keyboard::X11Keyboard(xcb_connection_t* connection)
    : connection_(connection), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    std::uint8_t first_error = 0;
    if (!context_ || !xkb_x11_setup_xkb_extension(
                         connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &first_event_, &first_error))
        return;
    device_id_ = xkb_x11_get_core_keyboard_device_id(connection_);
    if (device_id_ < 0 || !load_keymap()) return;

    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = REQUIRED_STATE_PARTS;
    details.stateDetails = REQUIRED_STATE_PARTS;
    // Each mask is given twice, as the bits to change and as their new values, so exactly these
    // parts are switched on and other selections stay as they were.
    xcb_xkb_select_events_aux(connection_, static_cast<xcb_xkb_device_spec_t>(device_id_), REQUIRED_EVENTS, 0,
                              0, REQUIRED_MAP_PARTS, REQUIRED_MAP_PARTS, &details);
}

X11Keyboard::~X11Keyboard() = default;

// Replaces the translator only once both keymap and state exist; on failure the previous one, if
// any, stays in use. The state is read from the device, so modifiers already held or locked carry
// over to the new keymap.
bool X11Keyboard::load_keymap() {
    XkbKeymapPtr keymap(
        xkb_x11_keymap_new_from_device(context_.get(), connection_, device_id_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return false;
    XkbStatePtr state(xkb_x11_state_new_from_device(keymap.get(), connection_, device_id_));
    if (!state) return false;
    translator_ = std::make_unique<KeyTranslator>(std::move(keymap), std::move(state));
    return true;
}

bool X11Keyboard::handle_extension_event(const xcb_generic_event_t& event) {
    // XKB events share one event number; the mask drops the top bit, which marks events sent by a
    // client. With a base of 85, both 85 and 213 match.
    if (!translator_ || (event.response_type & 0x7f) != first_event_) return false;
    const auto& header = reinterpret_cast<const XkbEventHeader&>(event);
    // Still an XKB event, so it is reported as taken, but another device must not alter this
    // keyboard's state.
    if (header.device_id != device_id_) return true;
    switch (header.xkb_type) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t&>(event);
            if (e.changed & XCB_XKB_NKN_DETAIL_KEYCODES) load_keymap();
            break;
        }
        case XCB_XKB_MAP_NOTIFY:
            load_keymap();
            break;
        case XCB_XKB_STATE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
            // The base and latched groups are signed in the event: the cast turns -1 into
            // 0xFFFFFFFF.
            translator_->update_mask(e.baseMods, e.latchedMods, e.lockedMods,
                                     static_cast<std::uint32_t>(e.baseGroup),
                                     static_cast<std::uint32_t>(e.latchedGroup), e.lockedGroup);
            break;
        }
        default:
            break;
    }
    return true;
}

// With a translator, core_state is ignored: the answer is the state left by the last XKB state
// event or keymap load.
std::uint32_t X11Keyboard::modifiers(std::uint16_t core_state) const {
    return translator_ ? translator_->modifiers() : modifiers_from_core_state(core_state);
}

KeyPress X11Keyboard::key_press(xcb_keycode_t keycode, std::uint16_t core_state) const {
    if (!translator_) return core_key<KeyPress>(keycode, core_state);
    // The key is looked up without feeding the press into the state, which changes only through
    // XKB events.
    return {translator_->logical_key(keycode), translator_->physical_code(keycode), translator_->modifiers()};
}

KeyRelease X11Keyboard::key_release(xcb_keycode_t keycode, std::uint16_t core_state) const {
    if (!translator_) return core_key<KeyRelease>(keycode, core_state);
    return {translator_->logical_key(keycode), translator_->physical_code(keycode), translator_->modifiers()};
}

}  // namespace orvella
