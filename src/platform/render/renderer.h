#pragma once

// A mesh drawn with materials: state only. The component's enabled flag is whether it draws.
//
// Material slots hold shared materials. GetMaterial hands out this renderer's own copy of a slot, made on
// first use, so tinting one horse's coat never tints the herd; sharedMaterial reads or edits the shared
// one. Putting a new shared material in a slot drops the renderer's copy of that slot.

#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/scene.h"

namespace platform {

class Renderer : public Component {
public:
    static constexpr int kMaxMaterialSlots = 8;

    std::string meshName;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    // Enabled, on an active object, with a mesh.
    bool isVisible() const { return isActiveAndEnabled() && !meshName.empty(); }

    int materialCount() const { return static_cast<int>(slots_.size()); }
    // Null for a slot that does not exist or holds no material.
    Material* GetMaterial(int slot = 0);
    Material* sharedMaterial(int slot = 0) const;
    // A slot may be one past the last, which adds it. Returns false for a slot out of reach.
    bool SetSharedMaterial(MaterialPtr material, int slot = 0);
    // Replaces every slot; anything past kMaxMaterialSlots is dropped.
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    bool OwnsMaterial(int slot) const;

private:
    struct Slot {
        MaterialPtr material;
        bool own = false;
    };
    std::vector<Slot> slots_;
};

} // namespace platform
