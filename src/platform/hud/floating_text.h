#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

// Short-lived texts over a widget ("+12", "Dodge"): each entry rises and fades, then expires after its
// duration. Every Add appends its own entry; nothing is summed into one already shown. The Hud ages
// them in real time by default, and also while the widget is hidden, so a panel shown again never
// brings back stale numbers.
class FloatingText : public Component {
public:
    struct Entry {
        std::string text;
        Color color;
        float duration = 0.0f;
        float age = 0.0f;
        Vec2 offset{0.0f}; // pixels from the widget's pivot, y down (rising is negative)
        float alpha = 1.0f;
        uint64_t addedFrame = 0;
    };

    static constexpr float kDefaultDuration = 0.5f;
    static constexpr size_t kMaxEntries = 32; // the oldest goes first past this

    float riseDistance = 40.0f; // pixels over an entry's life
    float fadeStart = 0.5f;     // fraction of the life after which it fades out linearly
    bool ignoreTimeScale = true;

    // A duration that is not a positive number uses kDefaultDuration.
    void Add(std::string text, Color color, float duration);
    const std::vector<Entry>& entries() const { return entries_; }
    void Clear() { entries_.clear(); }

    // Called by the Hud. Entries added during the current frame start ageing in the next one.
    void Step(float dt);

    void Awake() override;

private:
    void Shape(Entry& e) const;
    std::vector<Entry> entries_;
};

} // namespace platform
