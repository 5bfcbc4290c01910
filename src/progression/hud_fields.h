#pragma once

// HUD widgets of SimManager's fields, bound from the HUD's field-name registry the first time an
// operation needs them, so an operation that runs before (or without) the binding at start-up still finds
// its widget, and a field set directly (tests, another binding) is left alone.

#include <string>
#include <string_view>
#include <vector>

#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/scene.h"

namespace progression {

template <class T>
T* BoundWidget(platform::Scene& scene, platform::Ref<T>& field, std::string_view fieldName) {
    if (!field)
        if (T* found = platform::Hud::Of(scene).Find<T>(fieldName))
            field = platform::Ref<T>(found);
    return field.Get();
}

inline platform::GameObject* BoundObject(platform::Scene& scene, platform::ObjectRef& field,
                                         std::string_view fieldName) {
    if (!field)
        if (platform::GameObject* found = platform::Hud::Of(scene).Find(fieldName))
            field = platform::ObjectRef(found);
    return field.Get();
}

// A component that sits on the object of another bound widget (a label's tweens).
template <class T, class W> T* BoundSibling(platform::Ref<T>& field, W* widget) {
    if (!field && widget)
        if (T* found = widget->gameObject().template GetComponent<T>())
            field = platform::Ref<T>(found);
    return field.Get();
}

// A row of sprites registered one by one as "name[0]", "name[1]", ... (so `dump hud` shows every pip).
inline std::vector<platform::Ref<platform::Sprite>>&
BoundRow(platform::Scene& scene, std::vector<platform::Ref<platform::Sprite>>& field,
         std::string_view fieldName) {
    if (!field.empty())
        return field;
    platform::Hud& hud = platform::Hud::Of(scene);
    for (int i = 0;; ++i) {
        auto* sprite = hud.Find<platform::Sprite>(std::string(fieldName) + "[" + std::to_string(i) + "]");
        if (!sprite)
            break;
        field.emplace_back(sprite);
    }
    return field;
}

} // namespace progression
