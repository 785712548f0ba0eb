/*
 * Turns path text into segments with absolute end points in one pass. A NumberScanner holds the
 * read position, while local variables carry the current point, the start of the open subpath and
 * the command in force, so numbers without a letter repeat the last command. Each round consumes a
 * letter or a number or leaves the loop, so malformed text cannot keep it running.
 */
#include "editor/scene_path.h"

#include <optional>

#include "editor/scene_values.h"

namespace orvella {

std::vector<PathSegment> parse_path_data(std::string_view data) {
    std::vector<PathSegment> segments;
    NumberScanner scanner(data);
    double x = 0.0;
    double y = 0.0;
    double start_x = 0.0;
    double start_y = 0.0;
    // Zero means no command has been read yet, so data that begins with a number is refused.
    char command = 0;
    scanner.skip_separators();
    while (!scanner.at_end()) {
        const char c = scanner.peek();
        const bool explicit_command = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (explicit_command) {
            command = c;
            scanner.advance();
            scanner.skip_separators();
        } else if (command == 0 || command == 'Z' || command == 'z') {
            break;  // numbers with no command to repeat
        }
        if (segments.empty() && command != 'M' && command != 'm') break;
        const bool relative = command >= 'a';
        switch (command) {
            case 'M':
            case 'm':
            case 'L':
            case 'l': {
                const std::optional<double> px = scanner.number();
                if (!px) return segments;
                scanner.skip_separators();
                const std::optional<double> py = scanner.number();
                // Half a pair adds nothing: "M 1 2 L 5" keeps just the move.
                if (!py) return segments;
                // "m 1 2 3 4" gives a move to (1, 2), then a line to (4, 6), because the second
                // pair is added to the current point.
                x = relative ? x + *px : *px;
                y = relative ? y + *py : *py;
                const bool move = command == 'M' || command == 'm';
                segments.push_back({move ? PathSegment::Kind::Move : PathSegment::Kind::Line, x, y});
                if (move) {
                    start_x = x;
                    start_y = y;
                    // Further coordinate pairs after a move are lines.
                    command = relative ? 'l' : 'L';
                }
                break;
            }
            case 'H':
            case 'h':
            case 'V':
            case 'v': {
                const std::optional<double> value = scanner.number();
                if (!value) return segments;
                if (command == 'H' || command == 'h') {
                    x = relative ? x + *value : *value;
                } else {
                    y = relative ? y + *value : *value;
                }
                segments.push_back({PathSegment::Kind::Line, x, y});
                break;
            }
            case 'Z':
            case 'z':
                // Closing moves the current point back to the subpath start, so in "M 1 1 h 4 z l
                // 0 2" the last line ends at (1, 3).
                x = start_x;
                y = start_y;
                segments.push_back({PathSegment::Kind::Close, x, y});
                break;
            default:
                return segments;
        }
        scanner.skip_separators();
    }
    return segments;
}

}  // namespace orvella
