/*
 * Gives the HUD tests a small scene with a HUD, helpers that place widgets and buttons by plain
 * pixel offsets, and a way to run frames. ListenerLog sits on a button's object and turns the
 * button's callbacks into strings, so tests can compare the order of events.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/scene.h"
#include "support/bare_scene.h"

namespace hud_test {

// A scene with a HUD, and a shorthand for widgets laid out from the top-left of their parent.
struct HudWorld : support::BareScene {
    // The scene belongs to the base and is therefore built before this initializer uses it.
    platform::Hud& hud = platform::Hud::Of(scene);

    platform::Widget& MakeWidget(const std::string& name, platform::Vec2 topLeft, platform::Vec2 size,
                                 platform::GameObject* parent = nullptr) {
        platform::GameObject& o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
        auto& w = o.AddComponent<platform::Widget>();
        // With anchor and pivot both at the top left, position is simply the offset between the
        // two corners: {100, 100} inside a panel at (100, 100) lands at (200, 200).
        w.SetAnchor(platform::AnchorPreset::TopLeft);
        w.SetPivot(platform::AnchorPreset::TopLeft);
        w.position = topLeft;
        w.size = size;
        return w;
    }

    platform::Button& MakeButton(const std::string& name, platform::Vec2 topLeft, platform::Vec2 size,
                                 platform::GameObject* parent = nullptr) {
        platform::Widget& w = MakeWidget(name, topLeft, size, parent);
        return w.gameObject().AddComponent<platform::Button>();
    }

    // The step is in seconds and is the same for all n frames.
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i)
            scene.Frame(dt);
    }
};

// Logs what a button tells the components on its object.
class ListenerLog : public platform::Component, public platform::ButtonListener {
public:
    explicit ListenerLog(std::vector<std::string>& log) : log_(log) {}
    void OnButtonPressed(bool pressed) override { log_.push_back(pressed ? "pressed" : "unpressed"); }
    void OnButtonDrag(platform::Vec2 d) override {
        // The casts drop any fraction, so a drag logs as "drag 10,-10" without decimals.
        log_.push_back("drag " + std::to_string(static_cast<int>(d.x)) + "," +
                       std::to_string(static_cast<int>(d.y)));
    }
    void OnButtonHover(bool hovered) override { log_.push_back(hovered ? "hover" : "unhover"); }

private:
    std::vector<std::string>& log_;
};

} // namespace hud_test
