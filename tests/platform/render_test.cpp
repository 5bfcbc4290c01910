/*
 * Checks the rendering side of the platform library: choice of the main camera, material slots,
 * scene-wide settings, quality levels, Perlin noise and camera projection. Tests that need objects
 * build their own World and attach components to objects made by its scene, so no state passes
 * from one test to the next. Within a test the steps are cumulative, and later expectations rely
 * on tags, flags and slots set earlier. The camera fixture supplies one tilted camera, whose
 * projections are checked mainly by running them against their inverses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/noise.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/scene.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

using World = support::BareScene;

// Compares each component with the same absolute tolerance. A failure is reported at a line in
// this helper, so callers that loop over cases benefit from a SCOPED_TRACE.
void ExpectVec(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// ---------------------------------------------------------------- the main camera

TEST(RenderMainCamera, TheTaggedCameraWinsElseTheFirstInCreationOrderAmongActiveEnabledOnes) {
    World w;
    GameObject& first = w.scene.CreateObject("first");
    Camera& a = first.AddComponent<Camera>();
    GameObject& second = w.scene.CreateObject("second");
    Camera& b = second.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.scene), &a) << "two untagged: the first made";
    second.SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(w.scene), &b) << "a tag outranks creation order";
    // The tag stays on the object, so falling back to the untagged camera shows that activity is
    // checked before the tag counts. Disabling only the component below must have the same effect.
    second.SetActive(false);
    EXPECT_EQ(Camera::Main(w.scene), &a);
    second.SetActive(true);
    b.SetEnabled(false);
    EXPECT_EQ(Camera::Main(w.scene), &a);
    a.SetEnabled(false);
    EXPECT_EQ(Camera::Main(w.scene), nullptr);
    b.SetEnabled(true);
    // The other camera is still disabled here and no frame has run, so null means a destroyed
    // camera is passed over at once, not when it is freed.
    w.scene.Destroy(second);
    EXPECT_EQ(Camera::Main(w.scene), nullptr) << "a camera on its way out is not the main one";
    // Gives the tagged camera below an eligible rival that was created earlier.
    a.SetEnabled(true);

    // A camera made inside a build counts before its creation hook has run.
    w.scene.BeginBuild();
    GameObject& built = w.scene.CreateObject("built");
    built.SetTag("MainCamera");
    Camera& c = built.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.scene), &c);
    w.scene.EndBuild();
    EXPECT_EQ(Camera::Main(w.scene), &c);
    // The frame also frees the object destroyed above, so its camera reference must not be used
    // after this point.
    w.scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(Camera::Main(w.scene), &c);
}

TEST(RenderMainCamera, EachSceneHasItsOwn) {
    World one;
    World two;
    Camera& a = one.scene.CreateObject("a").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(one.scene), &a);
    EXPECT_EQ(Camera::Main(two.scene), nullptr);
}

// ---------------------------------------------------------------- renderers and materials

TEST(RenderMaterials, EachRendererTintsItsOwnCopyAndLeavesTheSharedMaterialAlone) {
    World w;
    MaterialPtr coat = MakeMaterial("coat", "bay");
    auto& mare = w.scene.CreateObject("mare").AddComponent<Renderer>();
    auto& foal = w.scene.CreateObject("foal").AddComponent<Renderer>();
    mare.SetSharedMaterials({coat, MakeMaterial("mane", "black")});
    foal.SetSharedMaterial(coat);

    // The first call makes this renderer's private copy of slot 0, and later calls return the same
    // pointer. The pointer is good only while that copy stays in the slot.
    Material* own = mare.GetMaterial(0);
    ASSERT_NE(own, nullptr);
    own->color = Color::Red();
    own->mainTexture = "chestnut";
    own->mainTextureOffset -= Vec2(0.1f, 0.2f);
    EXPECT_TRUE(mare.OwnsMaterial(0));
    EXPECT_EQ(mare.GetMaterial(0), own); // one copy, made once
    EXPECT_EQ(own->name, "coat (Instance)");
    // The shared material is still white, so the writes above reached only the copy. Slot 1 is
    // also untouched, because copies are made per slot.
    EXPECT_EQ(coat->color, Color::White());
    EXPECT_EQ(foal.sharedMaterial(0)->mainTexture, "bay");
    EXPECT_EQ(mare.sharedMaterial(1)->mainTexture, "black");

    // Editing the shared material reaches everyone still on it.
    foal.sharedMaterial(0)->mainTexture = "grey";
    EXPECT_EQ(coat->mainTexture, "grey");
    // A copy does not follow later edits to the material it was made from.
    EXPECT_EQ(mare.GetMaterial(0)->mainTexture, "chestnut");

    // A new shared material in the slot drops the copy.
    mare.SetSharedMaterial(coat, 0);
    EXPECT_FALSE(mare.OwnsMaterial(0));
    EXPECT_EQ(mare.sharedMaterial(0), coat.get());
}

TEST(RenderMaterials, MissingSlotsReadAsEmptyAndVisibilityFollowsTheComponent) {
    World w;
    auto& r = w.scene.CreateObject("plant").AddComponent<Renderer>();
    EXPECT_EQ(r.GetMaterial(0), nullptr);
    EXPECT_EQ(r.GetMaterial(-1), nullptr);
    EXPECT_EQ(r.sharedMaterial(3), nullptr);
    // With no slots yet, index 0 may be filled but index 2 would leave a gap, so it is refused.
    EXPECT_FALSE(r.SetSharedMaterial(MakeMaterial("leaf"), 2)); // not one past the end
    EXPECT_TRUE(r.SetSharedMaterial(nullptr, 0));
    EXPECT_EQ(r.GetMaterial(0), nullptr);
    std::vector<MaterialPtr> many(20, MakeMaterial("x"));
    r.SetSharedMaterials(many);
    EXPECT_EQ(r.materialCount(), Renderer::kMaxMaterialSlots);

    // Visibility needs a mesh name, an enabled component and an active object. The component is
    // enabled again before the object is deactivated, so each condition is tested alone.
    EXPECT_FALSE(r.isVisible()); // no mesh yet
    r.meshName = "fern";
    EXPECT_TRUE(r.isVisible());
    r.SetEnabled(false);
    EXPECT_FALSE(r.isVisible());
    r.SetEnabled(true);
    r.gameObject().SetActive(false);
    EXPECT_FALSE(r.isVisible());
}

// ---------------------------------------------------------------- scene settings

TEST(RenderSettingsState, TheSceneKeepsOneRenderStateWithFogAmbientAndLights) {
    World w;
    // Must come before the first call to Of, which creates the state on demand and returns that
    // same instance afterwards.
    EXPECT_EQ(w.scene.GetSystem<RenderState>(), nullptr);
    RenderState& rs = RenderState::Of(w.scene);
    EXPECT_EQ(w.scene.GetSystem<RenderState>(), &rs);
    EXPECT_EQ(&RenderState::Of(w.scene), &rs);
    rs.settings.fog = true;
    rs.settings.fogEndDistance = 120.0f;
    rs.settings.fogColor = Color::Black();
    nlohmann::json dump = rs.ToJson();
    EXPECT_EQ(dump["fog"], true);
    // Exact comparison works because 120 is representable without rounding as both float and
    // double.
    EXPECT_EQ(dump["fogEndDistance"], 120.0f);

    auto& sun = w.scene.CreateObject("sun").AddComponent<Light>();
    EXPECT_EQ(sun.shadows, LightShadows::None);
    sun.shadows = LightShadows::Soft;
    sun.intensity = 0.6f;
    EXPECT_EQ(w.scene.FindComponent<Light>()->shadows, LightShadows::Soft);
}

TEST(RenderSettingsState, QualityLevelsClampAndAPlatformMayHaveNone) {
    QualitySettings q;
    const int n = q.count();
    // Stops the test on another count, since the literal levels 3 and 4 in the table hold only for
    // six names.
    ASSERT_EQ(n, 6);
    // A request outside the range still changes the level, but SetLevel returns false: with six
    // levels, 99 gives level 5 and -1 gives level 0.
    struct Case {
        int request;
        int level;
        bool inRange;
    };
    // The options menu's low, medium and high, and what a bad saved value does.
    const Case cases[] = {
        {0, 0, true}, {n / 2, 3, true}, {n - 2, 4, true}, {99, n - 1, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(q.SetLevel(c.request), c.inRange);
        EXPECT_EQ(q.level(), c.level);
        EXPECT_EQ(q.levelName(), q.names()[static_cast<size_t>(c.level)]);
    }

    // With no names there is nothing to clamp to, so the level is -1 and the name lookup must not
    // index the list.
    QualitySettings none(std::vector<std::string>{});
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.level(), -1);
    EXPECT_FALSE(none.SetLevel(0));
    EXPECT_EQ(none.levelName(), "");
}

// ---------------------------------------------------------------- noise

TEST(RenderNoise, PerlinStaysInRangeAndUsesMostOfIt) {
    // Each bound starts at the opposite end of the range, so the samples pull them apart.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 300; ++j) {
            // The steps do not divide a cell evenly, so samples fall at many different positions
            // inside cells. The grid runs from -75 to about 79.6 in x and 72.4 in y.
            float x = -75.0f + static_cast<float>(i) * 0.517f;
            float y = -75.0f + static_cast<float>(j) * 0.493f;
            float v = PerlinNoise(x, y);
            ASSERT_GE(v, 0.0f) << x << "," << y;
            ASSERT_LE(v, 1.0f) << x << "," << y;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
    // 3e9 does not fit a signed 32-bit integer and 1e30 does not fit a 64-bit one, so a cell index
    // cannot simply be cast from the coordinate.
    for (float big : {1e6f, -1e6f, 3e9f, -3e9f, 1e30f})
        EXPECT_TRUE(PerlinNoise(big, big * 0.5f) >= 0.0f && PerlinNoise(big, 0.25f) <= 1.0f) << big;
    // Non-finite input gives the middle value instead of spreading NaN to the caller.
    EXPECT_FLOAT_EQ(PerlinNoise(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(PerlinNoise(0.0f, std::numeric_limits<float>::infinity()), 0.5f);
}

TEST(RenderNoise, PerlinIsAPureFunctionOfThePoint) {
    const Vec2 points[] = {{0.3f, 0.7f}, {-4.2f, 11.9f}, {123.456f, -78.9f}, {-0.001f, -0.001f}};
    float first[4];
    for (int i = 0; i < 4; ++i)
        first[i] = PerlinNoise(points[i].x, points[i].y);
    for (int i = 3; i >= 0; --i) // another order, same answers
        EXPECT_EQ(PerlinNoise(points[i].x, points[i].y), first[i]);
    // At whole coordinates the gradient contributions vanish, which leaves the midpoint of the 0
    // to 1 range.
    EXPECT_FLOAT_EQ(PerlinNoise(5.0f, -3.0f), 0.5f);                         // lattice points
    // Floats near 256.3 and 511.3 are about 3e-5 apart, so the shifted point is slightly off and
    // exact equality cannot be asked for.
    EXPECT_NEAR(PerlinNoise(0.3f + 256.0f, 0.7f - 512.0f), first[0], 1e-4f); // period 256, float-rounded
    // Not symmetric or flat: neighbouring cells differ.
    EXPECT_NE(PerlinNoise(0.5f, 0.5f), PerlinNoise(1.5f, 0.5f));
    // Would fail if negative coordinates were folded onto positive ones.
    EXPECT_NE(PerlinNoise(0.5f, 0.5f), PerlinNoise(0.5f, -0.5f));
}

TEST(RenderNoise, PerlinIsContinuousAcrossCellsAndOnNegativeCoordinates) {
    // A step of 0.001 may change the value by less than 0.01, which allows a slope of up to 10 per
    // unit. The walk crosses zero on both axes.
    const float h = 1e-3f;
    for (int i = 0; i < 400; ++i) {
        float x = -20.0f + static_cast<float>(i) * 0.1003f;
        float y = 7.3f - static_cast<float>(i) * 0.0771f;
        float v = PerlinNoise(x, y);
        ASSERT_LT(std::abs(PerlinNoise(x + h, y) - v), 0.01f) << x << "," << y;
        ASSERT_LT(std::abs(PerlinNoise(x, y + h) - v), 0.01f) << x << "," << y;
    }
    // Straddling cell edges, including the one at zero where negative coordinates begin.
    for (float edge : {-3.0f, -1.0f, 0.0f, 1.0f, 17.0f}) {
        float y = 0.37f;
        // The two samples lie 0.0002 apart on either side of the edge. Rounding toward zero
        // instead of down when finding the cell would show up as a jump at the negative edges.
        EXPECT_NEAR(PerlinNoise(edge - 1e-4f, y), PerlinNoise(edge + 1e-4f, y), 1e-3f) << edge;
        EXPECT_NEAR(PerlinNoise(y, edge - 1e-4f), PerlinNoise(y, edge + 1e-4f), 1e-3f) << edge;
    }
}

// ---------------------------------------------------------------- camera projections

class RenderCamera : public testing::Test {
protected:
    RenderCamera() {
        cam.transform().SetPosition({3, 2, -10});
        cam.transform().SetEulerAngles({15, 40, 0}); // pitched down and turned right
    }
    // Must be declared before cam, whose initialiser creates its object in this scene.
    World w;
    Camera& cam = w.scene.CreateObject("cam").AddComponent<Camera>();
};

TEST_F(RenderCamera, APointStraightAheadLandsAtTheScreenCentre) {
    for (float d : {1.0f, 25.0f, 400.0f}) {
        Vec3 p = cam.transform().position() + cam.transform().forward() * d;
        // The z of a projected point is its distance along the camera's forward axis, not a
        // normalised depth.
        ExpectVec(cam.WorldToScreenPoint(p), {kReferenceWidth / 2, kReferenceHeight / 2, d}, 1e-2f);
        ExpectVec(cam.WorldToViewportPoint(p), {0.5f, 0.5f, d}, 1e-5f);
    }
    // Up and right on the screen are y smaller and x larger.
    Vec3 ahead = cam.transform().position() + cam.transform().forward() * 10.0f;
    Vec3 upRight = cam.WorldToScreenPoint(ahead + cam.transform().up() + cam.transform().right());
    EXPECT_GT(upRight.x, kReferenceWidth / 2);
    EXPECT_LT(upRight.y, kReferenceHeight / 2);
    // A point behind the camera is still projected, and only the negative z tells it apart.
    EXPECT_LT(cam.WorldToScreenPoint(cam.transform().position() - cam.transform().forward()).z, 0.0f);
}

TEST_F(RenderCamera, TheRayThroughTheCentreIsTheCameraForward) {
    Ray r = cam.ScreenPointToRay({kReferenceWidth / 2, kReferenceHeight / 2});
    ExpectVec(r.direction, cam.transform().forward(), 1e-5f);
    // The ray starts on the near plane, not at the camera's position.
    ExpectVec(r.origin, cam.transform().position() + cam.transform().forward() * cam.nearClipPlane, 1e-5f);
    // Any screen ray passes through the point that projects onto it.
    Ray corner = cam.ScreenPointToRay({40, 700});
    // The distance of 30 is arbitrary: every point along the ray projects to the same pixel.
    Vec3 s = cam.WorldToScreenPoint(corner.GetPoint(30.0f));
    EXPECT_NEAR(s.x, 40.0f, 1e-2f);
    EXPECT_NEAR(s.y, 700.0f, 1e-2f);
}

TEST_F(RenderCamera, ScreenAndViewportPointsRoundTripThroughTheWorld) {
    // Each entry is a pixel x, a pixel y and a depth, with depths from 0.5 to 250.
    const Vec3 screens[] = {{640, 360, 5}, {0, 0, 12}, {1280, 720, 50}, {100, 600, 0.5f}, {900, 80, 250}};
    for (const Vec3& s : screens) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y << "," << s.z);
        Vec3 world = cam.ScreenToWorldPoint(s);
        ExpectVec(cam.WorldToScreenPoint(world), s, 2e-2f);
        // Only a division by the reference size separates the two spaces: y is not flipped, so it
        // grows downward in both, and the depth carries over unchanged.
        Vec3 viewport{s.x / kReferenceWidth, s.y / kReferenceHeight, s.z};
        ExpectVec(cam.ViewportToWorldPoint(viewport), world, 1e-3f);
        ExpectVec(cam.WorldToViewportPoint(cam.ViewportToWorldPoint(viewport)), viewport, 1e-4f);
    }
}

} // namespace
