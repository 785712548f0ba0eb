#pragma once
// Path data of scene documents: the straight-line commands M, L, H, V and Z, absolute and relative.

#include <string_view>
#include <vector>

namespace orvella {

struct PathSegment {
    enum class Kind { Move, Line, Close };
    Kind kind;
    double x;  // absolute end point; for Close the start of the closed subpath
    double y;
    friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

// Reads path data into absolute segments. As SVG prescribes, reading stops at the first error
// (an unknown command, a missing or malformed number) and the segments before it are kept;
// data that does not start with a move gives no segments.
std::vector<PathSegment> parse_path_data(std::string_view data);

}  // namespace orvella
