// The customization screen in the real game: colour locks by the herd's best level, the choices and what
// a reload keeps, the tint and its clamp, and the picker's thumb.
#include <gtest/gtest.h>

#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/store/color_codec.h"
#include "player/chase_camera.h"
#include "player/ui_color_picker.h"
#include "support/game.h"

using support::Game;

namespace {

int LocksShown(SimManager& sm) {
    int shown = 0;
    // An empty reference counts as not shown, so a missing lock makes the total fall short instead
    // of crashing the test.
    for (const platform::ObjectRef& lock : sm.colorLocks)
        shown += lock && lock->activeSelf() ? 1 : 0;
    return shown;
}

TEST(Customization, OneColourOpensPerEightLevelsOfTheBestHorseFromTheFourthOn) {
    struct Case {
        int playerLevel, herdLevel, open;
    };
    // The number open is the higher of the two levels divided by 8, rounded down and capped at 12:
    // 7 gives 0, 16 from the herd gives 2, 95 gives 11, and 200 would give 25 but stays at 12.
    for (Case c : {Case{7, 1, 0}, Case{8, 1, 1}, Case{1, 16, 2}, Case{95, 1, 11}, Case{96, 1, 12},
                   Case{100, 200, 12}}) {
        SCOPED_TRACE(testing::Message() << "player " << c.playerLevel << ", herd " << c.herdLevel);
        Game g;
        g.Start();
        SimManager& sm = g.sm();
        ASSERT_EQ(sm.colorLocks.size(), 12u) << "colours 0 to 2 are always open";
        sm.curLevel = c.playerLevel;
        sm.mateCurrentLevel[0] = c.herdLevel;
        g.Call("ShowCustomizationPanel");
        // Twelve locks at that pace need about 0.24 s, so the last one has its final state before
        // they are counted.
        g.Seconds(0.5); // one lock every 0.02 s
        EXPECT_EQ(LocksShown(sm), 12 - c.open);
        EXPECT_TRUE(sm.playerCameraScript->isOrbiting);
        EXPECT_FALSE(sm.singleJoystick->activeSelf());
        EXPECT_TRUE(sm.hudPanel->activeSelf());
        // Lock k belongs to colour k + 3. The locks open from the lowest index up, so the spot
        // under lock k must offer no button exactly when k >= c.open.
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(platform::Hud::Of(g.scene()).ButtonAt(sm.colorLocks[static_cast<size_t>(k)]
                                                                ->GetComponent<platform::Widget>()
                                                                ->ScreenRect()
                                                                .center()) == nullptr,
                      k >= c.open)
                << "a locked colour cannot be pressed: " << k;
    }
}

TEST(Customization, ChoicesShowOnTheHorseAndAreKeptAcrossAReload) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    g.Call("ShowCustomizationPanel");
    // The order matters: ChooseColor4 comes before CustomizingMane and goes to the coat,
    // ChooseColor15 comes after it and goes to the mane. Entry names count from 1 and the stored
    // indices from 0, hence 3 and 14.
    for (const char* entry :
         {"SetFemale", "SetHorseModel2", "SetHorseMane2", "ChooseColor4", "CustomizingMane", "ChooseColor15"})
        g.Call(entry);
    EXPECT_EQ(sm.playerGenderIndex, 1) << "the gender index follows the choice";
    EXPECT_EQ(sm.colorIndex, 3);
    EXPECT_EQ(sm.maneColorIndex, 14);
    EXPECT_EQ(sm.playerPictureSprite->spriteName, "cat3") << "the portrait shows the coat";
    EXPECT_FALSE(g.horse().unicornHorn && g.horse().unicornHorn->activeSelf()) << "a mane of 14 is no horn";
    // The mane is still the part being customized, so the tint goes there; the alpha of 0.3 is not
    // kept and 1 is stored.
    sm.ApplyTint(platform::Color{0.5f, 0.2f, 0.9f, 0.3f});
    g.Call("CustomizingCoat");
    EXPECT_EQ(sm.maneCoatButtonBGSprites[0]->color, sm.selectDeselectColors[0]);
    EXPECT_EQ(sm.maneCoatButtonBGSprites[1]->color, sm.selectDeselectColors[1]);
    g.Call("ChooseColor15");
    if (g.horse().unicornHorn) {
        EXPECT_TRUE(g.horse().unicornHorn->activeSelf()) << "the unicorn coat shows its horn";
    }
    g.Call("FinishedCustomization");
    EXPECT_TRUE(sm.infoPanel->activeSelf());
    EXPECT_FALSE(sm.playerCameraScript->isOrbiting);

    g.host.reset();
    g.Start();
    // Fetched anew, because the restart builds another game and sm belongs to the one just
    // dropped. The store is kept, so the choices checked below came back through it.
    SimManager& again = g.sm();
    EXPECT_EQ(again.playerGenderIndex, 1);
    EXPECT_EQ(again.playerTypeIndex, 1);
    EXPECT_EQ(again.playerManeTypeIndex, 1);
    EXPECT_EQ(again.colorIndex, 14);
    EXPECT_EQ(again.maneColorIndex, 14);
    platform::StoredColor mane = platform::DecodeColor(g.store->GetString("00WolfManeTint"));
    EXPECT_FLOAT_EQ(mane.r, 0.5f);
    EXPECT_FLOAT_EQ(mane.g, 0.2f);
    EXPECT_FLOAT_EQ(mane.a, 1.0f);
    EXPECT_FALSE(g.store->HasKey("00WolfTint")) << "the mane's tint never lands on the coat";
    EXPECT_FALSE(again.customizationPanel->activeSelf()) << "a customized slot starts in play";
}

TEST(Customization, ATintIsClampedAwayFromBlackAndATamperedColourIsRefused) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    sm.ApplyTint(platform::Color::Black());
    platform::StoredColor coat = platform::DecodeColor(g.store->GetString("00WolfTint"));
    EXPECT_EQ(coat, (platform::StoredColor{0.1f, 0.1f, 0.1f, 1.0f}));
    EXPECT_EQ(sm.tintPreviewImage->color, (platform::Color{0.1f, 0.1f, 0.1f, 1.0f}));
    // Colour channels are held within 0.1 to 1 and alpha is set to 1: 2 becomes 1, -1 becomes 0.1,
    // and 0.5 passes unchanged.
    EXPECT_EQ(SimManager::ClampTint({2.0f, -1.0f, 0.5f, 0.0f}), (platform::Color{1.0f, 0.1f, 0.5f, 1.0f}));

    g.Call("ChooseColor3");
    // Valid indices run from 0 to 14, so -1 and 15 sit just outside each end; a refused call
    // leaves both the index and the stored value at 2.
    for (int bad : {-1, 15, 1000})
        sm.SetColor(bad);
    EXPECT_EQ(sm.colorIndex, 2);
    EXPECT_EQ(g.store->GetInt("00WolfColor"), 2);

    // A hand-edited save with a colour outside the table starts on the first colour.
    g.store->SetInt("00WolfColor", 99);
    g.host.reset();
    g.Start();
    EXPECT_EQ(g.sm().colorIndex, 0);
}

TEST(ColorPicker, ATapMovesTheThumbOnlyAndADragTintsWithTheColourBeforeTheMove) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    g.Call("ShowCustomizationPanel");
    g.Frames(2);
    UIColorPicker* picker = g.scene().FindComponent<UIColorPicker>();
    ASSERT_NE(picker, nullptr);
    platform::Rect area = picker->colorSpectrum->GetComponent<platform::Widget>()->ScreenRect();
    platform::Widget& thumb = *picker->thumb->GetComponent<platform::Widget>();
    platform::Button& button = *picker->gameObject().GetComponent<platform::Button>();

    platform::Vec2 left(area.min.x + 30, area.center().y);
    button.Press(left);
    EXPECT_NEAR(thumb.ScreenRect().center().x, left.x, 1e-3f);
    button.Release(left, false);
    EXPECT_FALSE(g.store->HasKey("00WolfTint")) << "a tap alone tints nothing";
    // Read before the drag, since moving the thumb changes what GetColor returns and the drag is
    // expected to tint with this earlier colour.
    platform::Color underLeft = picker->GetColor();

    // Dragging far outside the spectrum keeps the thumb on it, and tints with what was under it before.
    platform::Vec2 outside(area.max().x + 500, area.max().y + 500);
    button.Press(left);
    button.Drag(outside, outside - left);
    platform::StoredColor tint = platform::DecodeColor(g.store->GetString("00WolfTint"));
    platform::Color applied = SimManager::ClampTint(underLeft);
    EXPECT_FLOAT_EQ(tint.r, applied.r);
    EXPECT_FLOAT_EQ(tint.g, applied.g);
    EXPECT_FLOAT_EQ(tint.b, applied.b);
    platform::Rect knob = thumb.ScreenRect();
    // The knob's far edges, not its centre, meet the edges of the spectrum, so the whole thumb is
    // kept inside.
    EXPECT_NEAR(knob.max().x, area.max().x, 1e-3f);
    EXPECT_NEAR(knob.max().y, area.max().y, 1e-3f);
    EXPECT_NE(picker->GetColor(), underLeft);
    (void)sm;
}

} // namespace
