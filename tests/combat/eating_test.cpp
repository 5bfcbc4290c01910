// Grazing, crops and drinking in the real world: the eat button and its progress, what a finished meal
// gives, and the drink button that only wading offers.
#include "combat_fixture.h"

#include <cmath>

#include "platform/hud/widget.h"
#include "platform/render/renderer.h"
#include "player/skill_button.h"
#include "world/crop_script.h"

using namespace combat_test;

namespace {

// Stands the horse so that the object lies inside its eat volume.
void StandToEat(Game& g, const std::string& food) {
    g.Place(Vec3(0, 0, -10));
    Vec3 reach = g.Under(*g.horse().eatCollider) - g.horse().transform().position();
    Vec3 at = g.scene().Find(food)->transform().position();
    g.Place(Vec3(at.x - reach.x, 0.0f, at.z - reach.z));
}

} // namespace

TEST(Eating, GrassIsEatenUntilThePortionIsGone) {
    Game g;
    g.Start();
    StandToEat(g, "EdibleGrass0");
    PlayerController& horse = g.horse();
    SimManager& sm = g.sm();
    GameObject* grass = g.scene().Find("EdibleGrass0");
    ASSERT_EQ(horse.curObjectToEat.Get(), grass);
    ASSERT_TRUE(g.Shown("eatButton"));

    float hunger = sm.hungerAmount;
    int experience = sm.curExperience;
    ASSERT_TRUE(g.Hold("StartEating"));
    g.Frames(1);
    EXPECT_TRUE(horse.isEating);
    EXPECT_FALSE(horse.canAct);
    EXPECT_FALSE(horse.canMove);
    // A hundred steps of 0.01 sum to just under 1 in single precision: the meal ends at the 101st.
    g.Steps(99);
    EXPECT_TRUE(horse.isEating);
    EXPECT_GT(g.hud().Find<platform::Slider>("eatSlider")->value(), 0.98f);
    g.Steps(2);
    EXPECT_FALSE(horse.isEating);
    EXPECT_FLOAT_EQ(horse.eatCompletionAmount, 0.0f);
    EXPECT_FALSE(g.Shown("eatButton"));
    EXPECT_TRUE(horse.canAct);
    EXPECT_TRUE(horse.canMove);
    EXPECT_EQ(sm.curExperience, experience + 100);
    EXPECT_TRUE(sm.gainHunger);

    // The portion is gone: the plant grows again on the near circle ahead of the horse, out of its reach,
    // and the horse eats no more of it.
    Vec3 horsePos = horse.transform().position();
    Vec3 plantPos = grass->transform().position();
    EXPECT_NEAR(std::hypot(plantPos.x - horsePos.x, plantPos.z - horsePos.z), 6.0f, 1e-3f);
    g.Release("StartEating");
    g.Seconds(0.6);
    EXPECT_NE(horse.curObjectToEat.Get(), grass) << "the eaten plant is offered again";
    EXPECT_FALSE(g.Shown("eatButton"));
    // Half a second of refill at 0.003 a step, give or take the step the refill ends in.
    EXPECT_NEAR(sm.hungerAmount - hunger, 0.075f, 0.0031f);
    EXPECT_FALSE(sm.gainHunger);
}

TEST(Eating, ProgressDecaysWhileTheButtonIsUpAndResumesWhenPressedAgain) {
    Game g;
    g.Start();
    StandToEat(g, "EdibleGrass1");
    PlayerController& horse = g.horse();
    ASSERT_TRUE(g.Hold("StartEating"));
    g.Frames(1);
    while (horse.eatCompletionAmount < 0.6f)
        g.Steps(1);
    float at = horse.eatCompletionAmount;
    ASSERT_TRUE(g.Release("StartEating"));
    g.Frames(1);
    EXPECT_FALSE(horse.isEating);
    EXPECT_TRUE(horse.canAct);
    g.Steps(50);
    EXPECT_NEAR(horse.eatCompletionAmount, at - 0.051f, 0.0025f);
    float resumed = horse.eatCompletionAmount;
    ASSERT_TRUE(g.Hold("StartEating"));
    g.Frames(1);
    g.Steps(10);
    EXPECT_NEAR(horse.eatCompletionAmount, resumed + 0.1f, 0.025f);
    EXPECT_TRUE(horse.isEating);
}

TEST(Eating, WalkingOutOfReachResetsTheMealAndFreesTheHorse) {
    Game g;
    g.Start();
    StandToEat(g, "EdibleGrass2");
    PlayerController& horse = g.horse();
    ASSERT_TRUE(g.Hold("StartEating"));
    g.Steps(30);
    ASSERT_GT(horse.eatCompletionAmount, 0.2f);
    horse.transform().SetPosition(horse.transform().position() + Vec3(0, 0, -6));
    g.Steps(3);
    EXPECT_FALSE(horse.curObjectToEat);
    EXPECT_FALSE(horse.isEating);
    EXPECT_FLOAT_EQ(horse.eatCompletionAmount, 0.0f);
    EXPECT_TRUE(horse.canAct);
    EXPECT_TRUE(horse.canMove);
    EXPECT_FALSE(g.Shown("eatButton"));
}

TEST(Eating, ACropGivesTwoTreatsAndIsGone) {
    Game g;
    g.Start();
    StandToEat(g, "Crop0");
    PlayerController& horse = g.horse();
    SimManager& sm = g.sm();
    GameObject* crop = g.scene().Find("Crop0");
    ASSERT_EQ(horse.curObjectToEat.Get(), crop);
    int experience = sm.curExperience;
    ASSERT_TRUE(g.Hold("StartEating"));
    g.Steps(105);
    // One treat of any kind for the horse's meal, one of kind 1 or 2 from the crop itself.
    int treats = 0;
    for (int k = 0; k < 3; ++k) {
        treats += sm.treatCounts[static_cast<size_t>(k)];
        EXPECT_EQ(g.Stored(SaveKeys::kTreatCount + std::to_string(k)),
                  sm.treatCounts[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(treats, 2);
    EXPECT_GE(sm.treatCounts[1] + sm.treatCounts[2], 1);
    EXPECT_EQ(sm.curExperience, experience + 100);
    CropScript& stalk = *crop->GetComponent<CropScript>();
    EXPECT_TRUE(stalk.eaten);
    EXPECT_FALSE(crop->GetComponent<platform::Collider>()->enabled());
    EXPECT_FALSE(crop->GetComponent<platform::Renderer>()->enabled());
}

TEST(Drinking, OnlyWadingOffersTheDrinkButton) {
    Game g;
    g.Start();
    g.Place(Vec3(0, 0, -10));
    PlayerController& horse = g.horse();
    SimManager& sm = g.sm();
    EXPECT_FALSE(g.Shown("drinkButton"));
    EXPECT_FALSE(g.Press("Drink"));

    // The wading ring of the lake.
    g.Place(Vec3(112, -1.4f, -90), 30);
    ASSERT_TRUE(horse.isInWater);
    ASSERT_FALSE(horse.isSwimming);
    ASSERT_TRUE(g.Shown("drinkButton"));
    float thirst = sm.thirstAmount;
    ASSERT_TRUE(g.Press("Drink"));
    EXPECT_FALSE(horse.canAct);
    EXPECT_TRUE(g.hud().Find<SkillButton>("drinkCooldownSprite")->isCooling);
    g.Seconds(1.05);
    EXPECT_TRUE(horse.canAct);
    g.Seconds(1.2);
    EXPECT_NEAR(sm.thirstAmount - thirst, 0.3f, 0.0031f); // two seconds of refill at 0.003 a step
    EXPECT_FALSE(sm.gainThirst);

    // Out of the water the button goes again.
    g.Place(Vec3(0, 0, -10), 30);
    EXPECT_FALSE(horse.isInWater);
    EXPECT_FALSE(g.Shown("drinkButton"));
}
