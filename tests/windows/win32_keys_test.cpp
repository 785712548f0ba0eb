// Key names and modifier bits of the Win32 shell: the same names the X11 shell gives, from the
// values Windows hands a window.

#include "window/win32_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "window/window_events.h"

namespace orvella {
namespace {

// A virtual key gives the name of what the key does, without its side: VK_LSHIFT is plain "Shift"
// and VK_RMENU plain "Alt". The side is left to the scan code. Values with no name, 0 and 0xFF
// among them, must give an empty string.
TEST(Win32Keys, VirtualKeysNamedAsOnX11) {
    struct Case {
        unsigned virtual_key;
        const char* name;
    };
    for (const Case c :
         {Case{VK_RETURN, "Enter"}, Case{VK_ESCAPE, "Escape"}, Case{VK_TAB, "Tab"},
          Case{VK_BACK, "Backspace"}, Case{VK_DELETE, "Delete"}, Case{VK_PRIOR, "PageUp"},
          Case{VK_NEXT, "PageDown"}, Case{VK_LEFT, "ArrowLeft"}, Case{VK_LSHIFT, "Shift"},
          Case{VK_CONTROL, "Control"}, Case{VK_RMENU, "Alt"}, Case{VK_LWIN, "Meta"},
          Case{VK_APPS, "ContextMenu"}, Case{VK_F1, "F1"}, Case{VK_F12, "F12"}, Case{VK_F24, "F24"}})
        EXPECT_EQ(named_virtual_key(c.virtual_key), c.name) << c.virtual_key;
    // Keys that type text have no name of their own.
    for (const unsigned vk : {unsigned('A'), unsigned('7'), unsigned(VK_SPACE), unsigned(VK_OEM_PERIOD),
                              unsigned(VK_NUMPAD5), 0u, 0xFFu})
        EXPECT_EQ(named_virtual_key(vk), "") << vk;
}

// The scan code alone does not settle which key was struck, so each case also carries the extended
// flag: 0x1C is the main Enter without it and the keypad's with it, and 0x48 is Numpad8 or
// ArrowUp.
TEST(Win32Keys, ScanCodesNamePhysicalKeys) {
    struct Case {
        unsigned scan_code;
        bool extended;
        const char* code;
    };
    // The function keys do not run in one block: F10 is 0x44 but F11 is 0x57, and F13 starts again
    // at 0x64. The flag must take part in the lookup and not be ignored: 0x10 is KeyQ, yet
    // extended 0x10 is "Unidentified".
    for (const Case c : {Case{0x1C, false, "Enter"},        Case{0x1C, true, "NumpadEnter"},
                         Case{0x01, false, "Escape"},       Case{0x39, false, "Space"},
                         Case{0x0F, false, "Tab"},          Case{0x10, false, "KeyQ"},
                         Case{0x19, false, "KeyP"},         Case{0x1E, false, "KeyA"},
                         Case{0x26, false, "KeyL"},         Case{0x2C, false, "KeyZ"},
                         Case{0x32, false, "KeyM"},         Case{0x02, false, "Digit1"},
                         Case{0x0B, false, "Digit0"},       Case{0x3B, false, "F1"},
                         Case{0x44, false, "F10"},          Case{0x57, false, "F11"},
                         Case{0x58, false, "F12"},          Case{0x64, false, "F13"},
                         Case{0x76, false, "F24"},          Case{0x48, true, "ArrowUp"},
                         Case{0x48, false, "Numpad8"},      Case{0x53, true, "Delete"},
                         Case{0x1D, false, "ControlLeft"},  Case{0x1D, true, "ControlRight"},
                         Case{0x38, true, "AltRight"},      Case{0x45, true, "NumLock"},
                         Case{0x33, false, "Unidentified"}, Case{0x10, true, "Unidentified"},
                         Case{0x00, false, "Unidentified"}})
        EXPECT_EQ(scan_code_name(c.scan_code, c.extended), c.code) << c.scan_code << " " << c.extended;
}

// Windows reports AltGr as right Alt together with left Control, so that pair must become
// ALT_GRAPH alone, while either key by itself keeps its ordinary meaning.
TEST(Win32Keys, ModifierBitsTellAltGraphFromAltAndControl) {
    struct Case {
        KeyboardState state;
        std::uint32_t bits;
    };
    // Applies the given setters in turn to a default state; with none, state() is the keyboard at
    // rest, which must give 0.
    const auto state = [](auto&&... set) {
        KeyboardState s;
        (set(s), ...);
        return s;
    };
    const auto shift = [](KeyboardState& s) { s.shift = true; };
    const auto left_control = [](KeyboardState& s) { s.left_control = true; };
    const auto right_control = [](KeyboardState& s) { s.right_control = true; };
    const auto left_alt = [](KeyboardState& s) { s.left_alt = true; };
    const auto right_alt = [](KeyboardState& s) { s.right_alt = true; };
    const auto locks = [](KeyboardState& s) { s.caps_lock = s.num_lock = s.scroll_lock = true; };
    using namespace modifier;
    // The pair uses up just its own two keys. With right Control held as well, CONTROL is still
    // reported beside ALT_GRAPH, and with left Alt as well, ALT is. Left Control with left Alt is
    // no AltGr and stays CONTROL | ALT.
    for (const Case& c : {Case{state(), 0u}, Case{state(shift), SHIFT}, Case{state(left_control), CONTROL},
                          Case{state(right_control), CONTROL}, Case{state(left_alt), ALT},
                          Case{state(right_alt), ALT}, Case{state(right_alt, left_control), ALT_GRAPH},
                          Case{state(right_alt, left_control, right_control), ALT_GRAPH | CONTROL},
                          Case{state(right_alt, left_control, left_alt), ALT_GRAPH | ALT},
                          Case{state(locks), CAPS_LOCK | NUM_LOCK | SCROLL_LOCK},
                          Case{state(shift, left_control, left_alt), SHIFT | CONTROL | ALT}})
        EXPECT_EQ(modifier_bits(c.state), c.bits);
}

}  // namespace
}  // namespace orvella
