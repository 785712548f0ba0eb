/*
 * Turns xkbcommon's view of the keyboard into the window's own modifier bits, logical keys and
 * physical key names. A KeyTranslator pairs a keymap with a state; update_mask() or update_key()
 * moves the state, and modifiers() and logical_key() read it, so their answers are as fresh as the
 * last update. physical_code() reads the keymap alone and does not vary with held modifiers. The
 * free functions need no translator: named_key() searches a table of keysyms, and
 * modifiers_from_core_state() maps a plain X11 mask.
 */
#include "window/key_translation.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <string_view>
#include <utility>

namespace orvella {

namespace {

struct NamedSym {
    xkb_keysym_t sym;
    const char* name;
};

// Logical key names of the keys a panel might care about; the rest either types text or is
// reported as Unidentified.
constexpr std::array<NamedSym, 36> NAMED_SYMS{{
    {XKB_KEY_Return, "Enter"},
    {XKB_KEY_KP_Enter, "Enter"},
    {XKB_KEY_ISO_Enter, "Enter"},
    {XKB_KEY_Escape, "Escape"},
    {XKB_KEY_Tab, "Tab"},
    {XKB_KEY_ISO_Left_Tab, "Tab"},
    {XKB_KEY_BackSpace, "Backspace"},
    {XKB_KEY_Delete, "Delete"},
    {XKB_KEY_KP_Delete, "Delete"},
    {XKB_KEY_Insert, "Insert"},
    {XKB_KEY_Home, "Home"},
    {XKB_KEY_End, "End"},
    {XKB_KEY_Page_Up, "PageUp"},
    {XKB_KEY_Page_Down, "PageDown"},
    {XKB_KEY_Up, "ArrowUp"},
    {XKB_KEY_Down, "ArrowDown"},
    {XKB_KEY_Left, "ArrowLeft"},
    {XKB_KEY_Right, "ArrowRight"},
    {XKB_KEY_Shift_L, "Shift"},
    {XKB_KEY_Shift_R, "Shift"},
    {XKB_KEY_Control_L, "Control"},
    {XKB_KEY_Control_R, "Control"},
    {XKB_KEY_Alt_L, "Alt"},
    {XKB_KEY_Alt_R, "Alt"},
    {XKB_KEY_ISO_Level3_Shift, "AltGraph"},
    {XKB_KEY_Caps_Lock, "CapsLock"},
    {XKB_KEY_Num_Lock, "NumLock"},
    {XKB_KEY_Scroll_Lock, "ScrollLock"},
    {XKB_KEY_Super_L, "Meta"},
    {XKB_KEY_Super_R, "Meta"},
    {XKB_KEY_Menu, "ContextMenu"},
    {XKB_KEY_Pause, "Pause"},
    {XKB_KEY_Print, "PrintScreen"},
    {XKB_KEY_KP_Home, "Home"},
    {XKB_KEY_KP_End, "End"},
    {XKB_KEY_Help, "Help"},
}};

// Pairs an xkb key name, which stands for a position on the keyboard, with the code reported for
// it.
struct NamedKeycode {
    std::string_view xkb_name;
    const char* code;
};

constexpr std::array<NamedKeycode, 38> NAMED_KEYCODES{{
    {"RTRN", "Enter"},     {"KPEN", "NumpadEnter"}, {"ESC", "Escape"},       {"SPCE", "Space"},
    {"TAB", "Tab"},        {"BKSP", "Backspace"},   {"DELE", "Delete"},      {"INS", "Insert"},
    {"HOME", "Home"},      {"END", "End"},          {"PGUP", "PageUp"},      {"PGDN", "PageDown"},
    {"UP", "ArrowUp"},     {"DOWN", "ArrowDown"},   {"LEFT", "ArrowLeft"},   {"RGHT", "ArrowRight"},
    {"LFSH", "ShiftLeft"}, {"RTSH", "ShiftRight"},  {"LCTL", "ControlLeft"}, {"RCTL", "ControlRight"},
    {"LALT", "AltLeft"},   {"RALT", "AltRight"},    {"LWIN", "MetaLeft"},    {"RWIN", "MetaRight"},
    {"CAPS", "CapsLock"},  {"NMLK", "NumLock"},     {"SCLK", "ScrollLock"},  {"MENU", "ContextMenu"},
    {"KP0", "Numpad0"},    {"KP1", "Numpad1"},      {"KP2", "Numpad2"},      {"KP3", "Numpad3"},
    {"KP4", "Numpad4"},    {"KP5", "Numpad5"},      {"KP6", "Numpad6"},      {"KP7", "Numpad7"},
    {"KP8", "Numpad8"},    {"KP9", "Numpad9"},
}};

// Letter and digit rows by their position names (AD01 is the key left of the top row, "Q" on US).
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> KEY_ROWS{
    {{"AE", "1234567890"}, {"AD", "QWERTYUIOP"}, {"AC", "ASDFGHJKL"}, {"AB", "ZXCVBNM"}}};

// Tries the table of irregular names first, then names made of a two-letter prefix and two digits.
// "AD01" takes the first key of row AD and gives "KeyQ", "AE10" gives "Digit0" and "FK05" gives
// "F5". Whatever fits neither is "Unidentified".
std::string code_of_xkb_name(std::string_view name) {
    for (const auto& entry : NAMED_KEYCODES)
        if (entry.xkb_name == name) return entry.code;
    // The length test comes first because the digit tests index up to name[3]; shorter names would
    // be read past their end.
    if (name.size() == 4 && name[2] >= '0' && name[2] <= '9' && name[3] >= '0' && name[3] <= '9') {
        const int number = (name[2] - '0') * 10 + (name[3] - '0');
        const std::string_view prefix = name.substr(0, 2);
        std::string code;
        if (prefix == "FK" && number >= 1 && number <= 24) {
            code = "F";
            code.append(std::to_string(number));
            return code;
        }
        for (const auto& [row, keys] : KEY_ROWS) {
            // Positions count from 1, so 0 has to be refused before the subtraction below. Row AB
            // has seven keys: "AB07" is "KeyM", while "AB08" matches nothing.
            if (prefix != row || number < 1 || static_cast<std::size_t>(number) > keys.size()) continue;
            const char c = keys[static_cast<std::size_t>(number - 1)];
            code = c >= '0' && c <= '9' ? "Digit" : "Key";
            code.push_back(c);
            return code;
        }
    }
    return "Unidentified";
}

}  // namespace

// Function keys are left out of the table because their keysyms are consecutive: the distance from
// F1 plus one is the number, so XKB_KEY_F5 gives 4 + 1 and "F5". An empty result tells
// logical_key() to try text instead.
std::string named_key(xkb_keysym_t keysym) {
    for (const auto& entry : NAMED_SYMS)
        if (entry.sym == keysym) return entry.name;
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) {
        std::string name = "F";
        name.append(std::to_string(keysym - XKB_KEY_F1 + 1));
        return name;
    }
    return {};
}

// Takes over both references. xkbcommon's state holds its own reference to the keymap, so the
// order in which the members are released does not matter.
KeyTranslator::KeyTranslator(XkbKeymapPtr keymap, XkbStatePtr state)
    : keymap_(std::move(keymap)), state_(std::move(state)) {}

// Builds context, keymap and state in turn, since each is made from the one before; the smart
// pointers release what exists when a later step returns null. The context may go at the end of
// this function because the keymap keeps its own reference to it.
std::unique_ptr<KeyTranslator> KeyTranslator::from_names(const char* layout, const char* variant) {
    XkbContextPtr context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context) return nullptr;
    const xkb_rule_names names{nullptr, nullptr, layout, variant, nullptr};
    XkbKeymapPtr keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return nullptr;
    XkbStatePtr state(xkb_state_new(keymap.get()));
    if (!state) return nullptr;
    return std::make_unique<KeyTranslator>(std::move(keymap), std::move(state));
}

// Replaces the state's masks as a whole, so nothing accumulates between calls. One translator
// should be fed by this or by update_key(), not both: xkbcommon's two ways of tracking state are
// not meant to be mixed.
void KeyTranslator::update_mask(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                std::uint32_t base_group, std::uint32_t latched_group,
                                std::uint32_t locked_group) {
    xkb_state_update_mask(state_.get(), depressed, latched, locked, base_group, latched_group, locked_group);
}

// Needs both the press and the release of a key: xkbcommon works out held, latched and locked
// modifiers from the sequence, and a lost release leaves a modifier held.
void KeyTranslator::update_key(std::uint32_t keycode, bool down) {
    xkb_state_update_key(state_.get(), keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
}

// Effective modifiers combine the held, latched and locked ones, so a held Shift with Caps Lock on
// gives SHIFT and CAPS_LOCK together.
std::uint32_t KeyTranslator::modifiers() const {
    struct ModBit {
        const char* name;
        std::uint32_t bit;
    };
    static constexpr std::array<ModBit, 6> MODS{{{XKB_MOD_NAME_SHIFT, modifier::SHIFT},
                                                 {XKB_MOD_NAME_CAPS, modifier::CAPS_LOCK},
                                                 {XKB_MOD_NAME_CTRL, modifier::CONTROL},
                                                 {XKB_MOD_NAME_ALT, modifier::ALT},
                                                 {XKB_MOD_NAME_NUM, modifier::NUM_LOCK},
                                                 {"Mod5", modifier::ALT_GRAPH}}};
    std::uint32_t bits = 0;
    // The query answers 1 for active, 0 for inactive and -1 for a name the keymap lacks. Comparing
    // with > 0 keeps the -1 from counting as active.
    for (const auto& mod : MODS)
        if (xkb_state_mod_name_is_active(state_.get(), mod.name, XKB_STATE_MODS_EFFECTIVE) > 0)
            bits |= mod.bit;
    // Scroll Lock has no modifier name among those above, so its indicator light is read instead.
    if (xkb_state_led_name_is_active(state_.get(), XKB_LED_NAME_SCROLL) > 0) bits |= modifier::SCROLL_LOCK;
    return bits;
}

// Names are tried before text because keys such as Return and Escape also produce control
// characters; in the other order they would arrive as text. The Enter key is therefore Named
// "Enter", while Ctrl+M is Text holding "\r".
LogicalKey KeyTranslator::logical_key(std::uint32_t keycode) const {
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_.get(), keycode);
    if (std::string name = named_key(sym); !name.empty()) return {LogicalKey::Kind::Named, std::move(name)};
    // Control characters are kept: Ctrl+M types a carriage return, as terminals have it.
    std::array<char, 64> text{};
    // The result is the number of bytes the text needs without its terminator, even when the
    // buffer is too small.
    const int length = xkb_state_key_get_utf8(state_.get(), keycode, text.data(), text.size());
    // Up to 63 bytes fit beside the terminator; 64 or more means the text was cut, and it is
    // dropped rather than passed on incomplete. Zero means the key types nothing.
    if (length > 0 && static_cast<std::size_t>(length) < text.size())
        return {LogicalKey::Kind::Text, std::string(text.data(), static_cast<std::size_t>(length))};
    return {LogicalKey::Kind::Unidentified, "Unidentified"};
}

std::string KeyTranslator::physical_code(std::uint32_t keycode) const {
    const char* name = xkb_keymap_key_get_name(keymap_.get(), keycode);
    return name == nullptr ? std::string("Unidentified") : code_of_xkb_name(name);
}

// Tests each bit on its own, so a mask of 17 (1 + 16) gives SHIFT and NUM_LOCK. Other bits of the
// mask are ignored, and SCROLL_LOCK is never set here, unlike in KeyTranslator::modifiers().
std::uint32_t modifiers_from_core_state(std::uint16_t state) {
    constexpr std::uint16_t SHIFT = 1, LOCK = 2, CONTROL = 4, MOD1 = 8, MOD2 = 16, MOD5 = 128;
    std::uint32_t bits = 0;
    if (state & SHIFT) bits |= modifier::SHIFT;
    if (state & LOCK) bits |= modifier::CAPS_LOCK;
    if (state & CONTROL) bits |= modifier::CONTROL;
    if (state & MOD1) bits |= modifier::ALT;
    if (state & MOD2) bits |= modifier::NUM_LOCK;
    if (state & MOD5) bits |= modifier::ALT_GRAPH;
    return bits;
}

}  // namespace orvella
