// The menu in the real game: every page through its tab, the map and its icons, the share pop-up and the
// links out of the game.
#include <gtest/gtest.h>

#include "platform/hud/hud.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/widget.h"
#include "player/chase_camera.h"
#include "support/game.h"

using platform::ObjectRef;
using support::Game;

namespace {

platform::Hud& HudOf(Game& g) {
    return platform::Hud::Of(g.scene());
}

// An empty reference counts as hidden, so a false result alone does not prove that the object
// exists.
bool Shown(const ObjectRef& o) {
    return o && o->activeSelf();
}

TEST(Menu, EveryPageOpensFromTheTabBarAloneAndClosingTheMenuClosesThemAll) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    ChaseCamera& cam = *sm.playerCameraScript;
    ASSERT_TRUE(HudOf(g).Press("ToggleHUDPanel"));
    EXPECT_TRUE(Shown(sm.hudPanel));
    EXPECT_TRUE(Shown(sm.attributesPanel)) << "the menu opens on the attributes page";
    EXPECT_FLOAT_EQ(cam.targetOffset.x, 0.1f);

    // Pointers to the manager's own references, so each check sees their current state and two
    // entries can be compared by address. The attributes page comes last because the menu already
    // opens on it: by then another page is showing, and its tab has to switch back.
    const std::vector<std::pair<std::string, ObjectRef*>> pages = {
        {"ShowMapPanel", &sm.mapPanel},
        {"ShowAchievementPanel", &sm.achievementPanel},
        {"ShowInfoPanel", &sm.infoPanel},
        {"ShowSettingsPanel", &sm.settingsPanel},
        {"ShowSkillPanel", &sm.skillPanel},
        {"ShowCustomizationPanel", &sm.customizationPanel},
        {"ShowAttributesPanel", &sm.attributesPanel}};
    for (const auto& [entry, page] : pages) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(HudOf(g).Press(entry)) << "no tab reaches it";
        ASSERT_TRUE(*page) << "the page is missing from the HUD";
        // Forty-nine checks in all: after each press the page just asked for is shown and the
        // other six are hidden.
        for (const auto& [other, otherPage] : pages)
            EXPECT_EQ(Shown(*otherPage), otherPage == page) << other;
    }
    // The loop ended on the attributes page, so this press enters customizing, which sets the
    // camera orbiting and hides the single stick.
    ASSERT_TRUE(HudOf(g).Press("ShowCustomizationPanel"));
    EXPECT_TRUE(cam.isOrbiting);
    EXPECT_FALSE(Shown(sm.singleJoystick));

    // Opening the menu while customizing closes both instead.
    ASSERT_TRUE(HudOf(g).Press("ToggleHUDPanel"));
    EXPECT_FALSE(Shown(sm.hudPanel));
    for (const auto& [entry, page] : pages)
        EXPECT_FALSE(Shown(*page)) << entry;
    EXPECT_FALSE(cam.isOrbiting);
    EXPECT_TRUE(Shown(sm.singleJoystick));
    EXPECT_FLOAT_EQ(cam.targetOffset.x, 0.0f);
}

TEST(Menu, InformationSubPagesShowOneAtATime) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    g.Call("ShowInfoPanel");
    ASSERT_EQ(sm.info_subPanels.size(), 6u);
    EXPECT_TRUE(Shown(sm.info_subPanels[0]));
    ASSERT_TRUE(HudOf(g).Press("ShowInfo3"));
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Shown(sm.info_subPanels[i]), i == 2) << i;
}

TEST(Map, TheHorsesIconFollowsItEveryHalfSecondWhileTheMapIsOpen) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    platform::Widget& icon = *sm.map_PlayerIconTransform;
    g.Call("ShowMapPanel");
    // The map takes 0.39 units for each unit of the world: x 100 gives 39 and z -50 gives -19.5,
    // which turns into +19.5 on the screen.
    g.horse().transform().SetPositionAndRotation(platform::Vec3(100, 0, -50),
                                                 platform::math::Euler(0, 30, 0));
    // Just over the half second, so the routine has passed over the icon at least once since the
    // move.
    g.Seconds(0.55);
    // The map's (39, -19.5): x east, z north, drawn with north up on a screen whose y runs down.
    EXPECT_NEAR(icon.position.x, 39.0f, 1e-3f);
    EXPECT_NEAR(icon.position.y, 19.5f, 1e-3f);
    // The icon turns against the heading, so 30 degrees becomes -30; DeltaAngle makes -30 and 330
    // count as the same angle.
    EXPECT_NEAR(platform::math::DeltaAngle(icon.rotation, -g.horse().transform().eulerAngles().y), 0.0f,
                1e-2f);

    // Closing the map stops the routine: the icon no longer moves.
    g.Call("ShowAttributesPanel");
    EXPECT_FALSE(g.scene().Dump("state")["mapRoutineRunning"].get<bool>());
    // At the origin a running routine would bring the icon to 0; a full second would give it time
    // for two updates.
    g.horse().transform().SetPosition(platform::Vec3(0, 0, 0));
    g.Seconds(1.0);
    EXPECT_NEAR(icon.position.x, 39.0f, 1e-3f);
}

TEST(Map, ObjectsLendAnIconThatFollowsThemAndIsFreedWhenTheyGo) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    platform::GameObject& item = g.scene().CreateObject("QuestItem");
    item.transform().SetPosition(platform::Vec3(-20, 0, 40));
    sm.SetMapIcon(&item, "questItemIcon");
    sm.SetMapIcon(&item, "questItemIcon"); // one icon per object, however often it asks
    int shown = 0;
    SimManager::MapIcon* lent = nullptr;
    // Counts the active icons and keeps the last one; the assertion on the count also guards the
    // use of lent below, which stays null if none was found.
    for (SimManager::MapIcon& icon : sm.mapIcons)
        if (icon.widget && icon.widget->gameObject().activeSelf()) {
            ++shown;
            lent = &icon;
        }
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(lent->widget->gameObject().GetComponent<platform::Sprite>()->spriteName, "questItemIcon");
    // Placed at once, with the map still closed: -20 * 0.39 = -7.8, and z 40 gives 15.6, negated
    // for the screen.
    EXPECT_NEAR(lent->widget->position.x, -7.8f, 1e-4f);
    EXPECT_NEAR(lent->widget->position.y, -15.6f, 1e-4f);

    g.Call("ShowMapPanel");
    item.transform().SetPosition(platform::Vec3(10, 0, 0));
    g.Seconds(0.55);
    EXPECT_NEAR(lent->widget->position.x, 3.9f, 1e-4f);
    // The next pass of the open map's routine finds the owner gone, hides the icon and clears its
    // owner, which frees it.
    g.scene().Destroy(item);
    g.Seconds(0.55);
    EXPECT_FALSE(lent->widget->gameObject().activeSelf());
    EXPECT_FALSE(lent->owner);
}

TEST(SharePopup, SlidesInDropsRequestsMeanwhileAndSlidesOutTenSecondsAfterTheLast) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    platform::TweenPosition& slide = *sm.share_PopupPositionTween;
    sm.ShowSharePopup("STAR LEVELED UP!", "ignored");
    EXPECT_EQ(sm.share_TitleLabel->text, "STAR LEVELED UP!");
    EXPECT_EQ(sm.share_DescriptionLabel->text, "Brag to your friends!");
    EXPECT_TRUE(slide.isRunning());
    sm.ShowSharePopup("SKILL UNLOCKED!", "");
    EXPECT_EQ(sm.share_TitleLabel->text, "STAR LEVELED UP!") << "dropped while sliding in";

    g.Seconds(5.0); // slid in; a new request replaces the title and starts the ten seconds again
    ASSERT_FALSE(slide.isRunning());
    EXPECT_FLOAT_EQ(slide.factor(), 1.0f);
    sm.ShowSharePopup("FOAL BORN!", "");
    EXPECT_EQ(sm.share_TitleLabel->text, "FOAL BORN!");
    // Nine seconds after the last request the popup is still out, though more than ten have passed
    // since the first; 1.5 more bring it to 10.5.
    g.Seconds(9.0);
    EXPECT_TRUE(slide.isPlayingForward());
    g.Seconds(1.5);
    EXPECT_FALSE(slide.isPlayingForward()) << "slides out ten seconds after the last request";
    g.Seconds(1.0);
    EXPECT_FLOAT_EQ(slide.factor(), 0.0f);
}

TEST(Menu, LinksOutOfTheGameAreRecordedNotOpened) {
    Game g;
    g.Start();
    g.Call("ShowInfoPanel");
    ASSERT_TRUE(HudOf(g).Press("ShowInfo6"));
    for (const char* link : {"VisitTwitter", "VisitFacebook", "MoreGames", "VisitGame1", "VisitGame2"})
        EXPECT_TRUE(HudOf(g).Press(link)) << link;
    // The rating request is counted apart from the links, so five addresses are expected after six
    // presses.
    ASSERT_TRUE(HudOf(g).Press("RateThisGame"));
    const platform::HostRecord& host = g.host->engine().host();
    ASSERT_EQ(host.openedUrls.size(), 5u);
    for (const std::string& url : host.openedUrls)
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_NE(host.openedUrls[0], host.openedUrls[1]);
    EXPECT_EQ(host.ratingPrompts, 1);
}

TEST(Menu, TheAttributesPageShowsTheFoundChestsAndTheRank) {
    Game g;
    g.Start();
    SimManager& sm = g.sm();
    // Marked before the page is opened, so the opening itself has to bring the sprites up to date.
    sm.chestsFound[3] = true;
    g.Call("ShowAttributesPanel");
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(sm.treasureChestSprites[i]->enabled(), i == 3) << i;
    EXPECT_EQ(sm.rankLabel->text, sm.possiblePackRanks[0].rankNames[0]);
    ASSERT_FALSE(sm.rankDisplaySprites.empty());
    EXPECT_EQ(sm.rankDisplaySprites[0]->spriteName, "rank0");
}

} // namespace
