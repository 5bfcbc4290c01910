// What the window draws things as, checked without a display: the look data covers the game's meshes,
// bodies stand on their legs, bad look files are named precisely, the reference screen maps onto any
// window, text wraps, and the synthesized sounds are stable and tell clips apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/gfx/font.h"
#include "platform/gfx/look.h"
#include "platform/gfx/screen_mapping.h"
#include "platform/window/sound_synth.h"
#include "scene/game_scene.h"

namespace {

using platform::Color;
using platform::Vec2;
using platform::Vec3;
using platform::gfx::Look;
using platform::gfx::LookError;
using platform::gfx::MeshPart;
using platform::gfx::ScreenMapping;

// The look file is parsed on the first call and kept in a function-local static, so the tests that
// call this share one const object. If the load throws, the static stays unset and the next caller
// tries again.
const Look& GameLook() {
    static const Look look = Look::Load(scene::AssetsDir() + "/render/look.json");
    return look;
}

// Walks the whole JSON tree and gathers mesh names at any depth. A matched value is still passed
// to the recursive call, but a string is neither object nor array, so the walk ends there. The set
// folds repeated names into one.
void CollectMeshes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto& [key, v] : j.items()) {
            if (key == "mesh" && v.is_string())
                out.insert(v.get<std::string>());
            // Some templates' mane lists name objects, not meshes, so only body meshes are read from lists.
            else if (key == "typeMeshes" && v.is_array()) {
                for (const auto& m : v)
                    if (m.is_string())
                        out.insert(m.get<std::string>());
            }
            CollectMeshes(v, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j)
            CollectMeshes(v, out);
    }
}

TEST(Look, EveryMeshTheGameNamesHasAShape) {
    std::set<std::string> meshes;
    // Only files lying directly in a folder named render are left out. They hold the shapes being
    // looked up, so names found there would prove nothing about what the game asks for.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scene::AssetsDir())) {
        if (entry.path().extension() != ".json" || entry.path().parent_path().filename() == "render")
            continue;
        std::ifstream f(entry.path());
        CollectMeshes(nlohmann::json::parse(f), meshes);
    }
    // Without this floor, a wrong assets path or a renamed key could leave the set nearly empty
    // and the loop below would pass having checked nothing.
    ASSERT_GT(meshes.size(), 10u);
    for (const std::string& m : meshes) {
        SCOPED_TRACE(m);
        EXPECT_NE(GameLook().Mesh(m), nullptr) << "drawn as the magenta placeholder";
    }
}

TEST(Look, ManesAndBodiesOfOneHorseMeet) {
    // The mane renderer and the body renderer share the model's transform; a mane built from another
    // body's proportions would float beside the neck.
    const platform::gfx::MeshLook* body = GameLook().Mesh("horseAdultType0");
    const platform::gfx::MeshLook* mane = GameLook().Mesh("mane0");
    ASSERT_TRUE(body && mane);
    // Heights of part centres are compared, not of their upper edges, so the tolerance below also
    // has to absorb differences in part thickness.
    float neckTop = 0, maneTop = 0;
    for (const MeshPart& p : body->parts)
        neckTop = std::max(neckTop, p.center.y);
    for (const MeshPart& p : mane->parts)
        maneTop = std::max(maneTop, p.center.y);
    EXPECT_NEAR(maneTop, neckTop, 0.35f);
}

TEST(Look, ABodyStandsOnFourLegsWithItsHeadInFront) {
    platform::gfx::BodyProportions b;
    std::vector<MeshPart> parts = Look::BuildBody(b, {});
    int swinging = 0;
    // Both start far outside any real body, so the first part replaces them.
    float lowest = 1e9f, headZ = -1e9f;
    for (const MeshPart& p : parts) {
        // A part's underside is its centre less half its height: a centre at 0.3 with height 0.6
        // reaches down to 0.
        lowest = std::min(lowest, p.center.y - p.size.y * 0.5f);
        if (p.gait != 0)
            ++swinging;
        headZ = std::max(headZ, p.center.z);
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-4f) << "feet on the ground";
    // A leg and its hoof are separate parts that both carry a gait, hence 4 x 2 = 8.
    EXPECT_EQ(swinging, 8) << "four legs and four hooves";
    EXPECT_GT(headZ, b.torso.z * 0.5f) << "the head reaches past the chest, toward +Z";

    // Only the mane when asked for it; a legless body (a fish) gets no legs.
    for (const MeshPart& p : Look::BuildBody(b, {"mane"}))
        EXPECT_GT(p.center.y, b.legLength + b.torso.y * 0.5f);
    // Changes the same proportions used above, so this must stay after the checks that need real
    // legs.
    b.legLength = 0;
    for (const MeshPart& p : Look::BuildBody(b, {}))
        EXPECT_EQ(p.gait, 0);
    EXPECT_THROW(Look::BuildBody(b, {"wings"}), LookError);
}

TEST(Look, BadLookFilesNameTheEntry) {
    // `where` is looked for inside the error text, so the rest of the wording may change freely.
    // The paths count list entries from 0. In the two pixel cases, a 2x1 picture with one pixel is
    // blamed on the list, while a pixel with two channels is blamed on its own index. A root that
    // is no object has no entry to name, so only the file name is expected.
    struct Case {
        const char* json;
        const char* where;
    } cases[] = {
        {R"({"meshes": {"wolf": {"body": "dragon"}}})", "/meshes/wolf/body"},
        {R"({"meshes": {"rock": {}}})", "/meshes/rock"},
        {R"({"meshes": {"rock": {"solids": [{"shape": "star"}]}}})", "/meshes/rock/solids/0/shape"},
        {R"({"meshes": {"rock": {"solids": [{"size": [1, 2]}]}}})", "/meshes/rock/solids/0/size"},
        {R"({"textures": {"bay": "brown"}})", "/textures/bay"},
        {R"({"sprites": {"bite": {"shape": "hexagon"}}})", "/sprites/bite/shape"},
        {R"({"sprites": {"s": {"shape": "spectrum", "width": 2, "height": 1, "pixels": [[1, 0, 0]]}}})",
         "/sprites/s/pixels"},
        {R"({"sprites": {"s": {"shape": "spectrum", "width": 1, "height": 1, "pixels": [[1, 0]]}}})",
         "/sprites/s/pixels/0"},
        {R"({"particles": [{"motion": "fall"}]})", "/particles/0"},
        {R"({"terrain": {"lowHeight": 5, "midHeight": 0}})", "/terrain"},
        {R"({"bodies": {"stick": {"torso": [0, 1, 1]}}})", "/bodies/stick"},
        {R"([1, 2])", "look.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            Look::FromJson(nlohmann::json::parse(c.json), "look.json");
            // Reached only when the bad file loads without a throw. An exception of another type
            // is not caught here and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const LookError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Look::Load("/nonexistent/look.json"), LookError);
}

TEST(Look, TextureNamesGiveStableColours) {
    const Look& look = GameLook();
    Color bay = look.TextureColor("bay");
    // Red over green over blue makes the coat some shade of brown without pinning its exact
    // values.
    EXPECT_GT(bay.r, bay.g);
    EXPECT_GT(bay.g, bay.b);
    EXPECT_EQ(look.TextureColor(""), Color::White());
    Color a = look.TextureColor("someNewCoat"), b = look.TextureColor("anotherCoat");
    EXPECT_EQ(a, look.TextureColor("someNewCoat"));
    // Compared with a tolerance, so two names whose colours differ only by rounding would fail.
    EXPECT_FALSE(platform::ApproximatelyEqual(a, b));
}

TEST(Look, NightIsDarkerThanNoonAndTheSunIsNeverBelowTheGround) {
    const platform::gfx::SkyLook& sky = GameLook().sky;
    // The weights add up to 1, so white scores 1 and the 0.3 margin below is nearly a third of the
    // full range.
    auto luma = [](const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    auto noon = platform::gfx::DaylightFor(sky, 12, 1), midnight = platform::gfx::DaylightFor(sky, 0, 0);
    EXPECT_GT(luma(noon.skyColor), luma(midnight.skyColor) + 0.3f);
    EXPECT_GT(noon.ambient, midnight.ambient);
    // Half-hour steps are exact in binary, so this visits 48 hours from 0 to 23.5 with no drift.
    for (float h = 0; h < 24; h += 0.5f)
        EXPECT_GT(platform::gfx::DaylightFor(sky, h, 0.5f).sunDirection.y, 0.0f) << h;
    // Garbage from the sky system never reaches the shader as NaN.
    auto bad = platform::gfx::DaylightFor(sky, NAN, NAN);
    EXPECT_TRUE(std::isfinite(bad.skyColor.r) && std::isfinite(bad.sunDirection.y));
}

// The expected scale is the smaller of w/1280 and h/720, and the leftover is split evenly. For
// 1000x700 that is 0.78125, the picture is 562.5 high, and half of the remaining 137.5 gives the
// 68.75 offset. A 0x0 window counts as 1x1: scale 1/1280, height 0.5625, offset 0.21875.
TEST(ScreenMapping, TheReferenceScreenFitsAnyWindowByItsShorterSide) {
    struct Case {
        int w, h;
        float scale;
        Vec2 offset;
    } cases[] = {
        {1280, 720, 1.0f, {0, 0}},    {1920, 1080, 1.5f, {0, 0}},  {1000, 700, 0.78125f, {0, 68.75f}},
        {800, 800, 0.625f, {0, 175}}, {2560, 720, 1.0f, {640, 0}}, {0, 0, 1.0f / 1280.0f, {0, 0.21875f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ScreenMapping m = ScreenMapping::Letterbox(c.w, c.h);
        EXPECT_FLOAT_EQ(m.scale, c.scale);
        EXPECT_NEAR(m.offset.x, c.offset.x, 1e-3f);
        EXPECT_NEAR(m.offset.y, c.offset.y, 1e-3f);
        for (Vec2 p : {Vec2(0, 0), Vec2(1280, 720), Vec2(171, 563)}) {
            Vec2 back = m.ToReference(m.ToWindow(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
        }
        // Rounding to whole pixels must not push the viewport past the window; the floor of 1
        // matches how an empty window is mapped.
        EXPECT_LE(m.viewportX() + m.viewportWidth(), std::max(1, c.w));
        EXPECT_LE(m.viewportY() + m.viewportHeight(), std::max(1, c.h));
    }
}

TEST(Font, WrapsAtWordsWithinTheWidthAndSurvivesBadText) {
    std::string error;
    // The path is fixed, so a machine without this font fails the test rather than skipping it.
    auto font = platform::gfx::Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
    ASSERT_TRUE(font) << error;
    const std::string text = "Drag the stick at the bottom left to walk; push it all the way to run.";
    for (float width : {80.0f, 200.0f, 700.0f}) {
        SCOPED_TRACE(width);
        std::vector<std::string> lines = font->Wrap(text, 20, width);
        std::string joined;
        for (const std::string& l : lines) {
            // A line of one word may be wider than the limit, because wrapping breaks only at
            // spaces. Lines that do hold a space had a place to break and must fit.
            if (l.find(' ') != std::string::npos) {
                EXPECT_LE(font->Measure(l, 20), width) << l;
            }
            joined += (joined.empty() ? "" : " ") + l;
        }
        // Rejoining with single spaces shows that no word was lost, repeated or reordered.
        EXPECT_EQ(joined, text);
    }
    EXPECT_EQ(font->Wrap("one\ntwo", 20, 1000).size(), 2u);
    // Broken UTF-8 and characters past the atlas read as '?', never past the end of the string.
    std::vector<uint32_t> cps = platform::gfx::Font::Decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x8E\xC3");
    // Five characters come from eleven bytes: one of 1 byte, then 2, 3 and 4 bytes, and a lone
    // lead byte at the end. C3 A9 decodes to 0xC0 + 0x29 = 0xE9.
    ASSERT_EQ(cps.size(), 5u);
    EXPECT_EQ(cps[1], 0xE9u);
    EXPECT_EQ(cps[2], 0x20ACu);
    EXPECT_EQ(cps[4], static_cast<uint32_t>('?'));
    EXPECT_GT(font->Measure("\xE2\x82\xAC", 20), 0.0f);
}

TEST(SoundSynth, EachClipNameSoundsItsOwnWayEveryTime) {
    std::vector<float> a = platform::window::SynthesizeClip("hoofWalk", false);
    EXPECT_EQ(a, platform::window::SynthesizeClip("hoofWalk", false));
    const char* names[] = {"hoofWalk", "hoofRun", "uiClick", "adultRoar0", "splash", "levelUp", "chewLoop"};
    std::vector<std::vector<float>> all;
    for (const char* n : names) {
        SCOPED_TRACE(n);
        std::vector<float> s = platform::window::SynthesizeClip(n, false);
        ASSERT_FALSE(s.empty());
        // One second holds kSampleRate samples, so each clip must last less than that.
        EXPECT_LT(s.size(), static_cast<size_t>(platform::window::kSampleRate)) << "a short sound";
        float peak = 0;
        for (float v : s) {
            // Needed before the peak: std::max keeps the old peak when the new value is NaN, so a
            // broken sample would go unnoticed.
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(peak, 0.05f) << "audible";
        EXPECT_LE(peak, 1.0f);
        // `all` holds only the clips before this one, so each pair is compared once and no clip
        // meets itself.
        for (const auto& other : all)
            EXPECT_NE(s, other);
        all.push_back(std::move(s));
    }
    // A loop's end runs into its start without a jump.
    std::vector<float> loop = platform::window::SynthesizeClip("beeSwarm", true);
    // Also guards back() and front(), which are undefined on an empty vector.
    ASSERT_GT(loop.size(), 1000u);
    EXPECT_LT(std::abs(loop.back() - loop.front()), 0.2f);
}

TEST(SoundSynth, DistanceAndSideShapeWhatTheListenerHears) {
    using platform::window::Attenuate;
    const Vec3 ear(0.0f), right(1, 0, 0);
    auto sum = [](platform::window::StereoGain g) { return g.left + g.right; };
    // A 2D sound plays at its volume in both ears, so 0.8 + 0.8 = 1.6 even from 500 away.
    EXPECT_FLOAT_EQ(sum(Attenuate(0.8f, false, Vec3(500, 0, 0), ear, right)), 1.6f)
        << "2D sounds ignore distance";
    EXPECT_FLOAT_EQ(Attenuate(1, true, Vec3(0, 0, 2), ear, right).left, 1.0f);
    // Sources along Z are at right angles to the right axis, so only distance changes between the
    // two.
    float near = sum(Attenuate(1, true, Vec3(0, 0, 10), ear, right));
    float far = sum(Attenuate(1, true, Vec3(0, 0, 40), ear, right));
    EXPECT_GT(near, far);
    EXPECT_GT(far, 0.0f);
    // The fade ends in exact silence, not just a faint sound: still heard at 40, zero at 61.
    EXPECT_EQ(sum(Attenuate(1, true, Vec3(0, 0, 61), ear, right)), 0.0f);
    auto side = Attenuate(1, true, Vec3(10, 0, 0), ear, right);
    EXPECT_GT(side.right, side.left * 4);
    // A NaN or negative volume must come out as silence, as either would otherwise spoil the mix.
    EXPECT_EQ(sum(Attenuate(NAN, true, Vec3(0, 0, 1), ear, right)), 0.0f);
    EXPECT_EQ(sum(Attenuate(-2, false, Vec3(0.0f), ear, right)), 0.0f);
}

} // namespace
