#pragma once

// The scene's HUD service: hit tests, touch routing to buttons, the scenario's button driver, the field
// name registry and the "hud" dump. One per scene: `Hud::Of(scene)` (or `scene.AddSystem<Hud>(scene)`
// before the HUD is built; widgets made earlier are picked up too).
//
// Draw order, which decides what is on top: root widgets (those with no widget above them) in the order
// their Widget components were created, each followed by its subtree depth first in child order. Later is on
// top. A hidden object hides its whole subtree, so a shown button inside a hidden panel is never hit or
// pressed.
//
// Touch routing runs in the Advance phase, after this frame's Update hooks, from this frame's touches in
// finger order:
//  - a touch that begins over a button presses it (a greyed or covered button swallows the touch);
//  - while it moves, the button gets drag notifications with the movement;
//  - when it ends, the button is released, and clicked if the touch is still over it and it can still be
//    pressed; a cancelled touch never clicks;
//  - a pressed button that is hidden or being destroyed is released at the start of the next Advance,
//    without a click (one already freed by then is simply forgotten).
// Hover follows every touch that is down: the pressable button under it is hovered.
// Then HUD tweens and floating texts are stepped, and follow widgets are placed in PostLate.

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class Widget;
class Button;
class HudTween;
class FollowWidget;
class FloatingText;

class Hud : public SceneSystem, public ButtonDriver {
public:
    explicit Hud(Scene& scene);
    ~Hud() override;
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // The scene's HUD, added on first use.
    static Hud& Of(Scene& scene);

    // True over a shown widget that blocks input: a button, or a panel with blocksInput.
    bool IsPointOverWidget(Vec2 screen) const;
    // The button of the topmost blocking widget under the point, greyed or not; null when that widget is
    // a plain panel (which covers the buttons beneath it) or when nothing blocks there.
    Button* ButtonAt(Vec2 screen) const;
    // Shown widgets in draw order: what a front end draws, back to front.
    std::vector<Widget*> VisibleWidgets() const;

    // Field names the game knows its widgets by ("healthSlider", "announcementLabel"). A name is one
    // widget's: false, and nothing changes, when another widget still holds it.
    bool Register(std::string fieldName, GameObject& object);
    // Null for an unknown name or an object that is gone; such a name is kept in MissedFields().
    GameObject* Find(std::string_view fieldName) const;
    template <class T> T* Find(std::string_view fieldName) const;
    // Whether a widget holds the name, without counting a miss: for looking along a numbered row.
    bool Has(std::string_view fieldName) const;
    // The names Find was asked for and had no widget for: a misspelt field in code or in the layout.
    const std::set<std::string, std::less<>>& MissedFields() const { return missed_; }
    std::vector<std::string> FieldNames() const;
    // Each field name, in name order, mapped to {"visible": bool} plus what its object shows: "text" and
    // "enabled" for a label, "value" for a slider, "sprite", "fill" and "enabled" for a sprite ("enabled"
    // is the label's when there are both), "interactable" for a button. A field whose object is gone reads
    // {"visible": false, "missing": true}.
    nlohmann::json DumpContent() const;

    // The first shown, pressable button in draw order bound to the entry (as click, press or release).
    Button* FindButton(std::string_view entry) const;
    // Press and release, then click: false when no shown, pressable button is bound to the entry.
    bool Press(std::string_view entry) override;
    // Presses and keeps it down until Release, or until it is hidden.
    bool Hold(std::string_view entry) override;
    // Releases a button held for that entry, without a click; true as long as such a button is shown.
    bool Release(std::string_view entry) override;

    void Advance(float scaledDelta, float unscaledDelta) override;
    void PostLate() override;
    void OnObjectDestroyed(GameObject& object) override;

    // Called from the creation hooks of the HUD components.
    void Track(Widget& widget);
    void Track(HudTween& tween);
    void Track(FollowWidget& follow);
    void Track(FloatingText& text);

private:
    struct Capture {
        int finger;
        Ref<Button> button;
    };

    void CollectVisible(Transform& node, std::vector<Widget*>& out) const;
    void ReleaseHidden();
    void RouteTouches();
    void UpdateHover();

    Scene& scene_;
    std::vector<Widget*> widgets_;
    std::vector<HudTween*> tweens_;
    std::vector<FollowWidget*> follows_;
    LiveMembers<FollowWidget> liveFollows_; // the ones placed after the late hooks
    std::vector<FloatingText*> floatingTexts_;
    std::vector<Capture> captures_;
    std::vector<Ref<Button>> held_;
    std::vector<Ref<Button>> hovered_;
    static GameObject* Live(const ObjectRef& ref);
    std::map<std::string, ObjectRef, std::less<>> fields_;
    mutable std::set<std::string, std::less<>> missed_;
};

template <class T> T* Hud::Find(std::string_view fieldName) const {
    GameObject* o = Find(fieldName);
    return o ? o->GetComponent<T>() : nullptr;
}

} // namespace platform
