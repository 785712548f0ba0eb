#pragma once
// What the window shell reports to the window's handler. Plain values, no windowing-system types,
// so that handlers can be driven by a fake window in tests.

#include <cstdint>
#include <string>
#include <variant>

namespace orvella {

// Modifier bits carried by pointer and key events.
namespace modifier {
inline constexpr std::uint32_t ALT = 0x1;
inline constexpr std::uint32_t ALT_GRAPH = 0x2;
inline constexpr std::uint32_t CAPS_LOCK = 0x4;
inline constexpr std::uint32_t CONTROL = 0x8;
inline constexpr std::uint32_t NUM_LOCK = 0x80;
inline constexpr std::uint32_t SCROLL_LOCK = 0x100;
inline constexpr std::uint32_t SHIFT = 0x200;
}  // namespace modifier

enum class MouseButton { Left, Middle, Right, Back, Forward, Other };

// Position in logical window units (device pixels divided by the window's scale factor).
struct PointerMove {
    double x = 0.0;
    double y = 0.0;
    std::uint32_t modifiers = 0;
};
struct ButtonDown {
    MouseButton button = MouseButton::Left;
    std::uint32_t modifiers = 0;
};
struct ButtonUp {
    MouseButton button = MouseButton::Left;
    std::uint32_t modifiers = 0;
};
// y > 0 when the wheel turns away from the user; x > 0 to the right.
struct WheelTurn {
    enum class Unit { Lines, Pixels };
    Unit unit = Unit::Lines;
    float x = 0.0f;
    float y = 0.0f;
    std::uint32_t modifiers = 0;
};
struct PointerEnter {};
struct PointerLeave {};

// A key as the layout interprets it: a named key ("Enter", "Escape", "Tab", ...) or the text it types.
struct LogicalKey {
    enum class Kind { Named, Text, Unidentified };
    Kind kind = Kind::Unidentified;
    std::string value;
};
// `code` names the physical key regardless of layout ("Enter", "NumpadEnter", "Escape", ...),
// "Unidentified" when the shell has no name for it.
struct KeyPress {
    LogicalKey key;
    std::string code;
    std::uint32_t modifiers = 0;
};
struct KeyRelease {
    LogicalKey key;
    std::string code;
    std::uint32_t modifiers = 0;
};

struct FocusGain {};
struct FocusLoss {};
struct WindowResize {
    double logical_width = 0.0;
    double logical_height = 0.0;
    std::uint32_t physical_width = 0;
    std::uint32_t physical_height = 0;
};
// The window is about to go away (close request, destroyed parent, lost connection).
struct WindowClosing {};
struct RepaintRequest {};

using WindowEvent =
    std::variant<PointerMove, ButtonDown, ButtonUp, WheelTurn, PointerEnter, PointerLeave, KeyPress,
                 KeyRelease, FocusGain, FocusLoss, WindowResize, WindowClosing, RepaintRequest>;

enum class EventResult { Handled, NotHandled };

}  // namespace orvella
