#pragma once

// Binding game fields to HUD widgets by the field names the HUD layout gives them. Lazy: a field is looked
// up only while it is empty, so an operation that runs before (or without) start-up's binding still finds
// its widget, and a field already set (by a test, by scene data) is left alone. An absent widget, or a scene
// with no HUD, leaves the field empty and every step that uses it is skipped.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hud/hud.h"
#include "platform/scene.h"

namespace platform {

inline GameObject* BindHud(Scene& scene, ObjectRef& field, std::string_view fieldName) {
    if (!field)
        if (Hud* hud = scene.GetSystem<Hud>())
            field = hud->Find(fieldName);
    return field.Get();
}

template <class T> T* BindHud(Scene& scene, Ref<T>& field, std::string_view fieldName) {
    if (!field)
        if (Hud* hud = scene.GetSystem<Hud>())
            field = Ref<T>(hud->Find<T>(fieldName));
    return field.Get();
}

// A fixed set registered one by one as "name[0]", "name[1]", ...
template <class Field, size_t N>
void BindHud(Scene& scene, std::array<Field, N>& fields, std::string_view fieldName) {
    for (size_t i = 0; i < N; ++i)
        BindHud(scene, fields[i], std::string(fieldName) + "[" + std::to_string(i) + "]");
}

// A row of any length registered as "name[0]", "name[1]", ... up to the first gap; an empty row is
// looked up again, a filled one is kept.
template <class Field>
std::vector<Field>& BindHud(Scene& scene, std::vector<Field>& row, std::string_view fieldName) {
    if (!row.empty())
        return row;
    for (size_t i = 0;; ++i) {
        Field field;
        const std::string name = std::string(fieldName) + "[" + std::to_string(i) + "]";
        Hud* hud = scene.GetSystem<Hud>();
        if (!hud || !hud->Has(name) || !BindHud(scene, field, name))
            break;
        row.push_back(field);
    }
    return row;
}

// A component on the object of another bound widget (a label's tweens).
template <class T, class W> T* BindSibling(Ref<T>& field, W* widget) {
    if (!field && widget)
        field = Ref<T>(widget->gameObject().template GetComponent<T>());
    return field.Get();
}

} // namespace platform
