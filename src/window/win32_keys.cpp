/*
 * Turns the key values of Windows messages into the names and modifier bits that window events
 * carry. Meaning and position are looked up separately: a virtual key gives the logical name, a
 * scan code with its extended flag gives the physical one. Both search fixed tables first and
 * compute function key names from numeric ranges. Modifiers are gathered from the thread's key
 * state into a plain struct and then folded into bits, so the AltGr rule works on values alone.
 */
#include "window/win32_keys.h"

#include <windows.h>

#include <array>
#include <string_view>

#include "window/window_events.h"

namespace orvella {

namespace {

struct NamedKey {
    unsigned virtual_key;
    const char* name;
};

// The same names the X11 shell gives its keysyms.
constexpr std::array<NamedKey, 30> NAMED_KEYS{{
    {VK_RETURN, "Enter"},     {VK_ESCAPE, "Escape"},     {VK_TAB, "Tab"},          {VK_BACK, "Backspace"},
    {VK_DELETE, "Delete"},    {VK_INSERT, "Insert"},     {VK_HOME, "Home"},        {VK_END, "End"},
    {VK_PRIOR, "PageUp"},     {VK_NEXT, "PageDown"},     {VK_UP, "ArrowUp"},       {VK_DOWN, "ArrowDown"},
    {VK_LEFT, "ArrowLeft"},   {VK_RIGHT, "ArrowRight"},  {VK_SHIFT, "Shift"},      {VK_LSHIFT, "Shift"},
    {VK_RSHIFT, "Shift"},     {VK_CONTROL, "Control"},   {VK_LCONTROL, "Control"}, {VK_RCONTROL, "Control"},
    {VK_MENU, "Alt"},         {VK_LMENU, "Alt"},         {VK_RMENU, "Alt"},        {VK_CAPITAL, "CapsLock"},
    {VK_NUMLOCK, "NumLock"},  {VK_SCROLL, "ScrollLock"}, {VK_LWIN, "Meta"},        {VK_RWIN, "Meta"},
    {VK_APPS, "ContextMenu"}, {VK_PAUSE, "Pause"},
}};

// The code and the flag identify a key together: 0x1C is the main Enter without the flag and the
// numpad's with it.
struct ScanName {
    unsigned scan_code;
    bool extended;
    const char* code;
};

constexpr std::array<ScanName, 38> SCAN_NAMES{{
    {0x1C, false, "Enter"},       {0x1C, true, "NumpadEnter"},  {0x01, false, "Escape"},
    {0x39, false, "Space"},       {0x0F, false, "Tab"},         {0x0E, false, "Backspace"},
    {0x53, true, "Delete"},       {0x52, true, "Insert"},       {0x47, true, "Home"},
    {0x4F, true, "End"},          {0x49, true, "PageUp"},       {0x51, true, "PageDown"},
    {0x48, true, "ArrowUp"},      {0x50, true, "ArrowDown"},    {0x4B, true, "ArrowLeft"},
    {0x4D, true, "ArrowRight"},   {0x2A, false, "ShiftLeft"},   {0x36, false, "ShiftRight"},
    {0x1D, false, "ControlLeft"}, {0x1D, true, "ControlRight"}, {0x38, false, "AltLeft"},
    {0x38, true, "AltRight"},     {0x5B, true, "MetaLeft"},     {0x5C, true, "MetaRight"},
    {0x3A, false, "CapsLock"},    {0x45, true, "NumLock"},      {0x46, false, "ScrollLock"},
    {0x5D, true, "ContextMenu"},  {0x52, false, "Numpad0"},     {0x4F, false, "Numpad1"},
    {0x50, false, "Numpad2"},     {0x51, false, "Numpad3"},     {0x4B, false, "Numpad4"},
    {0x4C, false, "Numpad5"},     {0x4D, false, "Numpad6"},     {0x47, false, "Numpad7"},
    {0x48, false, "Numpad8"},     {0x49, false, "Numpad9"},
}};

// The letter and digit rows by their first scan code (0x10 is the key left of the top row, "Q" on US).
struct KeyRow {
    unsigned first_scan_code;
    std::string_view keys;
};
// A key's place in the string is its distance from the row's first code: 0x0B - 0x02 = 9 gives
// "0".
constexpr std::array<KeyRow, 4> KEY_ROWS{
    {{0x02, "1234567890"}, {0x10, "QWERTYUIOP"}, {0x1E, "ASDFGHJKL"}, {0x2C, "ZXCVBNM"}}};

// F1..F10 follow each other; F11 and F12 sit apart, F13..F23 together and F24 alone.
int function_key_number(unsigned scan_code) {
    // 0x3B gives 1 and 0x44 gives 10.
    if (scan_code >= 0x3B && scan_code <= 0x44) return static_cast<int>(scan_code - 0x3B) + 1;
    if (scan_code == 0x57) return 11;
    if (scan_code == 0x58) return 12;
    // 0x64 gives 13 and 0x6E gives 23.
    if (scan_code >= 0x64 && scan_code <= 0x6E) return static_cast<int>(scan_code - 0x64) + 13;
    if (scan_code == 0x76) return 24;
    return 0;
}

std::string function_key_name(unsigned number) {
    std::string name = "F";
    name.append(std::to_string(number));
    return name;
}

}  // namespace

// An empty result tells the window's key handling to use the characters the press typed, if there
// are any.
std::string named_virtual_key(unsigned virtual_key) {
    for (const auto& entry : NAMED_KEYS)
        if (entry.virtual_key == virtual_key) return entry.name;
    // VK_F1 to VK_F24 are consecutive, so VK_F5 gives 4 + 1, "F5".
    if (virtual_key >= VK_F1 && virtual_key <= VK_F24) return function_key_name(virtual_key - VK_F1 + 1);
    return {};
}

std::string scan_code_name(unsigned scan_code, bool extended) {
    for (const auto& entry : SCAN_NAMES)
        if (entry.scan_code == scan_code && entry.extended == extended) return entry.code;
    // Rows and function keys are matched by code alone, so an extended key must not get here:
    // extended 0x10 would otherwise be named "KeyQ".
    if (!extended) {
        for (const auto& [first, keys] : KEY_ROWS) {
            // The first test keeps the unsigned subtraction from wrapping. 0x1E is 14 past the
            // second row's start, beyond its 10 keys, and 0 past the third's, which gives "KeyA".
            if (scan_code < first || scan_code - first >= keys.size()) continue;
            const char c = keys[scan_code - first];
            std::string code = c >= '0' && c <= '9' ? "Digit" : "Key";
            code.push_back(c);
            return code;
        }
        if (const int f = function_key_number(scan_code); f > 0)
            return function_key_name(static_cast<unsigned>(f));
    }
    return "Unidentified";
}

std::uint32_t modifier_bits(const KeyboardState& state) {
    std::uint32_t bits = 0;
    // Windows reports AltGr as right Alt with a left Control of its own making.
    const bool alt_graph = state.right_alt && state.left_control;
    // Only the left Control is absorbed by AltGr; a right Control held with it still sets CONTROL,
    // just as a left Alt still sets ALT.
    const bool control = state.right_control || (state.left_control && !alt_graph);
    const bool alt = state.left_alt || (state.right_alt && !alt_graph);
    if (state.shift) bits |= modifier::SHIFT;
    if (control) bits |= modifier::CONTROL;
    if (alt) bits |= modifier::ALT;
    if (alt_graph) bits |= modifier::ALT_GRAPH;
    if (state.caps_lock) bits |= modifier::CAPS_LOCK;
    if (state.num_lock) bits |= modifier::NUM_LOCK;
    if (state.scroll_lock) bits |= modifier::SCROLL_LOCK;
    return bits;
}

std::uint32_t current_modifiers() {
    // GetKeyState follows the messages this thread has taken from its queue, so the answer fits
    // the message being handled. The high bit means held, the low bit toggled on.
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    const auto toggled = [](int key) { return (GetKeyState(key) & 0x0001) != 0; };
    KeyboardState state;
    state.shift = down(VK_SHIFT);
    state.left_control = down(VK_LCONTROL);
    state.right_control = down(VK_RCONTROL);
    state.left_alt = down(VK_LMENU);
    state.right_alt = down(VK_RMENU);
    state.caps_lock = toggled(VK_CAPITAL);
    state.num_lock = toggled(VK_NUMLOCK);
    state.scroll_lock = toggled(VK_SCROLL);
    return modifier_bits(state);
}

}  // namespace orvella
