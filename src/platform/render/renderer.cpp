/*
 * Keeps a renderer's material slots, copying a shared material the first time GetMaterial asks for
 * it.
 */
#include "platform/render/renderer.h"

namespace platform {

Material* Renderer::GetMaterial(int slot) {
    if (slot < 0 || slot >= materialCount())
        return nullptr;
    Slot& s = slots_[static_cast<size_t>(slot)];
    if (!s.material)
        return nullptr;
    // The slot's pointer is replaced by the copy, so sharedMaterial then returns the copy too, and
    // later edits to the original no longer show here.
    if (!s.own) {
        s.material = std::make_shared<Material>(*s.material);
        s.material->name += " (Instance)";
        s.own = true;
    }
    return s.material.get();
}

Material* Renderer::sharedMaterial(int slot) const {
    if (slot < 0 || slot >= materialCount())
        return nullptr;
    return slots_[static_cast<size_t>(slot)].material.get();
}

bool Renderer::SetSharedMaterial(MaterialPtr material, int slot) {
    // With three slots, slot 3 appends and slot 4 is refused; with eight, slot 8 is refused.
    if (slot < 0 || slot > materialCount() || slot >= kMaxMaterialSlots)
        return false;
    if (slot == materialCount())
        slots_.emplace_back();
    // Clearing own makes the next GetMaterial copy afresh; a pointer it gave out for the old copy
    // is no longer valid.
    slots_[static_cast<size_t>(slot)] = Slot{std::move(material), false};
    return true;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    slots_.clear();
    for (MaterialPtr& m : materials) {
        if (materialCount() >= kMaxMaterialSlots)
            break;
        slots_.push_back(Slot{std::move(m), false});
    }
}

bool Renderer::OwnsMaterial(int slot) const {
    return slot >= 0 && slot < materialCount() && slots_[static_cast<size_t>(slot)].own;
}

} // namespace platform
