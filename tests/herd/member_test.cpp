// A herd member on the real scene: its looks, the commands it obeys or ignores, meals, water and death.
#include <gtest/gtest.h>

#include "herd_fixture.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "world/smooth_look_at.h"

namespace herd_test {
namespace {

// Google Test builds a new fixture for each test, so every test starts its own Game and no member,
// experience or save value carries over from the one before.
class HerdMember : public ::testing::Test {
protected:
    void SetUp() override { game.Start(); }
    // Left wandering with no order to follow, a member stays where it is.
    static void Stay(MateBehaviorController& mate) {
        mate.myIdleBehavior->following = false;
        mate.Idle();
    }
    Game game;
};

TEST_F(HerdMember, LooksFollowColourAgeGenderAndLevel) {
    MateBehaviorController& mate = game.Spawn(game.position() + Vec3(3, 0, 0));
    struct Case {
        int colour, age, gender, level;
        bool horn;
        float scale;
        const char* tag;
        float bodyScale;
        float speedCoefficient;
        const char* mesh;
    };
    const Case cases[] = {
        {0, 0, 0, 1, false, 1.0f, "Mate", 1.0f, 1.0f, "mateAdultType0"},
        {14, 0, 1, 51, true, 1.25f, "Mate", 0.95f, 1.0f, "mateAdultType0"},
        {13, 1, 0, 200, false, 1.25f, "Puppy", 0.6f, 0.70710677f, "mateFoalType0"},
        {14, 1, 1, 21, true, 1.1f, "Puppy", 0.57f, 0.70710677f, "mateFoalType0"},
        // An age stage the template does not have reads as the adult.
        {2, 7, 0, 1, false, 1.0f, "Mate", 1.0f, 1.0f, "mateAdultType0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " age " << c.age << " level " << c.level);
        // The two numbers after the material names pick the meshes: 0 gives the body mesh ending
        // in Type0 and 1 gives mateMane1.
        mate.SetMateDetails(c.colour, 3, "coat" + std::to_string(c.colour), "maneTex", "mateCoat0",
                            "mateMane0", 0, 1, c.age, c.gender, c.level);
        EXPECT_EQ(mate.unicornHorn->activeSelf(), c.horn);
        EXPECT_FLOAT_EQ(mate.transform().localScale().x, c.scale);
        EXPECT_EQ(mate.gameObject().tag(), c.tag);
        EXPECT_FLOAT_EQ(mate.myAnimation->transform().localScale().x, c.bodyScale);
        EXPECT_FLOAT_EQ(mate.myIdleBehavior->speedCoefficient, c.speedCoefficient);
        EXPECT_EQ(mate.myRenderer->meshName, c.mesh);
        EXPECT_EQ(mate.myManeRenderer->meshName, "mateMane1");
        EXPECT_EQ(mate.myRenderer->sharedMaterial(0)->mainTexture, "coat" + std::to_string(c.colour));
        EXPECT_EQ(mate.myRenderer->sharedMaterial(1)->mainTexture, "maneTex");
        // Compares pointers, not contents: the mane renderer must hold the very material in the
        // body's second slot, so one change to it shows on both.
        EXPECT_EQ(mate.myManeRenderer->sharedMaterial(0), mate.myRenderer->sharedMaterial(1));
        // Reads the age the member settled on, not the one asked for. In the last row c.age is 7,
        // which would put the centre at -0.84, while an adult's index of 0 leaves it at 0.
        EXPECT_FLOAT_EQ(mate.swimCollider->center().y, -0.12f * static_cast<float>(mate.curAgeIndex));
    }
}

// Growing up re-applies the looks without a new tint: the member keeps the colours it was tinted with.
TEST_F(HerdMember, NewLooksOnTheSameMaterialsKeepTheTint) {
    // Spawned as a foal in slot 2, then given age 0 below with that slot's own material names,
    // which is how a foal growing up in place looks to this code.
    MateBehaviorController& mate = game.Spawn(game.position() + Vec3(3, 0, 0), 2, false);
    platform::Color coat{0.5f, 0.25f, 0.125f, 1.0f}, mane{0.1f, 0.2f, 0.3f, 1.0f};
    mate.SetTinting(coat, mane);
    mate.SetMateDetails(4, 5, "palomino", "buckskin", "mateCoat2", "mateMane2", 1, 0, 0, 0, 15);
    EXPECT_EQ(mate.myRenderer->sharedMaterial(0)->color, coat);
    EXPECT_EQ(mate.myRenderer->sharedMaterial(1)->color, mane);
    EXPECT_EQ(mate.myRenderer->sharedMaterial(0)->mainTexture, "palomino");
    EXPECT_EQ(mate.myRenderer->meshName, "mateAdultType1");
    // Another slot's materials are another horse's: never shared with this one.
    MateBehaviorController& other = game.Spawn(game.position() + Vec3(-3, 0, 0), 3);
    EXPECT_NE(other.myRenderer->sharedMaterial(0), mate.myRenderer->sharedMaterial(0));
}

// Foal and adult start from the same bonded, following state, so age is what separates their
// answers to the order to fight.
TEST_F(HerdMember, BondedMemberFollowsAndOnlyGrownMembersFight) {
    MateBehaviorController& foal = game.Spawn(game.position() + Vec3(3, 0, 0), 0, false);
    MateBehaviorController& adult = game.Spawn(game.position() + Vec3(-3, 0, 0), 1, true);
    for (MateBehaviorController* m : {&foal, &adult}) {
        EXPECT_TRUE(m->isBonded);
        EXPECT_TRUE(m->isFollowing);
        EXPECT_EQ(m->Mode(), "following");
        EXPECT_TRUE(m->myIdleBehavior->bonded);
        EXPECT_TRUE(m->myIdleBehavior->following);
    }
    EXPECT_EQ(adult.mateOrderIndex, 1);

    GameObject& wolf = game.scene().CreateObject("Target");
    GameObject& other = game.scene().CreateObject("OtherTarget");
    // Passing true, which makes an adult switch targets further down, still does not get a foal to
    // fight.
    foal.StartFighting(&wolf, true);
    EXPECT_EQ(foal.Mode(), "following");

    adult.StartFighting(&wolf, false);
    EXPECT_EQ(adult.Mode(), "fighting");
    EXPECT_EQ(adult.myAggressiveBehavior->targetTransform.Get(), &wolf);
    EXPECT_EQ(adult.lookAt()->target.Get(), &wolf);
    // With false, a member already fighting keeps its first target; only true replaces it.
    adult.StartFighting(&other, false);
    EXPECT_EQ(adult.myAggressiveBehavior->targetTransform.Get(), &wolf);
    adult.StartFighting(&other, true);
    EXPECT_EQ(adult.myAggressiveBehavior->targetTransform.Get(), &other);

    adult.StopFighting();
    // Ending a fight leads to wandering, even though this member was following before the fight
    // began.
    EXPECT_EQ(adult.Mode(), "wandering");
    EXPECT_FALSE(adult.lookAt()->enabled());
}

// Samples either side of the moment the lock lifts: a wrestle still holds at 1.8 s and is over by
// 2.05 s, a howl is over by 1.55 s. The two end differently, the wrestle in wandering and the howl
// in following.
TEST_F(HerdMember, CommandsDuringAWrestleOrAHowlAreIgnored) {
    MateBehaviorController& mate = game.Spawn(game.position() + Vec3(3, 0, 0));
    mate.Wrestle(platform::math::Euler(0, 90, 0));
    EXPECT_FALSE(mate.canAct);
    EXPECT_TRUE(mate.myRigidbody->isKinematic());
    EXPECT_NEAR(mate.transform().eulerAngles().y, 90.0f, 1e-3f);
    mate.GoToSleep();
    mate.FollowPlayer();
    mate.Howl();
    EXPECT_EQ(mate.Mode(), "reacting");
    game.Seconds(1.8);
    EXPECT_FALSE(mate.canAct);
    game.Seconds(0.25);
    EXPECT_TRUE(mate.canAct);
    EXPECT_FALSE(mate.myRigidbody->isKinematic());
    // The pause that started the wrestle ends in wandering once the member may act again.
    EXPECT_EQ(mate.Mode(), "wandering");

    mate.Howl();
    EXPECT_FALSE(mate.canAct);
    mate.Snuggle();
    mate.Idle();
    EXPECT_EQ(mate.Mode(), "reacting");
    game.Seconds(1.55);
    EXPECT_TRUE(mate.canAct);
    EXPECT_EQ(mate.Mode(), "following");
}

TEST_F(HerdMember, ReactionsPauseThenWander) {
    MateBehaviorController& mate = game.Spawn(game.position() + Vec3(3, 0, 0));
    mate.GetCleaned();
    EXPECT_EQ(CurrentClip(mate), "gettingCleaned");
    EXPECT_EQ(mate.Mode(), "reacting");
    game.Seconds(2.05);
    EXPECT_EQ(mate.Mode(), "wandering");
    bool barked = false;
    // Searches the whole request log because the bark need not be the current clip at this
    // instant, and counts it only if it was applied, not merely asked for.
    for (const platform::AnimationRequest& r : mate.myAnimation->requests())
        barked = barked || (r.clip == "bark" && r.applied);
    EXPECT_TRUE(barked);

    mate.GetLoved();
    EXPECT_TRUE(mate.myLoveParticles->gameObject().activeSelf());
    game.Seconds(2.05);
    EXPECT_FALSE(mate.myLoveParticles->gameObject().activeSelf());
}

// The treat lies 3 units away, so an adult covers about 2.4 and a foal about 2.8 before stopping.
// The order to follow is dropped for the meal and is back by 2.05 s, while the mode reads
// wandering by 2.55 s.
TEST_F(HerdMember, WalksToATreatStopsShortOfItAndEatsIt) {
    struct Case {
        bool foal;
        float stop;
    };
    for (Case c : {Case{false, 0.6f}, Case{true, 0.2f}}) {
        SCOPED_TRACE(c.foal ? "foal" : "adult");
        Vec3 start = game.position() + Vec3(4, 0, 4);
        MateBehaviorController& mate = game.Spawn(start, 0, !c.foal);
        // Lets the member settle first, so the treat is placed from where it really stands and at
        // its height; otherwise a drop to the ground would spoil the stopping distance.
        game.Frames(2);
        Vec3 from = mate.transform().position();
        GameObject& treat = game.scene().CreateObject("Treat");
        treat.transform().SetPosition(from + Vec3(0, 0, 3));
        mate.EatTreat(&treat, true);
        EXPECT_FALSE(mate.canAct);
        EXPECT_FALSE(mate.isFollowing);
        game.Seconds(0.55);
        EXPECT_TRUE(mate.canAct);
        EXPECT_EQ(CurrentClip(mate), "eat");
        EXPECT_NEAR(platform::math::Distance(mate.transform().position(), treat.transform().position()),
                    c.stop, 0.02f);
        game.Seconds(1.5);
        EXPECT_FALSE(mate.curTreat);
        EXPECT_TRUE(mate.isFollowing);
        game.Seconds(0.5);
        EXPECT_EQ(mate.Mode(), "wandering");
        game.scene().Destroy(mate.gameObject());
        game.Frames(1);
    }
}

TEST_F(HerdMember, CleaningPaysOnceUntilItMayBeCleanedAgain) {
    MateBehaviorController& mate = game.Spawn(game.position() + Vec3(3, 0, 0));
    int before = game.sm().curExperience;
    mate.Clean();
    // Called again with no time passed, this must add nothing: the total stays at 100 over the
    // start until the wait below, then reaches 200.
    mate.Clean();
    EXPECT_EQ(game.sm().curExperience, before + 100);
    game.Seconds(15.1);
    mate.Clean();
    EXPECT_EQ(game.sm().curExperience, before + 200);
}

TEST_F(HerdMember, FloatsWhileSwimmingAndWalksAgainOnLand) {
    // The lake's deep core: the water surface at -1.1 over ground at -4.
    Vec3 lake(90, -3.9f, -90);
    for (int age : {0, 1}) {
        SCOPED_TRACE(age == 0 ? "adult" : "foal");
        MateBehaviorController& mate = game.Spawn(lake, 0, age == 0);
        Stay(mate);
        game.Frames(30);
        ASSERT_TRUE(mate.isSwimming);
        EXPECT_TRUE(mate.myIdleBehavior->inWater);
        EXPECT_TRUE(mate.myFollowBehavior->inWater);
        EXPECT_FALSE(mate.myRigidbody->useGravity());
        // Taken from the member's own age level, so adult and foal are each held to their own
        // height above the surface.
        float floatHeight = mate.CurrentAgeLevel()->floatHeight;
        EXPECT_NEAR(mate.transform().position().y, -1.1f + floatHeight, 0.05f);
        // It stays afloat: no bobbing out of the water and back.
        int bobs = 0;
        // Checks every frame, since a member bouncing in and out of the water could happen to be
        // at the right height on a single look at the end.
        for (int frame = 0; frame < 60; ++frame) {
            game.Frames(1);
            if (!mate.isSwimming || std::fabs(mate.transform().position().y - (-1.1f + floatHeight)) > 0.05f)
                ++bobs;
        }
        EXPECT_EQ(bobs, 0);

        mate.transform().SetPosition(Vec3(0, 0.5f, 40));
        game.Frames(30);
        EXPECT_FALSE(mate.isSwimming);
        EXPECT_TRUE(mate.myRigidbody->useGravity());
        EXPECT_NEAR(mate.transform().position().y, game.GroundHeight(Vec3(0, 0, 40)), 0.1f);
        game.scene().Destroy(mate.gameObject());
        game.Frames(1);
    }
}

// Killing it in mid-howl leaves the howl's ending still to come, about 1.5 s in. The 2 s wait
// passes that point, and the next 6.1 s pass the moment the body is switched off.
TEST_F(HerdMember, KilledMemberFleesThenLeavesTheWorld) {
    MateBehaviorController& mate = game.Spawn(game.position() + Vec3(3, 0, 0));
    mate.Howl();
    mate.Killed();
    EXPECT_EQ(mate.Mode(), "dead");
    EXPECT_FALSE(mate.canAct);
    EXPECT_EQ(mate.myIdleBehavior->speedLevel, MateIdleBehavior::Speed::normal);
    EXPECT_FLOAT_EQ(mate.myIdleBehavior->moveSpeed, 2.0f * mate.myIdleBehavior->normalSpeed);
    EXPECT_FALSE(mate.myIdleBehavior->following);
    // The end of the howl it was killed in does not bring it back to its feet.
    game.Seconds(2.0);
    EXPECT_FALSE(mate.canAct);
    EXPECT_EQ(mate.Mode(), "dead");
    mate.FollowPlayer();
    EXPECT_EQ(mate.Mode(), "dead");
    game.Seconds(6.1);
    EXPECT_FALSE(mate.gameObject().activeSelf());

    // The object was switched off when the death ran out, so it is made active again before
    // Reactivate puts the member back to following.
    mate.gameObject().SetActive(true);
    mate.Reactivate();
    EXPECT_TRUE(mate.canAct);
    EXPECT_EQ(mate.Mode(), "following");
}

TEST_F(HerdMember, CatchesAFishInItsMouth) {
    MateBehaviorController& mate = game.Spawn(Vec3(90, -3.9f, -90));
    Stay(mate);
    game.Frames(5);
    GameObject* fish = game.scene().Find("TrackFish0");
    // An assertion that ends the test here, because the lines below dereference the fish.
    ASSERT_NE(fish, nullptr);
    int experience = game.sm().curExperience;
    // The mouth trigger touching the fish is what catches it.
    Vec3 mouth = mate.mouthTreatPosition->transform().position();
    fish->transform().SetPosition(mouth + Vec3(0, 0, 0.2f));
    // A few frames for physics to report the overlap; moving the fish does not itself run the
    // catch.
    game.Frames(6);
    EXPECT_EQ(fish->transform().parent(), &mate.mouthTreatPosition->transform());
    // Kinematic, so that gravity and collisions do not pull the fish away from the mouth it is now
    // parented to.
    EXPECT_TRUE(fish->GetComponent<platform::Rigidbody>()->isKinematic());
    EXPECT_TRUE(game.sm().gainHunger);
    EXPECT_EQ(game.sm().curExperience, experience + 150);
}

} // namespace
} // namespace herd_test
