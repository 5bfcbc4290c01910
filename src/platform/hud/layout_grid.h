#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

// Lays out its direct child widgets in cells starting at its own top-left corner, in child order. Only
// children shown by their own flag take a cell (the grid itself may be hidden while it lays out), so
// hiding a button and calling Reposition closes the gap. Each child's pivot lands on its cell's centre,
// whatever the child's anchor, and the layout moves with the grid.
class LayoutGrid : public Component {
public:
    enum class Arrangement {
        Horizontal, // fills a row, then the next one down
        Vertical,   // fills a column, then the next one right
    };

    Vec2 cellSize{100.0f, 100.0f};
    Arrangement arrangement = Arrangement::Horizontal;
    // Columns of a horizontal grid, rows of a vertical one; zero or less keeps everything on one line.
    int maxPerLine = 0;

    void Reposition();
    // Children that took a cell at the last Reposition.
    int laidOutCount() const { return laidOut_; }

    void Awake() override;
    void Start() override { Reposition(); }

private:
    int laidOut_ = 0;
};

} // namespace platform
