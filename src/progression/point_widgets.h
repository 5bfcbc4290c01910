#pragma once

// The two looks the points and buff pages share: a "+N" count and a row of lit pips.

#include <string>
#include <vector>

#include "platform/hud/widget.h"

namespace progression {

inline void SetPlus(platform::Label* label, int count) {
    if (label)
        label->text = "+" + std::to_string(count);
}

// The first `level` pips of the row lit, the rest plain.
inline void DrawPips(std::vector<platform::Ref<platform::Sprite>>& row, int level) {
    for (size_t i = 0; i < row.size(); ++i)
        if (platform::Sprite* pip = row[i].Get())
            pip->spriteName = static_cast<int>(i) < level ? "toggleLit" : "toggleNormal";
}

} // namespace progression
