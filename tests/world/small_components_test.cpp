/*
 * Steps the small world components through a bare scene and checks what they leave behind in
 * transforms, materials, particles and audio. A test makes its scene, adds the component to a
 * prop, sets its public fields and runs frames of a chosen length, so the expected figures follow
 * from rate, frame time and frame count. The impact sound test differs: it calls the collision
 * hook itself and runs no frames. Setup order counts where a component takes its starting state
 * from the scene, as the shake does with its position.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "support/bare_scene.h"
#include "world/camera_shake.h"
#include "world/props.h"
#include "world/smooth_follow_horizontal.h"
#include "world/spin.h"
#include "world/visual_effects.h"

using namespace platform;

namespace {

// The scene sits in the base class, so it is complete before obj asks it for an object; as a
// member declared after obj it would not be.
struct Bare : support::BareScene {
    GameObject& obj = scene.CreateObject("Prop");
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i)
            scene.Frame(dt);
    }
};

TEST(SpinningProps, RotateScalesByFrameTimeAndRotateConstantlyTurnsPerStepWhateverItsLength) {
    Bare w;
    Rotate& r = w.obj.AddComponent<Rotate>();
    r.axis = Vec3(0, 1, 0);
    r.rate = 90.0f; // degrees a second
    w.Frames(25);   // half a second
    EXPECT_NEAR(w.obj.transform().eulerAngles().y, 45.0f, 0.01f);

    Bare c;
    c.obj.transform().SetEulerAngles(Vec3(30, 0, 0)); // tipped: the turn is still about the world vertical
    RotateConstantly& rc = c.obj.AddComponent<RotateConstantly>();
    rc.rotationSpeed = 2.0f;
    c.scene.time().fixedDeltaTime = 0.01f; // twice as many steps: twice the turn
    // Ten frames of 0.02 s are 0.2 s, or 20 fixed steps of 0.01 s; at 2 degrees a step the heading
    // ends at 40.
    c.Frames(10);
    EXPECT_EQ(c.scene.time().fixedStepCount, 20u);
    EXPECT_NEAR(c.obj.transform().eulerAngles().y, 40.0f, 0.01f);
    // A turn about the prop's own tipped axis would change this pitch; one about the world
    // vertical leaves it at 30.
    EXPECT_NEAR(c.obj.transform().eulerAngles().x, 30.0f, 0.01f);
}

TEST(VisualEffects, RunTextureShiftsItsOwnMaterialPerFrameNotTheSharedOne) {
    Bare w;
    Renderer& r = w.obj.AddComponent<Renderer>();
    MaterialPtr shared = MakeMaterial("water", "water");
    r.SetSharedMaterial(shared);
    RunTexture& t = w.obj.AddComponent<RunTexture>();
    t.offsetSpeed = 0.01f;
    t.offsetSpeedX = 0.5f;
    w.Frames(4, 0.1f); // per frame, whatever the frame's length
    // Four frames x 0.5 gives 2.0 and 4 x 0.01 gives 0.04, both subtracted. Scaled by the 0.1 s
    // frame they would be only 0.2 and 0.004.
    EXPECT_NEAR(r.GetMaterial(0)->mainTextureOffset.x, -2.0f, 1e-5f);
    EXPECT_NEAR(r.GetMaterial(0)->mainTextureOffset.y, -0.04f, 1e-5f);
    EXPECT_EQ(shared->mainTextureOffset, Vec2(0.0f));
}

TEST(VisualEffects, SelfDestructGoesAfterTwentySeconds) {
    Bare w;
    GameObject& shortLived = w.scene.CreateObject("Puff");
    shortLived.AddComponent<SelfDestruct>();
    ObjectRef ref = &shortLived;
    w.Frames(995, 0.02f); // 19.9 s
    EXPECT_TRUE(ref);
    // Ten more frames reach 20.1 s. Checking 0.1 s either side of the limit keeps rounding in the
    // summed frame times from deciding the result.
    w.Frames(10, 0.02f);
    EXPECT_FALSE(ref);
}

TEST(VisualEffects, SetSortingLayerAppliesToWhatIsSetAndSkipsWhatIsNot) {
    Bare w;
    ParticleSystem& ps = w.obj.AddComponent<ParticleSystem>();
    Renderer& r = w.obj.AddComponent<Renderer>();
    w.scene.BeginBuild(); // the references are wired before the creation hook, as a scene build does
    GameObject& both = w.scene.CreateObject("Both");
    SetSortingLayer& s = both.AddComponent<SetSortingLayer>();
    s.sortingOrder = 7;
    s._particleSystem = &ps;
    s._Renderer = &r;
    GameObject& none = w.scene.CreateObject("None");
    none.AddComponent<SetSortingLayer>().sortingOrder = 3; // neither reference: nothing to do, no crash
    w.scene.EndBuild();
    EXPECT_EQ(ps.sortingLayerName, "Foreground");
    EXPECT_EQ(ps.sortingOrder, 7);
    EXPECT_EQ(r.sortingOrder, 7);
    // The particle system takes both layer name and order, the renderer only the order, so its
    // layer keeps the default.
    EXPECT_EQ(r.sortingLayerName, "Default");
}

TEST(VisualEffects, BillboardShowsTheCameraTheSameFaceWhereverTheCameraLooks) {
    Bare w;
    GameObject& camObj = w.scene.CreateObject("Cam");
    Camera& cam = camObj.AddComponent<Camera>();
    Billboard& b = w.obj.AddComponent<Billboard>();
    b.camera = &cam;
    for (Vec3 e : {Vec3(0, 0, 0), Vec3(0, 90, 0), Vec3(20, 200, 0)}) {
        SCOPED_TRACE(e.y);
        camObj.transform().SetEulerAngles(e);
        w.Frames(1);
        // The board's back (its -Z) points along the camera's view: its front faces the camera.
        Vec3 boardBack = w.obj.transform().rotation() * math::kBack;
        Vec3 view = camObj.transform().forward();
        EXPECT_NEAR(glm::dot(boardBack, view), 1.0f, 1e-4f);
        // Matching view directions alone would still allow a roll about the view axis; matching up
        // vectors rule that out.
        EXPECT_NEAR(glm::dot(w.obj.transform().up(), camObj.transform().up()), 1.0f, 1e-4f);
    }
}

TEST(VisualEffects, ParticlesIgnoringTheTimeScaleKeepRealTimePace) {
    Bare w;
    ParticleSystem& ps = w.obj.AddComponent<ParticleSystem>();
    ps.emissionRate = 10.0f;
    ParticlesIgnoreTimescale& keep = w.obj.AddComponent<ParticlesIgnoreTimescale>();
    keep.myParticles = &ps;
    w.scene.time().timeScale = 0.01f;
    w.Frames(50, 0.02f); // one real second at a hundredth of the speed
    // On scaled time the 50 frames would add up to only 0.01 s, and at 10 particles a second none
    // would be due yet.
    EXPECT_NEAR(ps.time(), 1.0f, 0.03f);
    EXPECT_NEAR(ps.particleCount(), 10, 1);
}

TEST(VisualEffects, MoveCameraToCharacterTracksItsTargetAndToleratesNone) {
    Bare w;
    MoveCameraToCharacter& m = w.obj.AddComponent<MoveCameraToCharacter>();
    w.Frames(1);
    EXPECT_EQ(w.obj.transform().position(), Vec3(0.0f));
    GameObject& horse = w.scene.CreateObject("Horse");
    horse.transform().SetPosition(Vec3(3, 1, -4));
    m.Target = &horse;
    w.Frames(1);
    EXPECT_EQ(w.obj.transform().position(), Vec3(3, 1, -4));
}

TEST(CameraShake, SwaysAboutWhereItWasMadeWithinBothRadiiAndOnlyInXAndY) {
    Bare w;
    w.obj.transform().SetPosition(Vec3(5, 2, 7));
    // The prop must be placed first: the shake takes its centre, initPos, from where it finds the
    // prop, not from the origin.
    CameraShake& c = w.obj.AddComponent<CameraShake>();
    float maxDx = 0.0f;
    bool moved = false;
    for (int i = 0; i < 300; ++i) {
        w.Frames(1);
        Vec3 d = w.obj.transform().position() - Vec3(5, 2, 7);
        EXPECT_EQ(d.z, 0.0f);
        ASSERT_LE(std::abs(d.x), c.bigRadius + c.smallRadius + 1e-4f);
        ASSERT_LE(std::abs(d.y), c.bigRadius + c.smallRadius + 1e-4f);
        maxDx = std::max(maxDx, std::abs(d.x));
        moved = moved || glm::length(d) > 0.05f;
    }
    // A shake that never moved would pass every bound above, so at least one frame must stray more
    // than 0.05 from the centre.
    EXPECT_TRUE(moved);
    EXPECT_EQ(c.initPos, Vec3(5, 2, 7));
}

TEST(CameraShake, NoiseIsSmoothBoundedAndTheSameForTheSameSeed) {
    Bare a, b;
    // Each Noise draws its seed from its own new scene, and equal seeds show that two such scenes
    // start their random numbers alike.
    Noise na(a.scene.random(), 2.0f), nb(b.scene.random(), 2.0f);
    EXPECT_EQ(na.seed, nb.seed);
    EXPECT_GE(na.seed.x, 0.0f);
    EXPECT_LE(na.seed.x, 1.0f);
    float prev = na.Update(0.0f);
    nb.Update(0.0f);
    for (int i = 0; i < 500; ++i) {
        float v = na.Update(0.02f);
        EXPECT_EQ(v, nb.Update(0.02f));
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
        EXPECT_LT(std::abs(v - prev), 0.2f); // 0.04 units of the field a step: no jumps
        prev = v;
    }
    Vec2 before = na.seed;
    na.Update(0.5f);
    EXPECT_NEAR(na.seed.x - before.x, 1.0f, 1e-5f); // speed 2 x 0.5 s
    EXPECT_NEAR(na.seed.y - before.y, 1.0f, 1e-5f);
}

TEST(ImpactSound, KnocksOnlyAboveItsThreshold) {
    struct Case {
        float speed;
        bool knocks;
    };
    // The limit of 0.9 is exclusive: exactly 0.9 stays silent and 0.9001 knocks. A new scene for
    // each case starts both play counts at zero.
    for (Case c : {Case{0.5f, false}, Case{0.9f, false}, Case{0.9001f, true}, Case{4.0f, true}}) {
        SCOPED_TRACE(c.speed);
        Bare w;
        AudioSource& source = w.obj.AddComponent<AudioSource>();
        ImpactSound& impact = w.obj.AddComponent<ImpactSound>();
        impact.trashHitSound = AudioClip{"trashHit", 0.3f};
        Collision hit;
        hit.relativeSpeed = c.speed;
        impact.OnCollisionEnter(hit);
        EXPECT_EQ(AudioSystem::Of(w.scene).PlayCountOf("trashHit"), c.knocks ? 1u : 0u);
        EXPECT_EQ(source.oneShotCount(), c.knocks ? 1u : 0u);
    }
}

struct Follow : Bare {
    GameObject& horse = scene.CreateObject("Horse");
};

TEST(HorizontalFollowers, WithoutATargetNothingMoves) {
    Follow w;
    w.obj.transform().SetPositionAndRotation(Vec3(1, 2, 3), math::Euler(0, 40, 0));
    w.obj.AddComponent<SmoothFollowHorizontal>();
    w.obj.AddComponent<SmoothLookAtHorizontal>();
    w.Frames(5);
    EXPECT_EQ(w.obj.transform().position(), Vec3(1, 2, 3));
    EXPECT_NEAR(w.obj.transform().eulerAngles().y, 40.0f, 1e-3f);
}

TEST(HorizontalFollowers, FollowKeepsItsHeightAndDistanceAndSwingsRoundBehindTheTarget) {
    Follow w;
    w.horse.transform().SetPositionAndRotation(Vec3(0, 0, 0), math::Euler(0, 90, 0)); // facing +X
    w.obj.transform().SetPosition(Vec3(0, 5, -10));
    SmoothFollowHorizontal& f = w.obj.AddComponent<SmoothFollowHorizontal>();
    f.target = &w.horse;
    w.Frames(1);
    // One frame: 3 x 0.02 = 6 % of the way from heading 0 to 90.
    Vec3 p = w.obj.transform().position();
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);
    // The horse is at the origin, so the length of x and z is the level distance; the prop has
    // moved along a circle of radius 10, not cut across it.
    EXPECT_NEAR(std::hypot(p.x, p.z), 10.0f, 1e-3f);
    EXPECT_NEAR(w.obj.transform().eulerAngles().y, 5.4f, 0.01f);
    // Each frame leaves 94 % of the remaining turn, so after 300 more frames practically none of
    // the 90 degrees is left.
    w.Frames(300);
    p = w.obj.transform().position();
    EXPECT_NEAR(p.x, -10.0f, 0.01f); // behind a horse that faces +X
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
    EXPECT_NEAR(p.y, 5.0f, 1e-5f);
}

TEST(HorizontalFollowers, LookAtHorizontalTurnsOnlyAboutTheVerticalSmoothlyOrSnaps) {
    Follow w;
    w.horse.transform().SetPosition(Vec3(10, 30, 0)); // high up and to the right
    SmoothLookAtHorizontal& l = w.obj.AddComponent<SmoothLookAtHorizontal>();
    l.target = &w.horse;
    w.Frames(1); // 0.02 x 6: 12 % of the 90 degree turn
    EXPECT_NEAR(w.obj.transform().eulerAngles().y, 10.8f, 0.05f);
    // The horse is 30 up and 10 across, so a full look-at would pitch the prop steeply; the height
    // difference has to stay out of the turn.
    EXPECT_NEAR(w.obj.transform().eulerAngles().x, 0.0f, 1e-3f);
    w.Frames(200);
    EXPECT_NEAR(w.obj.transform().eulerAngles().y, 90.0f, 0.05f);
    EXPECT_NEAR(w.obj.transform().eulerAngles().x, 0.0f, 1e-3f);

    Follow s;
    s.horse.transform().SetPosition(Vec3(0, 0, -5));
    SmoothLookAtHorizontal& snap = s.obj.AddComponent<SmoothLookAtHorizontal>();
    snap.target = &s.horse;
    snap.smooth = false;
    s.Frames(1);
    EXPECT_NEAR(s.obj.transform().eulerAngles().y, 180.0f, 0.01f);
}

} // namespace
