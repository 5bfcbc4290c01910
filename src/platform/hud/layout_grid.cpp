#include "platform/hud/layout_grid.h"

#include "platform/hud/widget.h"

namespace platform {

void LayoutGrid::Awake() {
    RequireWidget(gameObject());
}

void LayoutGrid::Reposition() {
    const Widget* grid = gameObject().GetComponent<Widget>();
    if (!grid)
        return;
    int index = 0;
    for (Transform* child : transform().children()) {
        GameObject& c = child->gameObject();
        Widget* w = c.GetComponent<Widget>();
        if (!w || !c.activeSelf() || !w->enabled() || c.isDestroyed())
            continue;
        int line = maxPerLine > 0 ? index / maxPerLine : 0;
        int slot = maxPerLine > 0 ? index % maxPerLine : index;
        Vec2 cell = arrangement == Arrangement::Horizontal ? Vec2(slot, line) : Vec2(line, slot);
        Vec2 centre = (cell + Vec2(0.5f)) * cellSize;
        // Local offsets are in the grid's unscaled pixels, so the child's own anchor is taken out here.
        w->position = centre - w->anchor * grid->size;
        ++index;
    }
    laidOut_ = index;
}

} // namespace platform
