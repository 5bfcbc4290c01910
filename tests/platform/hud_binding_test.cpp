/*
 * Checks how fields of a script find their HUD widgets by registered name. BindHud looks a name up
 * in the scene's Hud and fills a single field, a fixed array or a growing vector, and a field that
 * already holds something is left as it is. BindSibling goes from a bound component to another one
 * on the same object. Failed lookups leave no trace, so a later call can succeed once the widget
 * exists.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "hud_fixture.h"
#include "platform/hud/hud_binding.h"
#include "platform/hud/hud_tween.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

struct BindingWorld : hud_test::HudWorld {
    // Registers the widget under its own object name, so the field name passed in is also the name
    // BindHud searches for.
    Slider& MakeSlider(const std::string& field) {
        Widget& w = MakeWidget(field, Vec2(0.0f), Vec2(10.0f));
        hud.Register(field, w.gameObject());
        return w.gameObject().AddComponent<Slider>();
    }
};

TEST(HudBinding, BindsAnEmptyFieldByNameAndLeavesASetOneAlone) {
    BindingWorld w;
    Slider& health = w.MakeSlider("healthSlider");
    Slider& other = w.MakeSlider("otherSlider");

    Ref<Slider> field;
    EXPECT_EQ(BindHud(w.scene, field, "healthSlider"), &health);
    Ref<Slider> preset(&other);
    EXPECT_EQ(BindHud(w.scene, preset, "healthSlider"), &other);
    // A name the layout lacks, or a widget of another kind, leaves the field empty to be tried again.
    Ref<Slider> missing;
    EXPECT_EQ(BindHud(w.scene, missing, "hungerSlider"), nullptr);
    Ref<Label> wrongKind;
    EXPECT_EQ(BindHud(w.scene, wrongKind, "healthSlider"), nullptr);
    Slider& hunger = w.MakeSlider("hungerSlider");
    // The same field failed a moment ago; it binds now because the widget has been registered
    // since.
    EXPECT_EQ(BindHud(w.scene, missing, "hungerSlider"), &hunger);

    ObjectRef object;
    EXPECT_EQ(BindHud(w.scene, object, "healthSlider"), &health.gameObject());
}

TEST(HudBinding, IndexedFieldsAndRows) {
    BindingWorld w;
    Slider& first = w.MakeSlider("mateHealthSlider[0]");
    Slider& third = w.MakeSlider("mateHealthSlider[2]");

    // A fixed set binds every index it finds and keeps the gaps.
    std::array<Ref<Slider>, 4> set{};
    // Index 1 has no widget, yet the search goes on to 2, so a slot's position always equals its
    // index in the name.
    BindHud(w.scene, set, "mateHealthSlider");
    EXPECT_EQ(set[0].Get(), &first);
    EXPECT_EQ(set[1].Get(), nullptr);
    EXPECT_EQ(set[2].Get(), &third);
    EXPECT_EQ(set[3].Get(), nullptr);

    // A row ends at its first gap; a filled row is kept as it is.
    std::vector<Ref<Slider>> row;
    EXPECT_EQ(BindHud(w.scene, row, "mateHealthSlider").size(), 1u);
    // Fills the gap at 1, but the row already holds one entry and is not searched again. Only
    // after clear() does the next call walk 0, 1 and 2 and return three.
    w.MakeSlider("mateHealthSlider[1]");
    EXPECT_EQ(BindHud(w.scene, row, "mateHealthSlider").size(), 1u);
    row.clear();
    EXPECT_EQ(BindHud(w.scene, row, "mateHealthSlider").size(), 3u);
}

TEST(HudBinding, ASceneWithNoHudBindsNothingAndMakesNone) {
    support::BareScene w;
    Ref<Slider> field;
    ObjectRef object;
    std::vector<ObjectRef> row;
    EXPECT_EQ(BindHud(w.scene, field, "healthSlider"), nullptr);
    EXPECT_EQ(BindHud(w.scene, object, "hudPanel"), nullptr);
    EXPECT_TRUE(BindHud(w.scene, row, "instructionsPanels").empty());
    // Looking names up must not create the Hud as a side effect, so the system is still absent
    // after three lookups.
    EXPECT_EQ(w.scene.GetSystem<Hud>(), nullptr);
}

TEST(HudBinding, SiblingIsTheComponentOnTheBoundWidgetsObject) {
    BindingWorld w;
    Slider& label = w.MakeSlider("announcementLabel");
    auto& tween = label.gameObject().AddComponent<TweenAlpha>();
    Ref<TweenAlpha> field;
    // The null source comes first: it must leave the field empty so that the next call can still
    // fill it.
    EXPECT_EQ(BindSibling(field, static_cast<Slider*>(nullptr)), nullptr);
    EXPECT_EQ(BindSibling(field, &label), &tween);
}

} // namespace
