/*
 * Checks how X keycodes and keyboard state become logical keys, physical key codes and modifier
 * bits. Two tests work on a translator for the "us" layout and are skipped when none can be made.
 * Each builds its own, because update_key changes the translator's state and a key left down would
 * affect what follows. The last test needs no keyboard: it maps the modifier mask of X core events
 * straight to modifier bits.
 */
#include "window/key_translation.h"

#include <gtest/gtest.h>

#include <string>

namespace orvella {
namespace {

// Keycodes of the evdev keymap (Linux input codes + 8).
constexpr std::uint32_t ESC = 9, RETURN = 36, KP_ENTER = 104, KEY_A = 38, KEY_M = 58, KEY_1 = 10, F5 = 71,
                        SHIFT_L = 50, CONTROL_L = 37, ALT_L = 64, CAPS = 66;

// The result is null without XKB data, so callers check it before use.
std::unique_ptr<KeyTranslator> us_keyboard() {
    return KeyTranslator::from_names("us");
}

TEST(KeyTranslation, NamesKeysAndTheirPhysicalCodes) {
    auto keyboard = us_keyboard();
    if (!keyboard) GTEST_SKIP() << "no XKB keyboard data on this machine";
    struct Case {
        std::uint32_t keycode;
        LogicalKey::Kind kind;
        std::string key;
        std::string code;
    };
    // Return and the keypad's Enter share a logical key and differ in their physical code. Letters
    // come out in lower case because no modifier is down.
    const Case cases[] = {
        {RETURN, LogicalKey::Kind::Named, "Enter", "Enter"},
        {KP_ENTER, LogicalKey::Kind::Named, "Enter", "NumpadEnter"},
        {ESC, LogicalKey::Kind::Named, "Escape", "Escape"},
        {KEY_A, LogicalKey::Kind::Text, "a", "KeyA"},
        {KEY_1, LogicalKey::Kind::Text, "1", "Digit1"},
        {F5, LogicalKey::Kind::Named, "F5", "F5"},
        {SHIFT_L, LogicalKey::Kind::Named, "Shift", "ShiftLeft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keycode);
        const LogicalKey key = keyboard->logical_key(c.keycode);
        EXPECT_EQ(key.kind, c.kind);
        EXPECT_EQ(key.value, c.key);
        EXPECT_EQ(keyboard->physical_code(c.keycode), c.code);
    }
}

TEST(KeyTranslation, ModifiersFollowTheKeyboardState) {
    auto keyboard = us_keyboard();
    if (!keyboard) GTEST_SKIP() << "no XKB keyboard data on this machine";
    EXPECT_EQ(keyboard->modifiers(), 0u);

    keyboard->update_key(SHIFT_L, true);
    EXPECT_EQ(keyboard->modifiers(), modifier::SHIFT);
    EXPECT_EQ(keyboard->logical_key(KEY_A).value, "A");
    // Released so that the exact comparison below sees Control and Alt alone.
    keyboard->update_key(SHIFT_L, false);

    keyboard->update_key(CONTROL_L, true);
    keyboard->update_key(ALT_L, true);
    EXPECT_EQ(keyboard->modifiers(), modifier::CONTROL | modifier::ALT);
    // Control turns letters into control characters, as terminals have it: Ctrl+M types a carriage return.
    const LogicalKey ctrl_m = keyboard->logical_key(KEY_M);
    EXPECT_EQ(ctrl_m.kind, LogicalKey::Kind::Text);
    EXPECT_EQ(ctrl_m.value, "\r");
    keyboard->update_key(ALT_L, false);
    keyboard->update_key(CONTROL_L, false);

    // Caps Lock stays on after its key is released.
    keyboard->update_key(CAPS, true);
    // Press and release together switch the lock on; the bit must outlive the release.
    keyboard->update_key(CAPS, false);
    EXPECT_EQ(keyboard->modifiers(), modifier::CAPS_LOCK);
}

TEST(KeyTranslation, CoreStateMaskMapsToModifierBits) {
    struct Case {
        std::uint16_t state;
        std::uint32_t bits;
    };
    // Bits combine independently: 1 | 4 | 8 = 13 gives three modifiers, while 32 | 64 | 256 = 352
    // gives none.
    const Case cases[] = {
        {0, 0},
        {1, modifier::SHIFT},
        {2, modifier::CAPS_LOCK},
        {4, modifier::CONTROL},
        {8, modifier::ALT},
        {16, modifier::NUM_LOCK},
        {128, modifier::ALT_GRAPH},
        {32 | 64 | 256, 0},  // Mod3, Mod4 and the button bits carry no modifier we report
        {1 | 4 | 8, modifier::SHIFT | modifier::CONTROL | modifier::ALT},
    };
    for (const Case& c : cases) EXPECT_EQ(modifiers_from_core_state(c.state), c.bits) << c.state;
}

}  // namespace
}  // namespace orvella
