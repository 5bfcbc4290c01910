/*
 * Checks what the HUD reports to the outside and how floating texts age. The dump gives one JSON
 * object per registered name, with visibility and whatever the widget's components show, and the
 * same names serve Find and Register. Floating texts live in a list that frames advance in real
 * time, each entry rising, fading and then leaving. Changes such as a destroyed object or an
 * expired text are read after a frame has run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "hud_fixture.h"
#include "platform/hud/floating_text.h"

using namespace platform;
using hud_test::HudWorld;
using nlohmann::json;

namespace {

TEST(HudDump, MapsEachFieldNameToWhatItShows) {
    HudWorld w;
    Widget& vitals = w.MakeWidget("vitals", {0, 0}, {300, 100});
    GameObject& health = w.MakeWidget("health", {0, 0}, {200, 20}, &vitals.gameObject()).gameObject();
    health.AddComponent<Slider>().SetValue(0.3f);
    GameObject& label = w.MakeWidget("announcement", {0, 0}, {400, 40}).gameObject();
    label.AddComponent<Label>().text = "LEVEL UP!";
    GameObject& rank = w.MakeWidget("rank", {0, 0}, {40, 40}).gameObject();
    auto& sprite = rank.AddComponent<Sprite>();
    sprite.spriteName = "rank2";
    sprite.SetFillAmount(0.75f);
    // Switches off the component but not its object, so the dump must say visible true and enabled
    // false.
    sprite.SetEnabled(false);
    Button& jump = w.MakeButton("jump", {0, 0}, {50, 50});
    jump.isEnabled = false;
    GameObject& gone = w.MakeWidget("gone", {0, 0}, {10, 10}).gameObject();

    w.hud.Register("healthSlider", health);
    w.hud.Register("announcementLabel", label);
    w.hud.Register("rankDisplaySprite", rank);
    w.hud.Register("jumpButton", jump.gameObject());
    w.hud.Register("oldPanel", gone);
    // Hides the slider through its parent alone; "visible" must follow the whole chain of parents.
    vitals.gameObject().SetActive(false);
    w.scene.Destroy(gone);
    w.Frames(1);

    // A destroyed widget keeps its name in the dump, flagged as missing, so a reader can tell it
    // from a name that was never registered.
    json expected = {
        {"healthSlider", {{"visible", false}, {"value", 0.3}}},
        {"announcementLabel", {{"visible", true}, {"text", "LEVEL UP!"}, {"enabled", true}}},
        {"rankDisplaySprite", {{"visible", true}, {"sprite", "rank2"}, {"fill", 0.75}, {"enabled", false}}},
        {"jumpButton", {{"visible", true}, {"interactable", false}}},
        {"oldPanel", {{"visible", false}, {"missing", true}}},
    };
    EXPECT_EQ(w.scene.Dump("hud"), expected) << w.scene.Dump("hud").dump();
    // 0.3f widened to a double would print as 0.30000001192..., so the value has to pass through
    // the short decimal form.
    EXPECT_EQ(w.scene.Dump("hud").dump().find("0.30000001"), std::string::npos);

    EXPECT_EQ(w.hud.Find("announcementLabel"), &label);
    EXPECT_EQ(w.hud.Find<Slider>("healthSlider"), health.GetComponent<Slider>());
    EXPECT_EQ(w.hud.Find("oldPanel"), nullptr);
    EXPECT_EQ(w.hud.Find("neverRegistered"), nullptr);

    EXPECT_FALSE(w.hud.Register("announcementLabel", rank)); // a name is one widget's
    EXPECT_EQ(w.hud.Find("announcementLabel"), &label);
    EXPECT_TRUE(w.hud.Register("oldPanel", rank)); // a name whose widget is gone is free again
    EXPECT_EQ(w.hud.Find("oldPanel"), &rank);
    // Failed lookups are remembered by name. "oldPanel" stays in the set although a later Find
    // succeeded, because it missed once while its widget was gone.
    EXPECT_EQ(w.hud.MissedFields(), (std::set<std::string, std::less<>>{"neverRegistered", "oldPanel"}));
}

TEST(HudFloatingText, EntriesRiseFadeAndExpireAfterTheirDuration) {
    HudWorld w;
    auto& text = w.MakeWidget("myHudText", {0, 0}, {100, 30}).gameObject().AddComponent<FloatingText>();
    text.Add("+12", Color::Green(), 0.5f);
    text.Add("Dodge", Color::White(), 1.0f);
    text.Add("bad", Color::Red(), NAN); // reads as the default duration
    ASSERT_EQ(text.entries().size(), 3u);
    EXPECT_EQ(text.entries()[2].duration, FloatingText::kDefaultDuration);

    // Each row continues from the one before, so the frame counts add up: 2, 5, 7 and 10 frames of
    // 0.1 s.
    struct Check {
        int frames; // of 0.1 s, run before the check
        size_t count;
        float dodgeRise; // of the "Dodge" entry, in pixels up
        float dodgeAlpha;
    };
    // The rise is 40 pixels a second: 0.2 s gives 8 and 0.7 s gives 28. Alpha stays 1 for the
    // first half of the life, then falls evenly: at 0.7 of 1 s it is (1 - 0.7) / 0.5 = 0.6.
    const Check checks[] = {
        {2, 3, 8.0f, 1.0f},  // 0.2 s
        {3, 1, 20.0f, 1.0f}, // 0.5 s: the half-second entries are gone on the dot
        {2, 1, 28.0f, 0.6f}, // 0.7 s: fading over the second half of its life
        {3, 0, 0.0f, 0.0f},  // 1.0 s
    };
    for (const Check& c : checks) {
        w.Frames(c.frames, 0.1f);
        SCOPED_TRACE(w.scene.time().unscaledTime);
        ASSERT_EQ(text.entries().size(), c.count);
        if (c.count == 0)
            continue;
        // "Dodge" was added second and moves to the front once the shorter entries have left.
        const FloatingText::Entry& dodge = text.entries()[c.count == 3 ? 1 : 0];
        EXPECT_EQ(dodge.text, "Dodge");
        // Screen y grows downwards, so rising makes the offset negative.
        EXPECT_NEAR(-dodge.offset.y, c.dodgeRise, 1e-3f);
        EXPECT_NEAR(dodge.alpha, c.dodgeAlpha, 1e-5f);
    }
}

TEST(HudFloatingText, AgesInRealTimeAndWhileHiddenAndKeepsABoundedList) {
    HudWorld w;
    auto& text = w.MakeWidget("damageLabel", {0, 0}, {100, 30}).gameObject().AddComponent<FloatingText>();
    // Five frames of 0.1 s are 0.5 s of real time but only 0.005 s of scaled time, so the list
    // empties only if real time is used.
    w.scene.time().timeScale = 0.01f;
    text.Add("-5", Color::Red(), 0.5f);
    text.gameObject().SetActive(false);
    w.Frames(5, 0.1f);
    EXPECT_TRUE(text.entries().empty()) << "stale numbers must not wait for the panel to be shown again";

    // Three more than fit: the oldest, "0", "1" and "2", are dropped and "3" becomes the first.
    // The object is still hidden, which does not stop Add.
    for (size_t i = 0; i < FloatingText::kMaxEntries + 3; ++i)
        text.Add(std::to_string(i), Color::White(), 0.5f);
    ASSERT_EQ(text.entries().size(), FloatingText::kMaxEntries);
    EXPECT_EQ(text.entries().front().text, "3");
}

} // namespace
