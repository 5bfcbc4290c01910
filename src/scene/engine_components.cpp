/*
 * Turns the entries of a data file into configured engine components. A registered factory reads
 * the fields it knows and sets them on a component of the object being built; many fields fall
 * back to the component's own default, and a bad value throws with its place in the file. The
 * helpers at the top hold what several factories share, such as collider, anchor, easing and tween
 * settings. A reference to another object may name one that is not built yet, so it is queued on
 * the build context and wired afterwards.
 */
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/hud/button.h"
#include "platform/hud/floating_text.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/hud.h"
#include "platform/hud/hud_tween.h"
#include "platform/hud/layout_grid.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/sky/weather.h"
#include "platform/tween/tween_system.h"
#include "scene/component_registrations.h"
#include "scene/terrain.h"

namespace scene {

namespace {

// The keys the box, capsule and sphere colliders share, read once the shape itself is set. Terrain
// does not come through here, so isTrigger or center in a GeneratedTerrain entry counts as a
// parameter nothing reads.
void ReadColliderCommon(platform::Collider& c, const DataReader& p) {
    c.SetCenter(p.Vec3("center", platform::Vec3(0.0f)));
    c.SetIsTrigger(p.Bool("isTrigger", false));
    DisableUnlessEnabled(c, p);
}

// Reads a number that must be above zero. The default goes through the same test, so a caller has
// to pass one that is positive itself. FailAt throws even when the key is absent, naming the place
// where it would have stood.
float Positive(const DataReader& p, const std::string& key, float def) {
    float v = p.Float(key, def);
    // The negated comparison also turns away NaN, which v <= 0 would let through.
    if (!(v > 0.0f))
        p.FailAt(key, "must be greater than 0");
    return v;
}

// Builds the terrain description from nested lists: basins made of rings, and pits. An absent pit
// size becomes 1 and an absent bank takes the last ring's radius; other optional keys keep the
// defaults of their struct. Bad values throw here, before a height is sampled.
TerrainShape ReadTerrainShape(const DataReader& p) {
    TerrainShape ground;
    ground.size = Positive(p, "size", ground.size);
    ground.cellSize = Positive(p, "cellSize", ground.cellSize);
    // Bounds the grid that SampleTerrain is asked for. A size of 1024 with cells of 0.5 gives
    // exactly 2048 a side and passes; cells of 0.25 give 4096 and fail. Positive has already ruled
    // out a division by zero.
    if (ground.size / ground.cellSize > 2048.0f)
        p.FailAt("cellSize", "too fine for the terrain's size (at most 2048 cells a side)");
    ground.baseHeight = p.Float("baseHeight", ground.baseHeight);
    for (const DataReader& b : p.Elements("basins")) {
        Basin basin;
        basin.center = b.Vec2("center", basin.center);
        float lastRadius = 0.0f;
        for (const DataReader& r : b.Elements("rings")) {
            if (!r.IsArray() || r.Size() != 2)
                r.Fail("expected [radius, height]");
            BasinRing ring{r.At(0).AsFloat(), r.At(1).AsFloat()};
            // The radii increase strictly, so two rings at one radius are refused. lastRadius
            // starts at 0, so the first ring needs a radius above 0 as well.
            if (ring.radius <= lastRadius)
                r.Fail("ring radii must increase");
            lastRadius = ring.radius;
            basin.rings.push_back(ring);
        }
        // Without a bank key this is the radius of the last ring, or 0 if there are no rings. With
        // rings at 5 and 9 the default is 9; a bank of 8 is refused, while 9 itself is accepted.
        basin.bankRadius = b.Float("bank", lastRadius);
        if (basin.bankRadius < lastRadius)
            b.FailAt("bank", "the bank must lie outside the last ring");
        ground.basins.push_back(std::move(basin));
    }
    for (const DataReader& pit : p.Elements("pits")) {
        Pit hole;
        hole.center = pit.Vec2("center", hole.center);
        hole.size = Positive(pit, "size", 1.0f);
        hole.floor = pit.Float("floor", hole.floor);
        ground.pits.push_back(hole);
    }
    return ground;
}

// Combines the names in the constraints list into one bit mask. Order and repeats make no
// difference, as the flags are ORed together, and an absent or empty list gives 0. Names must
// match exactly, including case.
platform::RigidbodyConstraints ReadConstraints(const DataReader& p) {
    static const std::pair<const char*, platform::RigidbodyConstraints> kNames[] = {
        {"FreezePositionX", platform::RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", platform::RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", platform::RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", platform::RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", platform::RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", platform::RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", platform::RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", platform::RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", platform::RigidbodyConstraints::FreezeAll},
    };
    uint32_t bits = 0;
    for (const DataReader& e : p.Elements("constraints")) {
        std::string name = e.AsString();
        bool known = false;
        for (auto& [n, flag] : kNames)
            if (name == n) {
                bits |= static_cast<uint32_t>(flag);
                known = true;
            }
        if (!known)
            e.Fail("unknown constraint '" + name + "'");
    }
    return static_cast<platform::RigidbodyConstraints>(bits);
}

// Accepts a preset name such as TopLeft or a pair [x, y], so an anchor may also sit at a point no
// preset covers. An absent key returns def; an unknown name throws and does not fall back to it.
platform::Vec2 ReadAnchor(const DataReader& p, const std::string& key, platform::Vec2 def) {
    if (!p.Has(key))
        return def;
    DataReader v = p.At(key);
    // A string is settled inside this branch, by return or by throw. Whatever else the key holds
    // goes on to Vec2, which insists on a pair of numbers.
    if (v.value().is_string()) {
        static const std::pair<const char*, platform::AnchorPreset> kPresets[] = {
            {"TopLeft", platform::AnchorPreset::TopLeft},        {"Top", platform::AnchorPreset::Top},
            {"TopRight", platform::AnchorPreset::TopRight},      {"Left", platform::AnchorPreset::Left},
            {"Center", platform::AnchorPreset::Center},          {"Right", platform::AnchorPreset::Right},
            {"BottomLeft", platform::AnchorPreset::BottomLeft},  {"Bottom", platform::AnchorPreset::Bottom},
            {"BottomRight", platform::AnchorPreset::BottomRight}};
        std::string name = v.AsString();
        for (auto& [n, preset] : kPresets)
            if (name == n)
                return platform::AnchorPoint(preset);
        v.Fail("unknown anchor '" + name + "'");
    }
    return p.Vec2(key, def);
}

// Accepts an easing by index or by name, and gives Linear when the key is absent. The function
// ends in Fail, which throws, so no path leaves it without a value.
platform::Ease ReadEase(const DataReader& p) {
    if (!p.Has("easing"))
        return platform::Ease::Linear;
    DataReader v = p.At("easing");
    if (v.value().is_number_integer())
        return platform::EaseFromIndex(v.value().get<int>());
    std::string name = v.AsString();
    for (int i = 0; i < platform::kEaseCount; ++i)
        if (platform::kEaseNames[static_cast<size_t>(i)] == name)
            return platform::EaseFromIndex(i);
    v.Fail("unknown easing '" + name + "'");
}

// Settings common to the HUD tweens. Duration, delay and ignoreTimeScale keep the component's
// defaults when absent, but easing and style are written in any case: without their keys they
// become Linear and Once, whatever the tween started with.
void ReadHudTween(platform::HudTween& t, const DataReader& p) {
    t.duration = p.Float("duration", t.duration);
    t.delay = p.Float("delay", t.delay);
    t.easing = ReadEase(p);
    t.ignoreTimeScale = p.Bool("ignoreTimeScale", t.ignoreTimeScale);
    std::string style = p.String("style", "Once");
    if (style == "Once")
        t.style = platform::TweenStyle::Once;
    else if (style == "Loop")
        t.style = platform::TweenStyle::Loop;
    else if (style == "PingPong")
        t.style = platform::TweenStyle::PingPong;
    else
        p.FailAt("style", "expected Once, Loop or PingPong");
}

// The four widget tweens differ only in the type of their end values.
template <class T, class Read>
void RegisterHudTween(ComponentRegistry& registry, const char* type, Read read) {
    // The factory stays in the registry after this call returns, so it holds its own copy of read.
    // The tween's current end values serve as defaults, which lets an entry give only from or only
    // to.
    registry.Register(type, [read](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& t = o.AddComponent<T>();
        t.from = read(p, "from", t.from);
        t.to = read(p, "to", t.to);
        ReadHudTween(t, p);
    });
}

} // namespace

// Engine components as the data files name them. Keep one registration per type, alphabetical within
// each engine area, so concurrent additions do not collide.
void RegisterEngineComponents(ComponentRegistry& registry) {
    // ---- physics ----
    registry.Register("BoxCollider", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& c = o.AddComponent<platform::BoxCollider>();
        c.SetSize(p.Vec3("size", platform::Vec3(1.0f)));
        ReadColliderCommon(c, p);
    });
    registry.Register("CapsuleCollider", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& c = o.AddComponent<platform::CapsuleCollider>();
        c.SetRadius(Positive(p, "radius", 0.5f));
        c.SetHeight(Positive(p, "height", 2.0f));
        ReadColliderCommon(c, p);
    });
    registry.Register("GeneratedTerrain", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        // The shape is read and sampled before the collider is added, so bad data throws without
        // leaving an empty terrain on the object.
        TerrainShape ground = ReadTerrainShape(p);
        TerrainSamples samples = SampleTerrain(ground);
        auto& t = o.AddComponent<platform::TerrainCollider>();
        if (!t.SetHeights(samples.width, samples.length, std::move(samples.heights), ground.cellSize,
                          samples.origin))
            p.Fail("terrain rejected: " + t.error());
    });
    registry.Register("Rigidbody", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& b = o.AddComponent<platform::Rigidbody>();
        b.SetMass(Positive(p, "mass", 1.0f));
        b.SetDrag(p.Float("drag", 0.0f));
        b.SetAngularDrag(p.Float("angularDrag", 0.05f));
        b.SetUseGravity(p.Bool("useGravity", true));
        b.SetIsKinematic(p.Bool("isKinematic", false));
        b.SetConstraints(ReadConstraints(p));
    });
    registry.Register("SphereCollider", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& c = o.AddComponent<platform::SphereCollider>();
        c.SetRadius(Positive(p, "radius", 0.5f));
        ReadColliderCommon(c, p);
    });

    // ---- HUD ----
    // A widget may carry "field": the name game code and `dump hud` know it by.
    registry.Register("Widget", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& w = platform::RequireWidget(o);
        w.anchor = ReadAnchor(p, "anchor", w.anchor);
        w.pivot = ReadAnchor(p, "pivot", w.pivot);
        w.position = p.Vec2("position", w.position);
        w.size = p.Vec2("size", w.size);
        w.scale = p.Vec2("scale", w.scale);
        w.rotation = p.Float("rotation", w.rotation);
        w.alpha = p.Float("alpha", w.alpha);
        w.color = p.Color("color", w.color);
        w.blocksInput = p.Bool("blocksInput", w.blocksInput);
        if (p.Has("field")) {
            // Field names are unique within a HUD. The message dereferences what Find returns, so
            // it counts on Register refusing a name only when another object already holds it.
            std::string field = p.String("field");
            platform::Hud& hud = platform::Hud::Of(ctx.scene());
            if (!hud.Register(field, o))
                p.FailAt("field", "HUD field '" + field + "' is already '" + hud.Find(field)->name() + "''s");
        }
    });
    registry.Register("Label", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& l = o.AddComponent<platform::Label>();
        l.text = p.String("text", "");
        l.color = p.Color("color", l.color);
        l.fontSize = p.Float("fontSize", l.fontSize);
        if (p.Has("alignment")) {
            // ReadAnchor returns a point but a label stores a preset, so the loop below matches
            // the point back to one. The default passed here goes unused, as the key is known to
            // be present.
            platform::Vec2 a = ReadAnchor(p, "alignment", platform::AnchorPoint(l.alignment));
            static const platform::AnchorPreset kAll[] = {
                platform::AnchorPreset::TopLeft,    platform::AnchorPreset::Top,
                platform::AnchorPreset::TopRight,   platform::AnchorPreset::Left,
                platform::AnchorPreset::Center,     platform::AnchorPreset::Right,
                platform::AnchorPreset::BottomLeft, platform::AnchorPreset::Bottom,
                platform::AnchorPreset::BottomRight};
            bool named = false;
            // The points are compared exactly: a pair in the file works only if it equals a
            // preset's point, and one that lies between presets throws.
            for (platform::AnchorPreset preset : kAll)
                if (platform::AnchorPoint(preset) == a) {
                    l.alignment = preset;
                    named = true;
                }
            if (!named)
                p.FailAt("alignment", "expected one of TopLeft, Top, TopRight, Left, Center, Right, "
                                      "BottomLeft, Bottom, BottomRight");
        }
    });
    registry.Register("Slider", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        o.AddComponent<platform::Slider>().SetValue(p.Float("value", 0.0f));
    });
    registry.Register("Sprite", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& s = o.AddComponent<platform::Sprite>();
        s.spriteName = p.String("spriteName", "");
        s.color = p.Color("color", s.color);
        s.SetFillAmount(p.Float("fillAmount", 1.0f));
    });
    registry.Register("Button", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& b = o.AddComponent<platform::Button>();
        b.onClick = p.String("onClick", "");
        b.onPress = p.String("onPress", "");
        b.onRelease = p.String("onRelease", "");
        b.isEnabled = p.Bool("isEnabled", true);
    });
    registry.Register("LayoutGrid", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& g = o.AddComponent<platform::LayoutGrid>();
        g.cellSize = p.Vec2("cellSize", g.cellSize);
        std::string arrangement = p.String("arrangement", "Horizontal");
        // Horizontal is accepted but assigns nothing, so it stands for the arrangement a new
        // LayoutGrid starts with.
        if (arrangement == "Vertical")
            g.arrangement = platform::LayoutGrid::Arrangement::Vertical;
        else if (arrangement != "Horizontal")
            p.FailAt("arrangement", "expected Horizontal or Vertical");
        g.maxPerLine = p.Int("maxPerLine", g.maxPerLine);
    });
    registry.Register("FollowWidget", [](platform::GameObject& o, const DataReader& p, BuildContext& ctx) {
        auto& f = o.AddComponent<platform::FollowWidget>();
        f.worldOffset = p.Vec3("worldOffset", f.worldOffset);
        // The target may be a node that comes later in the data, so it is looked up in a fix-up
        // once the nodes exist. The component must stay at this address until then, and ctx is
        // still there because it runs the fix-ups itself.
        platform::FollowWidget* fp = &f;
        ctx.Wire(p, [&ctx, fp](const DataReader& d) {
            if (d.Has("target"))
                fp->SetTarget(&ctx.Require(d, "target").transform());
        });
    });
    registry.Register("FloatingText", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& t = o.AddComponent<platform::FloatingText>();
        t.riseDistance = p.Float("riseDistance", t.riseDistance);
        t.fadeStart = p.Float("fadeStart", t.fadeStart);
        t.ignoreTimeScale = p.Bool("ignoreTimeScale", t.ignoreTimeScale);
    });
    // Each lambda picks the reader call that matches the type of the tween's end values: a number
    // for alpha, pairs for position and scale, a color for the last.
    RegisterHudTween<platform::TweenAlpha>(
        registry, "TweenAlpha", [](const DataReader& p, const char* k, float d) { return p.Float(k, d); });
    RegisterHudTween<platform::TweenPosition>(
        registry, "TweenPosition",
        [](const DataReader& p, const char* k, platform::Vec2 d) { return p.Vec2(k, d); });
    RegisterHudTween<platform::TweenScale>(
        registry, "TweenScale",
        [](const DataReader& p, const char* k, platform::Vec2 d) { return p.Vec2(k, d); });
    RegisterHudTween<platform::TweenColor>(
        registry, "TweenColor",
        [](const DataReader& p, const char* k, platform::Color d) { return p.Color(k, d); });

    // ---- animation, audio, particles ----
    // "clips": [{"name": "walk", "length": 1.0, "wrap": "Loop", "speed": 1}], "play": "idle"
    registry.Register("Animation", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& a = o.AddComponent<platform::Animation>();
        for (const DataReader& c : p.Elements("clips")) {
            std::string wrap = c.String("wrap", "Once");
            platform::WrapMode mode = platform::WrapMode::Once;
            if (wrap == "Loop")
                mode = platform::WrapMode::Loop;
            else if (wrap == "PingPong")
                mode = platform::WrapMode::PingPong;
            else if (wrap == "ClampForever")
                mode = platform::WrapMode::ClampForever;
            else if (wrap != "Once")
                c.FailAt("wrap", "expected Once, Loop, PingPong or ClampForever");
            // There is no default, so a clip without a length throws as a missing field, while a
            // length of 0 or less throws with the message below.
            float length = c.Float("length");
            if (!(length > 0.0f))
                c.FailAt("length", "must be greater than 0");
            platform::AnimationState& state = a.AddClip(c.String("name"), length, mode);
            state.speed = c.Float("speed", state.speed);
        }
        // Comes after the loop because the clip that play names has to be added before Play is
        // called.
        if (p.Has("play"))
            a.Play(p.String("play"));
    });
    registry.Register("AudioSource", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& a = o.AddComponent<platform::AudioSource>();
        // clipLength is read only together with clip; on its own it stays unread and is reported
        // as such. A clip without a clipLength gets a length of 1.
        if (p.Has("clip"))
            a.clip = platform::AudioClip{p.String("clip"), p.Float("clipLength", 1.0f)};
        a.volume = p.Float("volume", a.volume);
        a.pitch = p.Float("pitch", a.pitch);
        a.loop = p.Bool("loop", a.loop);
        a.spatial = p.Bool("spatial", a.spatial);
        a.playOnAwake = p.Bool("playOnAwake", a.playOnAwake);
    });
    registry.Register("AudioListener", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<platform::AudioListener>();
    });
    registry.Register("ParticleSystem", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& ps = o.AddComponent<platform::ParticleSystem>();
        ps.loop = p.Bool("loop", ps.loop);
        ps.duration = p.Float("duration", ps.duration);
        ps.startLifetime = p.Float("startLifetime", ps.startLifetime);
        ps.startSize = p.Float("startSize", ps.startSize);
        ps.emissionRate = p.Float("emissionRate", ps.emissionRate);
        ps.playOnAwake = p.Bool("playOnAwake", ps.playOnAwake);
        ps.useUnscaledTime = p.Bool("useUnscaledTime", ps.useUnscaledTime);
        ps.sortingOrder = p.Int("sortingOrder", ps.sortingOrder);
    });

    // ---- render ----
    // "materials": [{"name": "coat", "mainTexture": "brown", "color": [1, 1, 1]}]
    registry.Register("Renderer", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& r = o.AddComponent<platform::Renderer>();
        r.meshName = p.String("mesh", "");
        r.sortingOrder = p.Int("sortingOrder", r.sortingOrder);
        std::vector<platform::MaterialPtr> materials;
        for (const DataReader& m : p.Elements("materials")) {
            // Each entry makes a new Material for each object built. Two objects whose data name
            // the same material therefore do not share it, and changing one leaves the other
            // alone.
            auto mat = std::make_shared<platform::Material>();
            mat->name = m.String("name", "");
            mat->mainTexture = m.String("mainTexture", "");
            mat->color = m.Color("color", mat->color);
            materials.push_back(std::move(mat));
        }
        // An empty or absent list leaves the renderer's own materials in place; it does not
        // replace them with none.
        if (!materials.empty())
            r.SetSharedMaterials(std::move(materials));
    });
    registry.Register("Light", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& l = o.AddComponent<platform::Light>();
        l.intensity = p.Float("intensity", l.intensity);
        l.color = p.Color("color", l.color);
        // None is checked but not assigned, so it leaves the shadows setting a new Light starts
        // with.
        std::string shadows = p.String("shadows", "None");
        if (shadows == "Soft")
            l.shadows = platform::LightShadows::Soft;
        else if (shadows == "Hard")
            l.shadows = platform::LightShadows::Hard;
        else if (shadows != "None")
            p.FailAt("shadows", "expected None, Soft or Hard");
    });
    registry.Register("Camera", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& c = o.AddComponent<platform::Camera>();
        c.fieldOfView = Positive(p, "fieldOfView", c.fieldOfView);
        c.nearClipPlane = Positive(p, "nearClipPlane", c.nearClipPlane);
        c.farClipPlane = Positive(p, "farClipPlane", c.farClipPlane);
    });

    // ---- tweens and sky ----
    registry.Register("Fadeable", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        // Takes no parameters: when unread parameters are checked, anything in the entry besides
        // type and comment is refused.
        o.AddComponent<platform::Fadeable>();
    });
    registry.Register("Lightning", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& l = o.AddComponent<platform::Lightning>();
        // This only switches automatic mode on; false or an absent key leaves the component as it
        // was created.
        if (p.Bool("automatic", false))
            l.SetAutomatic(true);
    });
    registry.Register("WeatherController", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<platform::WeatherController>();
    });
}

} // namespace scene
