/*
 * Keeps lists of the scene's HUD components and drives them each frame. Components enter the lists
 * through Track, from their creation hooks or the constructor's scan; the lists hold raw pointers,
 * so OnObjectDestroyed must take them out again. Advance lets go of hidden buttons, routes
 * touches, updates hover and steps the animations; PostLate then places the follow widgets. Hit
 * tests and the button search both walk VisibleWidgets. Pressed buttons are remembered per finger
 * in captures_ and for the driver in held_, as Refs, because callbacks may destroy them.
 */
#include "platform/hud/hud.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <nlohmann/json.hpp>

#include "platform/float_json.h"
#include "platform/hud/button.h"
#include "platform/hud/floating_text.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "platform/render/camera.h"

namespace platform {

namespace {

// Keeps a component that is reported twice from being stepped or placed twice in one pass.
template <class T> void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end())
        list.push_back(&item);
}

// Matches by owner, so it takes out all of the object's components of this type. The others keep
// their order, which for widgets_ is the draw order of the roots.
template <class T> void RemoveOf(std::vector<T*>& list, const GameObject& object) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](T* t) { return &t->gameObject() == &object; }),
               list.end());
}

// Tests the button's enabled(), not isEnabled: a greyed button still blocks, while one whose
// component is switched off lets the touch through.
bool BlocksInput(const Widget& w) {
    if (w.blocksInput)
        return true;
    const Button* b = w.gameObject().GetComponent<Button>();
    return b && b->enabled();
}

// Where the driver "touches" a button: the centre of its rect.
Vec2 CentreOf(const Button& b) {
    const Widget* w = b.gameObject().GetComponent<Widget>();
    return w ? w->ScreenRect().center() : Vec2(0.0f);
}

// Looser than Button::CanPress, as it ignores isEnabled: a button greyed while it is down stays
// down until its finger or the driver lets go.
bool Shown(const Button& b) {
    const Widget* w = b.gameObject().GetComponent<Widget>();
    return b.enabled() && w && w->IsVisible();
}

} // namespace

Hud::Hud(Scene& scene) : scene_(scene) {
    scene_.SetButtonDriver(this);
    scene_.AddDumpContributor("hud", [this](nlohmann::json& out) {
        nlohmann::json content = DumpContent(); // items() only borrows it
        for (auto& [name, value] : content.items())
            out[name] = std::move(value);
    });
    // A HUD built before this system existed registered nowhere; adopt it in scene order.
    for (GameObject* o : scene_.objects())
        for (auto& c : o->components()) {
            if (auto* w = dynamic_cast<Widget*>(c.get()))
                Track(*w);
            if (auto* t = dynamic_cast<HudTween*>(c.get()))
                Track(*t);
            if (auto* f = dynamic_cast<FollowWidget*>(c.get()))
                Track(*f);
            if (auto* ft = dynamic_cast<FloatingText*>(c.get()))
                Track(*ft);
        }
}

Hud::~Hud() {
    // Another driver may have been set since; only this one may be cleared.
    if (scene_.buttonDriver() == this)
        scene_.SetButtonDriver(nullptr);
}

Hud& Hud::Of(Scene& scene) {
    if (Hud* h = scene.GetSystem<Hud>())
        return *h;
    return scene.AddSystem<Hud>(scene);
}

void Hud::Track(Widget& widget) {
    AddOnce(widgets_, widget);
}
void Hud::Track(HudTween& tween) {
    AddOnce(tweens_, tween);
}
void Hud::Track(FollowWidget& follow) {
    AddOnce(follows_, follow);
    // liveFollows_ picks from follows_ in PostLate, so it is told of every change to that list,
    // here and on removal.
    liveFollows_.Changed();
}
void Hud::Track(FloatingText& text) {
    AddOnce(floatingTexts_, text);
}

void Hud::OnObjectDestroyed(GameObject& object) {
    if (!object.GetComponent<Widget>() && !object.GetComponent<HudTween>())
        return; // every other HUD component brings a Widget along
    RemoveOf(widgets_, object);
    RemoveOf(tweens_, object);
    RemoveOf(follows_, object);
    liveFollows_.Changed();
    RemoveOf(floatingTexts_, object);
}

// ---------------------------------------------------------------- draw order and hit tests

void Hud::CollectVisible(Transform& node, std::vector<Widget*>& out) const {
    // Adds a parent before its children, so children are drawn over it. An inactive object ends
    // the walk for its whole subtree, but a disabled widget is only left out itself and its
    // children are still visited.
    GameObject& o = node.gameObject();
    if (!o.activeSelf() || o.isDestroyed())
        return;
    for (auto& c : o.components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled())
            out.push_back(w);
    for (Transform* child : node.children())
        CollectVisible(*child, out);
}

std::vector<Widget*> Hud::VisibleWidgets() const {
    std::vector<Widget*> out;
    // Starts from root widgets only, since nested ones are reached by the walk. The walk looks
    // only downwards, so activeInHierarchy is what notices a hidden object above the root.
    for (Widget* w : widgets_)
        if (!w->parentWidget() && w->gameObject().activeInHierarchy())
            CollectVisible(w->transform(), out);
    return out;
}

bool Hud::IsPointOverWidget(Vec2 screen) const {
    for (const Widget* w : VisibleWidgets())
        if (BlocksInput(*w) && w->ScreenRect().Contains(screen))
            return true;
    return false;
}

Button* Hud::ButtonAt(Vec2 screen) const {
    std::vector<Widget*> visible = VisibleWidgets();
    // Goes from front to back and stops at the first blocking widget under the point, whether or
    // not it has a button.
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        const Widget& w = **it;
        if (!BlocksInput(w) || !w.ScreenRect().Contains(screen))
            continue;
        Button* b = w.gameObject().GetComponent<Button>();
        return b && b->enabled() ? b : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------- field names and the dump

bool Hud::Register(std::string fieldName, GameObject& object) {
    auto it = fields_.find(fieldName);
    // Registering the same object again succeeds, and a name whose object is gone or being
    // destroyed can be taken over.
    if (it != fields_.end() && Live(it->second) && it->second.Get() != &object)
        return false;
    fields_[std::move(fieldName)] = ObjectRef(&object);
    return true;
}

GameObject* Hud::Live(const ObjectRef& ref) {
    GameObject* o = ref.Get();
    return o && !o->isDestroyed() ? o : nullptr;
}

bool Hud::Has(std::string_view fieldName) const {
    auto it = fields_.find(fieldName);
    return it != fields_.end() && Live(it->second);
}

GameObject* Hud::Find(std::string_view fieldName) const {
    auto it = fields_.find(fieldName);
    GameObject* o = it == fields_.end() ? nullptr : Live(it->second);
    if (!o)
        missed_.emplace(fieldName);
    return o;
}

std::vector<std::string> Hud::FieldNames() const {
    std::vector<std::string> out;
    for (auto& [name, ref] : fields_)
        out.push_back(name);
    return out;
}

nlohmann::json Hud::DumpContent() const {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [name, ref] : fields_) {
        nlohmann::json e = nlohmann::json::object();
        // Going through Find means that a dump also records fields whose objects are gone in
        // missed_.
        GameObject* o = Find(name);
        if (!o) {
            e["visible"] = false;
            e["missing"] = true;
            out[name] = std::move(e);
            continue;
        }
        const Widget* w = o->GetComponent<Widget>();
        // An object without a Widget has no visibility of its own, so its active state stands in.
        e["visible"] = w ? w->IsVisible() : o->activeInHierarchy();
        const Label* label = o->GetComponent<Label>();
        if (const Sprite* sprite = o->GetComponent<Sprite>()) {
            e["sprite"] = sprite->spriteName;
            e["fill"] = FloatToJson(sprite->fillAmount());
            e["enabled"] = sprite->enabled();
        }
        // Must come after the sprite, so that the label's "enabled" overwrites the sprite's when
        // the object has both.
        if (label) {
            e["text"] = label->text;
            e["enabled"] = label->enabled();
        }
        if (const Slider* slider = o->GetComponent<Slider>())
            e["value"] = FloatToJson(slider->value());
        if (const Button* button = o->GetComponent<Button>())
            e["interactable"] = button->isEnabled;
        out[name] = std::move(e);
    }
    return out;
}

// ---------------------------------------------------------------- button driver

Button* Hud::FindButton(std::string_view entry) const {
    // Makes no hit test, so a button covered by a panel is still found here although a touch could
    // not reach it. When several match, the one drawn first wins.
    for (Widget* w : VisibleWidgets())
        if (Button* b = w->gameObject().GetComponent<Button>(); b && b->IsBoundTo(entry) && b->CanPress())
            return b;
    return nullptr;
}

bool Hud::Press(std::string_view entry) {
    Button* b = FindButton(entry);
    if (!b)
        return false;
    Ref<Button> ref(b); // the press entry may destroy it
    // Read before the press, whose entry may move or destroy the button; both halves use the same
    // point.
    Vec2 at = CentreOf(*b);
    b->Press(at);
    if (Button* still = ref.Get())
        still->Release(at, true);
    return true;
}

bool Hud::Hold(std::string_view entry) {
    Button* b = FindButton(entry);
    if (!b)
        return false;
    Ref<Button> ref(b);
    // Remembered only if this call started the press and the button outlived its own press entry.
    // A button that was already down is not added.
    if (b->Press(CentreOf(*b)) && ref)
        held_.push_back(ref);
    return true;
}

bool Hud::Release(std::string_view entry) {
    // A held button may have been greyed since; it is still the one to let go.
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        Button* b = it->Get();
        if (b && b->IsBoundTo(entry) && Shown(*b)) {
            // Erased before Release runs, because the release entry may hold or release other
            // buttons and so change held_ under the iterator.
            held_.erase(it);
            b->Release(CentreOf(*b), false);
            return true;
        }
    }
    // No held button matched. Release does nothing on a button that is not down, yet the answer is
    // still true because a matching button is shown.
    if (Button* b = FindButton(entry)) {
        b->Release(CentreOf(*b), false);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- per frame

void Hud::ReleaseHidden() {
    auto lost = [](const Ref<Button>& ref) {
        Button* b = ref.Get();
        if (!b)
            return true;
        if (Shown(*b))
            return false;
        b->Release(b->lastTouchPosition(), false);
        return true;
    };
    // Collect first: release entries may press or hold other buttons.
    std::vector<Ref<Button>> captured;
    for (auto& c : captures_)
        captured.push_back(c.button);
    std::vector<Ref<Button>> held = held_;
    for (auto& ref : captured)
        lost(ref);
    for (auto& ref : held)
        lost(ref);
    // Goes by whether the button is still down, so entries released in some other way are dropped
    // too, and buttons newly held by the release entries above are kept.
    auto gone = [](const Ref<Button>& ref) { return !ref || !ref->pressed(); };
    captures_.erase(
        std::remove_if(captures_.begin(), captures_.end(), [&](const Capture& c) { return gone(c.button); }),
        captures_.end());
    held_.erase(std::remove_if(held_.begin(), held_.end(), gone), held_.end());
}

void Hud::RouteTouches() {
    const std::vector<Touch> touches = scene_.input().touches(); // a copy: entries may feed input
    auto captureOf = [this](int finger) {
        return std::find_if(captures_.begin(), captures_.end(),
                            [finger](const Capture& c) { return c.finger == finger; });
    };
    for (const Touch& t : touches) {
        switch (t.phase) {
        case TouchPhase::Began: {
            // A finger id reused without an end seen for it: the old press is over.
            if (auto stale = captureOf(t.fingerId); stale != captures_.end()) {
                // Copied out first, since erasing the capture destroys the Ref inside it.
                Ref<Button> old = stale->button;
                captures_.erase(stale);
                if (Button* ob = old.Get())
                    ob->Release(ob->lastTouchPosition(), false);
            }
            Button* b = ButtonAt(t.position);
            Ref<Button> ref(b);
            // A greyed button refuses the press and leaves no capture, so the rest of that
            // finger's touch reaches no button. The Ref is tested after Press, whose entry may
            // have destroyed the button.
            if (b && b->Press(t.position) && ref)
                captures_.push_back({t.fingerId, ref});
            break;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            auto it = captureOf(t.fingerId);
            // Drags go to the button that was pressed, even after the finger has left its rect. A
            // finger that did not move sends none.
            if (it != captures_.end() && t.deltaPosition != Vec2(0.0f))
                if (Button* b = it->button.Get())
                    b->Drag(t.position, t.deltaPosition);
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Canceled: {
            auto it = captureOf(t.fingerId);
            if (it == captures_.end())
                break;
            Ref<Button> ref = it->button;
            captures_.erase(it);
            if (Button* b = ref.Get())
                b->Release(t.position, t.phase == TouchPhase::Ended && ButtonAt(t.position) == b);
            break;
        }
        }
    }
    // A finger that vanished without ending (the host dropped its input) still lets go of its button.
    for (size_t i = 0; i < captures_.size();) {
        int finger = captures_[i].finger;
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [finger](const Touch& t) { return t.fingerId == finger; });
        if (present) {
            ++i;
            continue;
        }
        Ref<Button> ref = captures_[i].button;
        // The next capture moves into this slot, so i is not advanced.
        captures_.erase(captures_.begin() + static_cast<std::ptrdiff_t>(i));
        if (Button* b = ref.Get())
            b->Release(b->lastTouchPosition(), false);
    }
}

void Hud::UpdateHover() {
    std::vector<Ref<Button>> now;
    for (const Touch& t : scene_.input().touches()) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            continue;
        Button* b = ButtonAt(t.position);
        // Two fingers on one button list it once, and a greyed button is not hovered.
        if (b && b->CanPress() && std::find(now.begin(), now.end(), Ref<Button>(b)) == now.end())
            now.emplace_back(b);
    }
    std::vector<Ref<Button>> before;
    // Takes the old list away before callbacks run. When a finger slides from one button to
    // another, the first hears the loss before the second hears the gain.
    before.swap(hovered_);
    for (auto& ref : before)
        if (Button* b = ref.Get(); b && std::find(now.begin(), now.end(), ref) == now.end())
            b->SetHovered(false);
    // Includes buttons that were hovered already; SetHovered ignores an unchanged state, so they
    // are not notified again.
    for (auto& ref : now)
        if (Button* b = ref.Get())
            b->SetHovered(true);
    hovered_ = std::move(now);
}

void Hud::Advance(float scaledDelta, float unscaledDelta) {
    // Hidden buttons are let go before routing, so a finger that ends in this frame cannot click
    // one. Hover comes last and sees what the entries have hidden or greyed.
    ReleaseHidden();
    RouteTouches();
    UpdateHover();
    // Index loops: callbacks may create HUD components, which append to these lists.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        HudTween* t = tweens_[i];
        if (t->isActiveAndEnabled() && !t->gameObject().isDestroyed())
            t->Step(scaledDelta, unscaledDelta);
    }
    for (size_t i = 0; i < floatingTexts_.size(); ++i) {
        FloatingText* f = floatingTexts_[i];
        if (!f->gameObject().isDestroyed())
            f->Step(f->ignoreTimeScale ? unscaledDelta : scaledDelta);
    }
}

void Hud::PostLate() {
    // Placing runs no game code, so the main camera cannot change within the pass; finding it walks the
    // whole scene, so it is looked up once, at the first widget to place.
    const Camera* camera = nullptr;
    // A separate flag, because null is a valid result: without it, a scene with no main camera
    // would be searched again for each widget.
    bool cameraFound = false;
    for (FollowWidget* f : liveFollows_.Pick(follows_, [](const FollowWidget& w) {
             return w.isActiveAndEnabled() && !w.gameObject().isDestroyed();
         })) {
        if (!cameraFound) {
            camera = Camera::Main(f->scene());
            cameraFound = true;
        }
        f->Place(camera);
    }
}

} // namespace platform
