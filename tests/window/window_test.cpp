// The game in a real window (under Xvfb in CI): what the screenshot shows where, the mouse on the HUD's
// buttons and stick, the keyboard, quitting with the save kept, and the mapping after a resize. Skipped
// with a message only when no X server can be reached.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/host.h"
#include "app/scenario.h"
#include "app/window_host.h"
#include "core/sim_manager.h"
#include "platform/gfx/look.h"
#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"
#include "platform/sky/sky.h"
#include "platform/store/key_value_store.h"
#include "player/ui_color_picker.h"
#include "support/temp_dir.h"

namespace {

using platform::Color;
using platform::Vec2;
using platform::Vec3;

constexpr uint64_t kSeed = 7;
// Closes the first pages a new slot opens, as a player would before walking off.
const char* kSettle = "call EndInstructions\ncall ToggleHUDPanel\nframes 10\n";

struct Picture {
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    Color At(Vec2 window) const {
        int x = std::clamp(static_cast<int>(window.x), 0, width - 1);
        int y = std::clamp(static_cast<int>(window.y), 0, height - 1);
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return Color{rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, 1.0f};
    }
};

float Distance(const Color& a, const Color& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
// Hue and saturation without brightness, so a lit surface compares with its base colour.
Vec3 Chroma(const Color& c) {
    float s = std::max(c.r + c.g + c.b, 1e-4f);
    return Vec3(c.r / s, c.g / s, c.b / s);
}
float Luma(const Color& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1); // the real mixer runs, into no speaker
        savePath_ = dir_.File("save.db");
        Start(1280, 720);
    }

    void Start(int width, int height) {
        host_.reset();
        store_ = platform::OpenSqliteStore(savePath_);
        host_ = std::make_unique<app::WindowHost>(*store_, kSeed);
        app::PlayOptions o;
        o.paced = false;
        o.ignoreDevices = true; // other tests' windows on the same display take focus and the pointer
        o.width = width;
        o.height = height;
        std::string error;
        if (!host_->Open(o, error))
            GTEST_SKIP() << "no X server for the window tests (" << error
                         << "); scripts/test.sh runs them under xvfb-run";
    }

    void Script(const std::string& text) {
        std::ostringstream out;
        host_->game().RunScenario(app::ParseScenario(text), out);
    }
    platform::Scene& scene() { return host_->game().scene(); }
    platform::Hud& hud() { return *scene().GetSystem<platform::Hud>(); }
    Vec3 HorseAt() { return scene().FindWithTag("Player")->transform().position(); }
    Picture Capture() {
        Picture p;
        EXPECT_TRUE(host_->Capture(p.rgb, p.width, p.height));
        return p;
    }
    Vec2 ToWindow(Vec2 reference) { return host_->window().mapping().ToWindow(reference); }
    Vec2 ButtonCentre(const std::string& entry) {
        platform::Button* b = hud().FindButton(entry);
        EXPECT_NE(b, nullptr) << entry;
        return b ? b->gameObject().GetComponent<platform::Widget>()->ScreenRect().center() : Vec2(0.0f);
    }
    void Click(Vec2 window) {
        host_->window().InjectMouseButton(window, true);
        host_->RunFrames(1);
        host_->window().InjectMouseButton(window, false);
        host_->RunFrames(2);
    }
    // A point of the reference screen no shown widget covers, along a row.
    Vec2 FreePointOnRow(float y) {
        for (float x = 300; x < 1000; x += 20) {
            bool covered = false;
            for (platform::Widget* w : hud().VisibleWidgets())
                if (w->EffectiveAlpha() > 0.01f && w->ScreenRect().Contains(Vec2(x, y)))
                    covered = true;
            if (!covered)
                return Vec2(x, y);
        }
        ADD_FAILURE() << "the HUD covers the whole row " << y;
        return Vec2(640, y);
    }

    support::TempDir dir_{"wm_window_"};
    std::string savePath_;
    std::unique_ptr<platform::KeyValueStore> store_;
    std::unique_ptr<app::WindowHost> host_;
};

TEST_F(WindowTest, TheScreenshotShowsTheSkyTheHorseTheGroundAndTheVitalBars) {
    Script(kSettle);
    platform::Sky& sky = platform::Sky::Of(scene());
    const platform::gfx::Look& look = host_->renderer().look();
    sky.SetHour(12);
    host_->RunFrames(1);
    Picture noon = Capture();
    Vec2 skyPoint = ToWindow(FreePointOnRow(60));
    Color noonSky = platform::gfx::DaylightFor(look.sky, sky.hour(), sky.daylight()).skyColor;
    EXPECT_LT(Distance(noon.At(skyPoint), noonSky), 0.02f) << "the sky at the top at noon";

    // The horse near the middle, in its coat's colour.
    platform::GameObject* body = scene().Find("PlayerBody");
    ASSERT_NE(body, nullptr);
    platform::Renderer* r = body->GetComponent<platform::Renderer>();
    ASSERT_TRUE(r && r->GetMaterial(0));
    platform::Material* coat = r->GetMaterial(0);
    Color tex = look.TextureColor(coat->mainTexture);
    Color expectedCoat{tex.r * coat->color.r, tex.g * coat->color.g, tex.b * coat->color.b, 1};
    platform::Camera* cam = platform::Camera::Main(scene());
    ASSERT_NE(cam, nullptr);
    Vec3 chest = body->transform().position() + Vec3(0, 1.0f * body->transform().lossyScale().y, 0);
    Vec3 onScreen = cam->WorldToScreenPoint(chest);
    ASSERT_GT(onScreen.z, 0.0f);
    EXPECT_NEAR(onScreen.x, 640.0f, 200.0f) << "the camera keeps the horse near the middle";
    Color horse = noon.At(ToWindow(Vec2(onScreen.x, onScreen.y)));
    EXPECT_LT(glm::distance(Chroma(horse), Chroma(expectedCoat)), 0.08f)
        << "coat " << horse.r << " " << horse.g << " " << horse.b;
    EXPECT_GT(Distance(horse, noonSky), 0.2f);

    // Open ground beside the horse, in the terrain's colour for its height.
    Vec3 ground = HorseAt() + cam->transform().right() * 2.5f + Vec3(0, 0, 2.0f);
    Vec3 groundOnScreen = cam->WorldToScreenPoint(ground);
    Color grass = noon.At(ToWindow(Vec2(groundOnScreen.x, groundOnScreen.y)));
    Color expectedGround = platform::gfx::TerrainColor(look.terrain, ground.y, 1.0f);
    EXPECT_LT(glm::distance(Chroma(grass), Chroma(expectedGround)), 0.08f)
        << "ground " << grass.r << " " << grass.g << " " << grass.b;

    // Each vital bar where the HUD puts it: its colour up to its value, something else past it.
    for (const char* field : {"healthSlider", "hungerSlider", "thirstSlider", "energySlider"}) {
        SCOPED_TRACE(field);
        platform::Widget* w = hud().Find<platform::Widget>(field);
        platform::Slider* s = hud().Find<platform::Slider>(field);
        ASSERT_TRUE(w && s && w->IsVisible());
        platform::Rect rect = w->ScreenRect();
        float v = s->value();
        ASSERT_GT(v, 0.2f);
        Vec2 filled(rect.min.x + 1 + (rect.size.x - 2) * v * 0.5f, rect.center().y);
        EXPECT_LT(Distance(noon.At(ToWindow(filled)), w->color), 0.02f);
        if (v < 0.9f) {
            Vec2 empty(rect.min.x + rect.size.x * (v + 1) * 0.5f, rect.center().y);
            EXPECT_GT(Distance(noon.At(ToWindow(empty)), w->color), 0.2f);
        }
    }

    sky.SetHour(0);
    host_->RunFrames(1);
    Picture night = Capture();
    Color nightSky = platform::gfx::DaylightFor(look.sky, sky.hour(), sky.daylight()).skyColor;
    EXPECT_LT(Distance(night.At(skyPoint), nightSky), 0.02f);
    EXPECT_LT(Luma(night.At(skyPoint)) + 0.3f, Luma(noon.At(skyPoint))) << "a darker sky at night";
}

// The map is cleared and drawn only around its casters and the ground away from them skips it, so a fault
// there shows as shadows cut short, lost, or left on open ground by an earlier frame's map.
TEST_F(WindowTest, TheSunsShadowMapOnlyDarkensAndFollowsTheCasters) {
    Script(kSettle);
    Script("call TurnShadowsOn\ncall SetQualityHigh\nframes 2\n");
    platform::Sky::Of(scene()).SetHour(12);
    host_->RunFrames(1);
    auto compare = [&](const char* where) {
        SCOPED_TRACE(where);
        Picture shaded = Capture();
        EXPECT_GT(host_->renderer().stats().shadowMapSize, 0);
        EXPECT_GT(host_->renderer().stats().shadowCasters, 0);
        // The same moment without the sun's shadows: no frame runs between the two pictures.
        platform::Light* sun = nullptr;
        for (platform::Light* l : scene().FindComponents<platform::Light>())
            if (l->type == platform::LightType::Directional)
                sun = l;
        ASSERT_NE(sun, nullptr);
        sun->shadows = platform::LightShadows::None;
        Picture plain = Capture();
        sun->shadows = platform::LightShadows::Soft;
        int darker = 0, lighter = 0;
        for (int y = 0; y < plain.height; ++y)
            for (int x = 0; x < plain.width; ++x) {
                float d = Luma(shaded.At(Vec2(x, y))) - Luma(plain.At(Vec2(x, y)));
                darker += d < -0.08f;
                lighter += d > 0.02f;
            }
        EXPECT_GT(darker, 800) << "the casters' shadows on the ground";
        EXPECT_EQ(lighter, 0) << "a shadow only takes the sun away";
    };
    compare("where the slot starts");
    // Far off, where the last map's casters stood nowhere near the new ones.
    Script("teleport 60 0 -60\nframes 30\n");
    compare("after a move");
}

TEST_F(WindowTest, AClickOnAButtonsRectangleCallsItsEntryPoint) {
    Script(kSettle);
    Click(ToWindow(ButtonCentre("FreeCamera")));
    EXPECT_EQ(store_->GetInt("CameraStyle"), 1);
    Click(ToWindow(ButtonCentre("LockCamera")));
    EXPECT_EQ(store_->GetInt("CameraStyle"), 0);
    // A press that slides off the button before the release is no click.
    Vec2 free = ButtonCentre("FreeCamera");
    host_->window().InjectMouseButton(ToWindow(free), true);
    host_->RunFrames(1);
    host_->window().InjectMouseMotion(ToWindow(free + Vec2(0, 200)));
    host_->RunFrames(1);
    host_->window().InjectMouseButton(ToWindow(free + Vec2(0, 200)), false);
    host_->RunFrames(2);
    EXPECT_EQ(store_->GetInt("CameraStyle"), 0);
}

TEST_F(WindowTest, ADragOverTheStickWalksTheHorseAsFarAsTheSameDragHeadless) {
    // The same drag in the headless host, on a save of its own with the same seed.
    auto other = platform::OpenSqliteStore(dir_.File("headless.db"));
    Vec3 headlessEnd, headlessStart;
    Vec2 from, to;
    {
        app::HeadlessHost headless(*other, kSeed);
        std::ostringstream out;
        headless.RunScenario(app::ParseScenario(kSettle), out);
        platform::GameObject* base = headless.scene().FindIncludingInactive("JoystickBase");
        ASSERT_NE(base, nullptr);
        Vec2 c = base->GetComponent<platform::Widget>()->ScreenRect().center();
        from = Vec2(std::round(c.x), std::round(c.y));
        to = from + Vec2(0, -60); // two pixels a frame over half a second
        headlessStart = headless.scene().FindWithTag("Player")->transform().position();
        char drag[128];
        std::snprintf(drag, sizeof drag, "drag %g %g %g %g 0.5\nframes 30\n", from.x, from.y, to.x, to.y);
        headless.RunScenario(app::ParseScenario(drag), out);
        headlessEnd = headless.scene().FindWithTag("Player")->transform().position();
    }
    ASSERT_GT(glm::distance(headlessStart, headlessEnd), 0.5f) << "the drag walks the horse";

    Script(kSettle);
    Vec3 start = HorseAt();
    EXPECT_LT(glm::distance(start, headlessStart), 1e-4f);
    platform::window::GameWindow& w = host_->window();
    w.InjectMouseButton(ToWindow(from), true);
    host_->RunFrames(1);
    for (int i = 1; i <= 30; ++i) {
        w.InjectMouseMotion(ToWindow(from + (to - from) * (static_cast<float>(i) / 30.0f)));
        host_->RunFrames(1);
    }
    w.InjectMouseButton(ToWindow(to), false);
    host_->RunFrames(1);
    host_->RunFrames(30);
    EXPECT_LT(glm::distance(HorseAt(), headlessEnd), 1e-3f)
        << "window " << HorseAt().x << "," << HorseAt().z << " headless " << headlessEnd.x << ","
        << headlessEnd.z;
}

TEST_F(WindowTest, KeysWalkAndZoomAndEscapeQuitsWithTheSaveKept) {
    Script(kSettle);
    platform::window::GameWindow& w = host_->window();
    Vec3 start = HorseAt();
    w.InjectKey("W", true);
    host_->RunFrames(60);
    w.InjectKey("W", false);
    host_->RunFrames(10);
    EXPECT_GT(glm::distance(start, HorseAt()), 1.0f) << "W walks";

    platform::Camera* cam = platform::Camera::Main(scene());
    ASSERT_NE(cam, nullptr);
    float before = glm::distance(cam->transform().position(), HorseAt());
    w.InjectWheel(3);
    host_->RunFrames(60);
    EXPECT_LT(glm::distance(cam->transform().position(), HorseAt()), before - 0.2f) << "the wheel zooms in";

    w.InjectKey("Escape", true);
    EXPECT_FALSE(host_->RunFrames(5)) << "Escape is the back key, which quits";
    EXPECT_TRUE(host_->game().engine().host().quitRequested);
    nlohmann::json left = host_->game().DumpStore();
    ASSERT_FALSE(left.empty());
    host_.reset();
    store_.reset();

    // Go on headless from the same save: the store is what the window left.
    std::string script = dir_.File("dump.txt");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("dump store\n", f);
        std::fclose(f);
    }
    std::string cmd =
        std::string(WM_HOST_BINARY) + " run --save " + savePath_ + " --script " + script + " --seed 7 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p))
        text.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << text;
    nlohmann::json dumped = nlohmann::json::parse(text.substr(0, text.find('\n')));
    EXPECT_EQ(dumped["store"], left);
}

TEST_F(WindowTest, TheCustomizationScreenShowsEachCoatColourAndPicksTheTintItShows) {
    Script("call EndInstructions\nframes 10\n"); // a new slot opens on the customization screen
    Picture p = Capture();
    const platform::gfx::Look& look = host_->renderer().look();
    SimManager& sm = *SimManager::instance;
    // A lock covers the swatch it sits on until the horse's level opens it.
    std::set<const platform::GameObject*> locked;
    for (const platform::ObjectRef& lock : sm.colorLocks)
        if (lock && lock->activeInHierarchy() && lock->transform().parent())
            locked.insert(&lock->transform().parent()->gameObject());
    int open = 0, shut = 0;
    for (int i = 0; i < SimManager::kColorCount; ++i) {
        SCOPED_TRACE(i);
        platform::Button* swatch = hud().FindButton("ChooseColor" + std::to_string(i + 1));
        ASSERT_NE(swatch, nullptr);
        // Clear of the centre, where a lock writes its word.
        Color shown = p.At(ToWindow(ButtonCentre("ChooseColor" + std::to_string(i + 1)) - Vec2(20, 20)));
        Color coat = look.TextureColor(sm.ColorTexture(i));
        Color expected = coat;
        if (locked.count(&swatch->gameObject())) {
            ++shut;
            Color l = look.Sprite("colorLock").color;
            expected = Color{l.r * l.a + coat.r * (1 - l.a), l.g * l.a + coat.g * (1 - l.a),
                             l.b * l.a + coat.b * (1 - l.a), 1};
        } else {
            ++open;
        }
        EXPECT_LT(Distance(shown, expected), 0.02f) << shown.r << " " << shown.g << " " << shown.b;
    }
    EXPECT_GT(shut, 0);
    EXPECT_GT(open, 0);

    // A click on the spectrum moves the thumb there; the tint picked is the colour drawn under it.
    platform::GameObject* pickerObject = scene().Find("TintPicker");
    ASSERT_NE(pickerObject, nullptr);
    UIColorPicker* picker = pickerObject->GetComponent<UIColorPicker>();
    ASSERT_NE(picker, nullptr);
    platform::Rect area = pickerObject->GetComponent<platform::Widget>()->ScreenRect();
    for (Vec2 uv : {Vec2(0.2f, 0.3f), Vec2(0.62f, 0.55f), Vec2(0.85f, 0.8f)}) {
        SCOPED_TRACE(testing::Message() << uv.x << "," << uv.y);
        Vec2 at = area.min + area.size * uv;
        Click(ToWindow(at));
        Color picked = picker->GetColor();
        Color shown = Capture().At(ToWindow(at));
        EXPECT_LT(Distance(shown, picked), 0.03f)
            << "shown " << shown.r << " " << shown.g << " " << shown.b << " picked " << picked.r << " "
            << picked.g << " " << picked.b;
    }
}

TEST_F(WindowTest, AfterAResizeButtonsAnswerAtTheirScaledRectangles) {
    Script(kSettle);
    host_->window().Resize(1000, 700);
    host_->RunFrames(2);
    platform::gfx::ScreenMapping m = host_->window().mapping();
    ASSERT_EQ(m.windowWidth, 1000);
    ASSERT_EQ(m.windowHeight, 700);
    EXPECT_FLOAT_EQ(m.scale, 0.78125f);
    // Where the button would be at full size lands past the screen now, and calls nothing.
    Click(ButtonCentre("FreeCamera"));
    EXPECT_FALSE(store_->HasKey("CameraStyle") && store_->GetInt("CameraStyle") == 1);
    Click(m.ToWindow(ButtonCentre("FreeCamera")));
    EXPECT_EQ(store_->GetInt("CameraStyle"), 1);

    // The picture keeps to the letterbox: bars above and below, the sky inside.
    Picture p = Capture();
    ASSERT_EQ(p.width, 1000);
    EXPECT_LT(Distance(p.At(Vec2(500, 20)), Color::Black()), 0.01f);
    EXPECT_GT(Distance(p.At(m.ToWindow(FreePointOnRow(60))), Color::Black()), 0.2f);
}

} // namespace
