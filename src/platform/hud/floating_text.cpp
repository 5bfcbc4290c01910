/*
 * Keeps a list of short texts and derives each one's offset and alpha from its age. Add appends an
 * entry already shaped at age zero; Step ages the entries, shapes them again and then drops the
 * expired ones.
 */
#include "platform/hud/floating_text.h"

#include <algorithm>
#include <cmath>

#include "platform/hud/hud.h"
#include "platform/hud/widget.h"

namespace platform {

namespace {
// Frame times are floats: five frames of 0.1 s must end a 0.5 s entry despite rounding.
constexpr float kAgeTolerance = 1e-5f;
} // namespace

void FloatingText::Add(std::string text, Color color, float duration) {
    if (!std::isfinite(duration) || duration <= 0.0f)
        duration = kDefaultDuration;
    // Entries are appended at the back, so the front one is the oldest.
    if (entries_.size() >= kMaxEntries)
        entries_.erase(entries_.begin());
    Entry e;
    e.text = std::move(text);
    e.color = color;
    e.duration = duration;
    e.addedFrame = scene().time().frameCount;
    Shape(e);
    entries_.push_back(std::move(e));
}

void FloatingText::Shape(Entry& e) const {
    float t = math::Clamp01(e.age / e.duration);
    e.offset = {0.0f, -riseDistance * t};
    float fadeFrom = math::Clamp01(fadeStart);
    // With the default settings, an age of 0.375 in a 0.5 s entry gives t 0.75, offset -30 and
    // alpha 0.5. A fadeStart of 1 or more never reaches the division.
    e.alpha = t <= fadeFrom ? 1.0f : 1.0f - math::InverseLerp(fadeFrom, 1.0f, t);
}

void FloatingText::Step(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    uint64_t frame = scene().time().frameCount;
    for (Entry& e : entries_) {
        if (e.addedFrame == frame)
            continue;
        e.age += dt;
        Shape(e);
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.age + kAgeTolerance >= e.duration; }),
                   entries_.end());
}

void FloatingText::Awake() {
    RequireWidget(gameObject());
    if (Hud* hud = scene().GetSystem<Hud>())
        hud->Track(*this);
}

} // namespace platform
