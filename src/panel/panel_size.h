#pragma once
// The panel's size in panel units: the canvas every scene is drawn on, and the editor window's
// logical size. Stated here alone; everything that draws, sizes or rasterises the panel reads it.

namespace orvella {

inline constexpr int PANEL_WIDTH = 800;
inline constexpr int PANEL_HEIGHT = 418;

}  // namespace orvella
