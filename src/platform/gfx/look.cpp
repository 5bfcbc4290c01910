/*
 * Turns a JSON description of how things look into lookup tables, and computes the colours that
 * depend on time, weather and ground. Look::FromJson walks the document section by section through
 * Reader, which keeps the path of each entry so that a LookError can name it. Entries that are
 * left out keep their defaults, and named bodies are expanded into box parts by BuildBody while
 * the meshes are read. After loading, the lookups are const and fall back in a set order. The free
 * functions at the end chain: DaylightFor makes a clear sky, which WeatherSkyFor then dims and
 * fogs.
 */
#include "platform/gfx/look.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace platform::gfx {

namespace {

using nlohmann::json;

// Because t is clamped, callers may pass a ratio outside [0, 1] and get the nearer end colour;
// TerrainColor depends on this for heights beyond its bands.
Color Mix(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// Reads values with the entry's path in every message.
struct Reader {
    // A reference into the parsed document, so a Reader must not outlive the json it was made
    // from.
    const json& j;
    std::string where;

    [[noreturn]] void Fail(const std::string& what) const { throw LookError(where + ": " + what); }
    // A key that is absent makes json::at throw, which FromJson turns into a LookError at the
    // root; the typed readers below call Has first.
    Reader At(const std::string& key) const { return Reader{j.at(key), where + "/" + key}; }
    // The is_object test makes a non-object entry act as if it had no keys, so the typed readers
    // then return their defaults.
    bool Has(const std::string& key) const { return j.is_object() && j.contains(key); }
    float Float(const std::string& key, float def) const {
        if (!Has(key))
            return def;
        const json& v = j.at(key);
        if (!v.is_number())
            At(key).Fail("expected a number");
        return v.get<float>();
    }
    bool Bool(const std::string& key, bool def) const {
        if (!Has(key))
            return def;
        if (!j.at(key).is_boolean())
            At(key).Fail("expected true or false");
        return j.at(key).get<bool>();
    }
    std::string String(const std::string& key, const std::string& def) const {
        if (!Has(key))
            return def;
        if (!j.at(key).is_string())
            At(key).Fail("expected a string");
        return j.at(key).get<std::string>();
    }
    Color ColorAt(const std::string& key, const Color& def) const {
        if (!Has(key))
            return def;
        const json& v = j.at(key);
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
            At(key).Fail("expected [r, g, b] or [r, g, b, a]");
        // Alpha starts at 1, so a three-number colour is opaque.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number())
                At(key).Fail("expected numbers");
            c[i] = v[i].get<float>();
        }
        return Color(c[0], c[1], c[2], c[3]);
    }
    Vec3 Vec3At(const std::string& key, const Vec3& def) const {
        if (!Has(key))
            return def;
        const json& v = j.at(key);
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            At(key).Fail("expected [x, y, z]");
        return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    }
    template <class Enum, size_t N>
    Enum Choice(const std::string& key, Enum def, const std::pair<const char*, Enum> (&names)[N]) const {
        if (!Has(key))
            return def;
        std::string s = String(key, "");
        for (auto& [n, e] : names)
            if (s == n)
                return e;
        // Fail does not return, which is why no value is needed after it.
        At(key).Fail("unknown value '" + s + "'");
    }
};

constexpr std::pair<const char*, PartShape> kShapes[] = {
    {"box", PartShape::Box}, {"ball", PartShape::Ball}, {"cone", PartShape::Cone}};
constexpr std::pair<const char*, SpriteShape> kSpriteShapes[] = {{"rect", SpriteShape::Rect},
                                                                 {"circle", SpriteShape::Circle},
                                                                 {"ring", SpriteShape::Ring},
                                                                 {"overlay", SpriteShape::Overlay},
                                                                 {"spectrum", SpriteShape::Spectrum}};
constexpr std::pair<const char*, ParticleMotion> kMotions[] = {{"fall", ParticleMotion::Fall},
                                                               {"burst", ParticleMotion::Burst},
                                                               {"rise", ParticleMotion::Rise},
                                                               {"drift", ParticleMotion::Drift},
                                                               {"swirl", ParticleMotion::Swirl}};

BodyProportions ReadBody(const Reader& r) {
    // Each default passed below is the struct's own initial value, so an entry needs to list just
    // what differs from the standard body.
    BodyProportions b;
    b.legLength = r.Float("legLength", b.legLength);
    b.legThickness = r.Float("legThickness", b.legThickness);
    b.torso = r.Vec3At("torso", b.torso);
    b.neckLength = r.Float("neckLength", b.neckLength);
    b.neckThickness = r.Float("neckThickness", b.neckThickness);
    b.neckAngle = r.Float("neckAngle", b.neckAngle);
    b.head = r.Vec3At("head", b.head);
    b.tailLength = r.Float("tailLength", b.tailLength);
    b.tailAngle = r.Float("tailAngle", b.tailAngle);
    b.earLength = r.Float("earLength", b.earLength);
    b.accent = r.ColorAt("accent", b.accent);
    // A leg length of zero is allowed: BuildBody then makes no legs and rests the torso on the
    // ground.
    if (b.legLength < 0 || b.torso.x <= 0 || b.torso.y <= 0 || b.torso.z <= 0)
        r.Fail("a body needs a positive torso and no negative leg length");
    return b;
}

MeshPart ReadPart(const Reader& r) {
    MeshPart p;
    p.shape = r.Choice("shape", PartShape::Box, kShapes);
    p.center = r.Vec3At("center", p.center);
    p.size = r.Vec3At("size", p.size);
    p.rotation = r.Vec3At("rotation", p.rotation);
    p.color = r.ColorAt("color", p.color);
    // Read as a float and truncated. A negative slot marks a part that keeps its own colour when
    // FromJson applies the mesh tint.
    p.materialSlot = static_cast<int>(r.Float("materialSlot", 0.0f));
    return p;
}

} // namespace

Look::Look() {
    // The centre sits at half the box's height, 0.25 for a size of 0.5, so the box stands on y =
    // 0.
    unknownMesh_.parts.push_back(MeshPart{PartShape::Box, Vec3(0, 0.25f, 0), Vec3(0.5f), Vec3(0.0f), 0,
                                          Color(0.8f, 0.2f, 0.8f, 1.0f), 0});
    // A unit cube about the origin, in slot -1. FromJson replaces the colour of parts[0], so this
    // part must exist before any document is read.
    solidBox_.parts.push_back(
        MeshPart{PartShape::Box, Vec3(0.0f), Vec3(1.0f), Vec3(0.0f), -1, Color(0.5f, 0.48f, 0.45f, 1.0f), 0});
    solidBox_.fitCollider = true;
    solidBox_.castsShadow = false;
}

// Parse errors get the file's path in front here; errors in the content get it from FromJson,
// which uses the path as the root of every entry's name.
Look Look::Load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw LookError("cannot read " + path);
    json j;
    try {
        j = json::parse(f);
    } catch (const json::parse_error& e) {
        throw LookError(path + ": " + e.what());
    }
    return FromJson(j, path);
}

// Builds the whole Look in a local and returns it at the end, so a document that fails leaves no
// half-filled Look behind.
Look Look::FromJson(const json& j, const std::string& where) {
    Look look;
    Reader root{j, where};
    if (!j.is_object())
        root.Fail("expected an object");
    try {
        // Bodies are read before meshes because a mesh refers to them by name. The map is local:
        // the result keeps just the parts built from them.
        std::map<std::string, BodyProportions> bodies;
        if (root.Has("bodies"))
            for (auto& [name, v] : j.at("bodies").items())
                bodies[name] = ReadBody(Reader{v, where + "/bodies/" + name});
        if (root.Has("textures"))
            for (auto& [name, v] : j.at("textures").items())
                look.textures_[name] =
                    Reader{j.at("textures"), where + "/textures"}.ColorAt(name, Color::White());
        if (root.Has("meshes")) {
            for (auto& [name, v] : j.at("meshes").items()) {
                Reader m{v, where + "/meshes/" + name};
                MeshLook mesh;
                if (m.Has("body")) {
                    std::string bodyName = m.String("body", "");
                    auto it = bodies.find(bodyName);
                    if (it == bodies.end())
                        m.At("body").Fail("no body named '" + bodyName + "'");
                    std::vector<std::string> parts;
                    if (m.Has("parts")) {
                        if (!v.at("parts").is_array())
                            m.At("parts").Fail("expected a list of part names");
                        // An entry that is not a string becomes "", which BuildBody refuses as an
                        // unknown part, so it is reported and not skipped.
                        for (const json& p : v.at("parts"))
                            parts.push_back(p.is_string() ? p.get<std::string>() : "");
                    }
                    // BuildBody knows nothing of the document, so its error is caught and thrown
                    // again with the path of the parts list.
                    try {
                        mesh.parts = BuildBody(it->second, parts);
                    } catch (const LookError& e) {
                        m.At("parts").Fail(e.what());
                    }
                    // A mesh walks when it really has legs: the body's leg length is positive, and
                    // the list either names them or is empty, which stands for the default set
                    // that includes them.
                    mesh.walks = it->second.legLength > 0 &&
                                 (parts.empty() || std::count(parts.begin(), parts.end(), "legs"));
                }
                // Solids are added after any body parts, so a mesh may combine both.
                if (m.Has("solids")) {
                    if (!v.at("solids").is_array())
                        m.At("solids").Fail("expected a list of solids");
                    Reader list = m.At("solids");
                    for (size_t i = 0; i < v.at("solids").size(); ++i)
                        mesh.parts.push_back(
                            ReadPart(Reader{v.at("solids")[i], list.where + "/" + std::to_string(i)}));
                }
                if (mesh.parts.empty())
                    m.Fail("a mesh needs a body or solids");
                // The mesh's own colour shows where no material says otherwise (most wild animals).
                Color tint = m.ColorAt("color", Color::White());
                // The tint multiplies parts in slot 0 and above. Parts in slot -1, such as the
                // hooves and the accent on the head from BuildBody, keep their colours: a tint of
                // 0.5 turns a white torso to 0.5 and leaves the hooves alone.
                for (MeshPart& part : mesh.parts)
                    if (part.materialSlot >= 0)
                        part.color = Color{part.color.r * tint.r, part.color.g * tint.g,
                                           part.color.b * tint.b, part.color.a * tint.a};
                mesh.translucent = m.Bool("translucent", false);
                mesh.fitCollider = m.Bool("fitCollider", false);
                // Translucency has to be read first, since a translucent mesh casts no shadow
                // unless the entry says otherwise.
                mesh.castsShadow = m.Bool("castsShadow", !mesh.translucent);
                // A name ending in '*' is a prefix rule and goes to the list that Mesh searches
                // after exact names. A bare "*" leaves an empty prefix, which matches every name
                // and is sorted last.
                if (!name.empty() && name.back() == '*')
                    look.meshPrefixes_.emplace_back(name.substr(0, name.size() - 1), std::move(mesh));
                else
                    look.meshes_[name] = std::move(mesh);
            }
        }
        if (root.Has("solidBox")) {
            Reader s = root.At("solidBox");
            look.solidBox_.parts[0].color = s.ColorAt("color", look.solidBox_.parts[0].color);
        }
        if (root.Has("sprites"))
            for (auto& [name, v] : j.at("sprites").items()) {
                Reader s{v, where + "/sprites/" + name};
                SpriteLook sl;
                sl.shape = s.Choice("shape", sl.shape, kSpriteShapes);
                sl.color = s.ColorAt("color", sl.color);
                sl.label = s.String("label", "");
                sl.radialFill = s.Bool("radialFill", false);
                // Size and pixels are read for the spectrum shape alone; on other shapes these
                // keys are ignored.
                if (sl.shape == SpriteShape::Spectrum) {
                    Texture2D& t = sl.spectrum;
                    t.width = static_cast<int>(s.Float("width", 0));
                    t.height = static_cast<int>(s.Float("height", 0));
                    if (!s.Has("pixels") || !v.at("pixels").is_array())
                        s.At("pixels").Fail("expected a list of [r, g, b] colours");
                    for (size_t i = 0; i < v.at("pixels").size(); ++i) {
                        const json& px = v.at("pixels")[i];
                        Reader at{px, s.where + "/pixels/" + std::to_string(i)};
                        if (!px.is_array() || px.size() != 3 || !px[0].is_number() || !px[1].is_number() ||
                            !px[2].is_number())
                            at.Fail("expected [r, g, b]");
                        t.pixels.emplace_back(px[0].get<float>(), px[1].get<float>(), px[2].get<float>(),
                                              1.0f);
                    }
                    // The size is checked after all the pixels are in, because valid() judges the
                    // finished texture.
                    if (t.width <= 0 || t.height <= 0 || !t.valid())
                        s.At("pixels").Fail("expected width x height colours");
                }
                look.sprites_[name] = sl;
            }
        // Shared by the list of styles and by defaultParticles, so both accept the same keys and
        // start from the same defaults.
        auto readParticles = [&](const Reader& s) {
            ParticleLook pl;
            pl.motion = s.Choice("motion", pl.motion, kMotions);
            pl.color = s.ColorAt("color", pl.color);
            pl.spread = s.Float("spread", pl.spread);
            pl.speed = s.Float("speed", pl.speed);
            pl.size = s.Float("size", pl.size);
            pl.aroundCamera = s.Bool("aroundCamera", false);
            pl.height = s.Float("height", pl.height);
            return pl;
        };
        if (root.Has("particles")) {
            Reader ps = root.At("particles");
            if (!ps.j.is_array())
                ps.Fail("expected a list of {\"match\", ...} styles");
            for (size_t i = 0; i < ps.j.size(); ++i) {
                Reader s{ps.j[i], ps.where + "/" + std::to_string(i)};
                std::string match = s.String("match", "");
                // An empty word would be found in every object name and hide all the styles listed
                // after it.
                if (match.empty())
                    s.Fail("a particle style needs a \"match\" word");
                look.particles_.emplace_back(match, readParticles(s));
            }
        }
        if (root.Has("defaultParticles"))
            look.defaultParticles_ = readParticles(root.At("defaultParticles"));
        if (root.Has("terrain")) {
            Reader t = root.At("terrain");
            TerrainLook& tl = look.terrain;
            tl.low = t.ColorAt("low", tl.low);
            tl.mid = t.ColorAt("mid", tl.mid);
            tl.high = t.ColorAt("high", tl.high);
            tl.steep = t.ColorAt("steep", tl.steep);
            tl.lowHeight = t.Float("lowHeight", tl.lowHeight);
            tl.midHeight = t.Float("midHeight", tl.midHeight);
            tl.highHeight = t.Float("highHeight", tl.highHeight);
            tl.steepSlope = t.Float("steepSlope", tl.steepSlope);
            // TerrainColor divides by the two height differences and by the steep slope. Strictly
            // rising heights and a positive slope keep those divisors above zero.
            if (!(tl.lowHeight < tl.midHeight && tl.midHeight < tl.highHeight) || !(tl.steepSlope > 0))
                t.Fail("heights must rise from low to high and the steep slope be positive");
        }
        if (root.Has("sky")) {
            Reader s = root.At("sky");
            SkyLook& sl = look.sky;
            sl.day = s.ColorAt("day", sl.day);
            sl.night = s.ColorAt("night", sl.night);
            sl.dusk = s.ColorAt("dusk", sl.dusk);
            sl.sun = s.ColorAt("sun", sl.sun);
            sl.moon = s.ColorAt("moon", sl.moon);
            sl.ambientDay = s.Float("ambientDay", sl.ambientDay);
            sl.ambientNight = s.Float("ambientNight", sl.ambientNight);
        }
        if (root.Has("weather")) {
            Reader w = root.At("weather");
            WeatherLook& wl = look.weather;
            if (w.Has("clouds")) {
                Reader c = w.At("clouds");
                // The list must have exactly one entry per cover, because WeatherSkyFor uses the
                // CloudCover value as the index.
                if (!c.j.is_array() || c.j.size() != kCloudCoverCount)
                    c.Fail("expected one number in [0, 1] for each cloud cover, none to overcast");
                for (int i = 0; i < kCloudCoverCount; ++i) {
                    const json& v = c.j[static_cast<size_t>(i)];
                    if (!v.is_number() || v.get<float>() < 0 || v.get<float>() > 1)
                        c.Fail("expected one number in [0, 1] for each cloud cover, none to overcast");
                    wl.clouds[i] = v.get<float>();
                }
            }
            wl.overcast = w.ColorAt("overcast", wl.overcast);
            wl.stormDim = w.Float("stormDim", wl.stormDim);
            wl.rainFog = w.ColorAt("rainFog", wl.rainFog);
            wl.rainFogEnd = w.Float("rainFogEnd", wl.rainFogEnd);
            wl.fog = w.ColorAt("fog", wl.fog);
            wl.fogEnd = w.Float("fogEnd", wl.fogEnd);
            wl.snow = w.ColorAt("snow", wl.snow);
            wl.snowEnd = w.Float("snowEnd", wl.snowEnd);
            wl.flashSeconds = w.Float("flashSeconds", wl.flashSeconds);
            wl.flashStrength = w.Float("flashStrength", wl.flashStrength);
            // The tests are written as negated conditions, so a value that fails to compare, such
            // as not-a-number, is refused too.
            if (!(wl.stormDim >= 0 && wl.stormDim <= 1) || !(wl.rainFogEnd > 0) || !(wl.fogEnd > 0) ||
                !(wl.snowEnd > 0) || !(wl.flashSeconds > 0))
                w.Fail("the storm's dimming must be in [0, 1] and the distances and the flash positive");
        }
        if (root.Has("shadows")) {
            Reader sh = root.At("shadows");
            ShadowLook& s = look.shadows;
            s.reach = sh.Float("reach", s.reach);
            if (!(s.reach > 0))
                sh.At("reach").Fail("expected a positive distance");
            if (sh.Has("levels")) {
                Reader ls = sh.At("levels");
                if (!ls.j.is_array() || ls.j.empty())
                    ls.Fail("expected a list of levels");
                // A given list replaces the default levels entirely. It was checked to be
                // non-empty above, which ForQuality needs because it starts from levels.front().
                s.levels.clear();
                for (size_t i = 0; i < ls.j.size(); ++i) {
                    Reader l{ls.j[i], ls.where + "/" + std::to_string(i)};
                    ShadowLevel level;
                    level.from = l.Float("from", 0.0f);
                    level.mapSize = static_cast<int>(l.Float("mapSize", 0.0f));
                    level.soft = l.Bool("soft", false);
                    // A power of two shares no bits with the number below it: 1024 & 1023 is 0,
                    // while 1000 & 999 is 992 and is refused. Zero is let through separately.
                    bool power = level.mapSize == 0 || (level.mapSize >= 64 && level.mapSize <= 4096 &&
                                                        (level.mapSize & (level.mapSize - 1)) == 0);
                    if (!power)
                        l.At("mapSize").Fail("expected 0 or a power of two from 64 to 4096");
                    // The first level starts at 0 and each later one strictly above the one
                    // before, so ForQuality finds a match for every place and the last match is
                    // the highest. The i == 0 test also guards levels.back(), as nothing has been
                    // pushed yet.
                    if (!(level.from >= 0 && level.from <= 1) || (i == 0 && level.from != 0) ||
                        (i > 0 && !(level.from > s.levels.back().from)))
                        l.At("from").Fail("levels start at 0 and rise to at most 1");
                    s.levels.push_back(level);
                }
            }
        }
    } catch (const json::exception& e) {
        // This catches what the json library itself throws, such as a section of the wrong type.
        // The LookErrors thrown above pass through with their more exact paths.
        root.Fail(e.what());
    }
    // Longest prefixes first, so "wildHorseMane" wins over "wildHorse".
    std::stable_sort(look.meshPrefixes_.begin(), look.meshPrefixes_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return look;
}

// Tries in order: no texture gives white, a listed texture its colour, and anything else a colour
// derived from its name, so unlisted textures can still be told apart.
Color Look::TextureColor(const std::string& texture) const {
    if (texture.empty())
        return Color::White();
    auto it = textures_.find(texture);
    if (it != textures_.end())
        return it->second;
    // FNV-1a, then a muted hue: stable across runs and machines.
    uint32_t h = 2166136261u;
    // The unsigned char matters: with a signed char, bytes above 127 would change the hash from
    // one platform to another. The multiplication wraps at 32 bits by design of the hash.
    for (unsigned char c : texture)
        h = (h ^ c) * 16777619u;
    // The hue runs from 0 up to but not including 6, one unit per sixth of the colour wheel. For h
    // % 360 = 90 it is 1.5, x is 0.5 and case 1 applies, giving r = 0.5, g = 1, b = 0.
    float hue = static_cast<float>(h % 360u) / 60.0f;
    float x = 1.0f - std::abs(std::fmod(hue, 2.0f) - 1.0f);
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
    case 0:
        r = 1, g = x;
        break;
    case 1:
        r = x, g = 1;
        break;
    case 2:
        g = 1, b = x;
        break;
    case 3:
        g = x, b = 1;
        break;
    case 4:
        r = x, b = 1;
        break;
    default:
        r = 1, b = x;
        break;
    }
    // Squeezes each channel into 0.25 to 0.75, which mutes the hue: the example above ends as
    // (0.5, 0.75, 0.25).
    return Color(0.25f + 0.5f * r, 0.25f + 0.5f * g, 0.25f + 0.5f * b, 1.0f);
}

// An exact name wins over any prefix, and among prefixes the longest wins because FromJson sorted
// them. The pointer leads into this Look's own tables; null means that no rule matches, and the
// caller must handle it.
const MeshLook* Look::Mesh(const std::string& meshName) const {
    auto it = meshes_.find(meshName);
    if (it != meshes_.end())
        return &it->second;
    for (const auto& [prefix, mesh] : meshPrefixes_)
        if (meshName.compare(0, prefix.size(), prefix) == 0)
            return &mesh;
    return nullptr;
}

// Returned by value, since the fallback is made on the spot and has no place in the table.
SpriteLook Look::Sprite(const std::string& spriteName) const {
    auto it = sprites_.find(spriteName);
    if (it != sprites_.end())
        return it->second;
    // An unknown sprite is a muted, named quad, so it shows without shouting.
    SpriteLook s;
    s.color = Color{0.35f, 0.4f, 0.46f, 0.8f};
    s.label = spriteName;
    return s;
}

// The match word may stand anywhere in the object name, and case counts. The first style in
// document order wins, so narrower words belong before broader ones.
const ParticleLook& Look::Particles(const std::string& objectName) const {
    for (const auto& [match, style] : particles_)
        if (objectName.find(match) != std::string::npos)
            return style;
    return defaultParticles_;
}

// Builds an animal from boxes, standing on y = 0 with its front towards +z. Positions are worked
// out from the proportions even for parts that are not wanted, so two meshes made from one body
// with different part lists line up. An unknown part name throws before anything is built.
std::vector<MeshPart> Look::BuildBody(const BodyProportions& b, const std::vector<std::string>& wanted) {
    static const char* kKnown[] = {"torso", "neck", "head", "ears", "legs", "tail", "mane"};
    for (const std::string& w : wanted)
        if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return w == k; }) ==
            std::end(kKnown))
            throw LookError("unknown body part '" + w + "'");
    // An empty list means every part except the mane, which must be asked for by name.
    auto want = [&](const char* part) {
        if (wanted.empty())
            return std::string(part) != "mane";
        return std::find(wanted.begin(), wanted.end(), part) != wanted.end();
    };
    std::vector<MeshPart> out;
    const float L = b.legLength;
    const float w = b.torso.x, h = b.torso.y, len = b.torso.z;
    auto box = [&](Vec3 c, Vec3 s, Vec3 rot, int slot, Color col, int gait = 0) {
        out.push_back(MeshPart{PartShape::Box, c, s, rot, slot, col, gait});
    };
    const Color white = Color::White();
    if (want("torso"))
        box(Vec3(0, L + h * 0.5f, 0), b.torso, Vec3(0.0f), 0, white);

    // The neck rises from the front of the torso, leaning forward; the head hangs off its top.
    Quat neckRot = math::Euler(Vec3(b.neckAngle, 0, 0));
    // The base is three quarters up the torso and half a neck thickness behind its front face.
    // With a neck length of zero the top equals the base, so the head sits right at the torso.
    Vec3 neckBase(0, L + h * 0.75f, len * 0.5f - b.neckThickness * 0.5f);
    Vec3 neckTop = neckBase + neckRot * Vec3(0, b.neckLength, 0);
    if (b.neckLength > 0 && want("neck"))
        box(neckBase + neckRot * Vec3(0, b.neckLength * 0.5f, 0),
            Vec3(b.neckThickness * 0.9f, b.neckLength, b.neckThickness), Vec3(b.neckAngle, 0, 0), 0, white);
    Quat headRot = math::Euler(Vec3(25, 0, 0));
    Vec3 headCenter = neckTop + headRot * Vec3(0, -b.head.y * 0.15f, b.head.z * 0.4f);
    if (want("head")) {
        box(headCenter, b.head, Vec3(25, 0, 0), 0, white);
        // The accent piece is centred on the front face of the head, so half its depth stands out.
        // Slot -1 keeps it out of the mesh tint.
        box(headCenter + headRot * Vec3(0, -b.head.y * 0.1f, b.head.z * 0.5f),
            Vec3(b.head.x * 0.8f, b.head.y * 0.7f, b.head.z * 0.12f), Vec3(25, 0, 0), -1, b.accent);
    }
    // Each ear is raised by half the head's height plus half its own length, so it stands on top
    // of the head without sinking in.
    if (b.earLength > 0 && want("ears"))
        for (float side : {-1.0f, 1.0f})
            box(headCenter + headRot * Vec3(side * b.head.x * 0.3f, b.head.y * 0.5f + b.earLength * 0.5f,
                                            -b.head.z * 0.3f),
                Vec3(b.head.x * 0.2f, b.earLength, b.head.x * 0.15f), Vec3(25, 0, 0), 0, white);
    // Two boxes: one along the back of the neck and one on top of the head. Both overlap what they
    // sit on, so no gap shows: the first spans 0.4 to 0.7 neck thicknesses behind the neck's
    // centre line, and the neck ends at 0.5.
    if (want("mane") && b.neckLength > 0) {
        box(neckBase + neckRot * Vec3(0, b.neckLength * 0.55f, -b.neckThickness * 0.55f),
            Vec3(b.neckThickness * 0.35f, b.neckLength * 1.05f, b.neckThickness * 0.3f),
            Vec3(b.neckAngle, 0, 0), 0, white);
        box(headCenter + headRot * Vec3(0, b.head.y * 0.55f, -b.head.z * 0.25f),
            Vec3(b.head.x * 0.5f, b.head.y * 0.2f, b.head.z * 0.3f), Vec3(25, 0, 0), 0, white);
    }
    if (L > 0 && want("legs")) {
        float t = b.legThickness;
        // Puts the outer face of each leg flush with the torso's side. The lower limit of zero
        // keeps legs thicker than the torso from swapping sides.
        float x = std::max(0.0f, w * 0.5f - t * 0.5f);
        float z = std::max(0.0f, len * 0.5f - t);
        // A hoof takes a fifth of the leg, up to 0.12: a leg of 0.5 gets 0.1, and a leg of 1 gets
        // 0.12.
        const float hoof = std::min(0.12f, L * 0.2f);
        int i = 0;
        // The order is front -x, front +x, back -x, back +x, and the diagonal test on i below
        // depends on it.
        for (float sz : {1.0f, -1.0f})
            for (float sx : {-1.0f, 1.0f}) {
                // Diagonal pairs move together, as in a trot.
                int gait = (i == 0 || i == 3) ? 1 : -1;
                // The leg spans from the top of the hoof to the torso: with L = 1 and a hoof of
                // 0.12 its centre is 0.56 and its height 0.88.
                box(Vec3(sx * x, L * 0.5f + hoof * 0.5f, sz * z), Vec3(t, L - hoof, t), Vec3(0.0f), 0, white,
                    gait);
                // The hoof carries the same gait as its leg, so the two stay together when they
                // move.
                box(Vec3(sx * x, hoof * 0.5f, sz * z), Vec3(t * 1.1f, hoof, t * 1.1f), Vec3(0.0f), -1,
                    b.accent, gait);
                ++i;
            }
    }
    if (b.tailLength > 0 && want("tail")) {
        Quat tailRot = math::Euler(Vec3(-b.tailAngle, 0, 0));
        Vec3 base(0, L + h * 0.85f, -len * 0.5f);
        // The box is shifted by half its length before the turn, so it pivots at its root on the
        // torso and not about its middle.
        box(base + tailRot * Vec3(0, 0, -b.tailLength * 0.5f),
            Vec3(b.legThickness * 0.8f, b.legThickness * 0.8f, b.tailLength), Vec3(-b.tailAngle, 0, 0), 0,
            white);
    }
    return out;
}

// Works out the sun or moon direction from the hour, and the colours and ambient light from
// daylight alone. The two inputs are not checked against each other, so the caller has to keep
// them in step. Values that are not finite fall back to noon and full daylight.
Daylight DaylightFor(const SkyLook& sky, float hour, float daylight) {
    daylight = std::clamp(std::isfinite(daylight) ? daylight : 1.0f, 0.0f, 1.0f);
    if (!std::isfinite(hour))
        hour = 12.0f;
    Daylight d;
    const float kPi = 3.14159265f;
    // Hour 6 gives 0, hour 12 half pi and hour 18 pi; hour 0 gives minus half pi, which puts the
    // arc below the horizon.
    float theta = (hour - 6.0f) / 12.0f * kPi; // 0 at sunrise, half pi at noon
    Vec3 arc(std::cos(theta), std::sin(theta), 0.35f);
    if (arc.y < 0.0f)
        arc = -arc; // the moon lights the night from the other side
    // Keeps the light above the horizon, so it does not shine level along the ground: at hour 6
    // the height is raised from 0 to 0.15. It must come after the flip, which would otherwise
    // never see a negative height.
    arc.y = std::max(arc.y, 0.15f);
    d.sunDirection = math::Normalized(arc);
    // A parabola that is 0 at full night and full day and peaks at 1 when daylight is 0.5, where
    // the dusk colour then makes up 45% of the sky.
    float dusk = 4.0f * daylight * (1.0f - daylight);
    d.skyColor = Mix(Mix(sky.night, sky.day, daylight), sky.dusk, dusk * 0.45f);
    d.skyColor.a = 1.0f;
    Color sun = Mix(sky.moon, sky.sun, daylight);
    // Even at daylight 0 the light keeps 35% of its strength, so the moon still lights the scene.
    float strength = 0.35f + 0.65f * daylight;
    d.sunColor = Color(sun.r * strength, sun.g * strength, sun.b * strength, 1.0f);
    d.ambient = sky.ambientNight + (sky.ambientDay - sky.ambientNight) * daylight;
    return d;
}

const ShadowLevel& ShadowLook::ForQuality(int level, int count) const {
    // Maps the setting onto 0 to 1, so the levels do not depend on how many settings there are:
    // level 2 of 4 gives 2/3. Levels past the end count as the last; a negative level or a single
    // setting gives 1, the highest place.
    float place = count > 1 && level >= 0
                      ? static_cast<float>(std::min(level, count - 1)) / static_cast<float>(count - 1)
                      : 1.0f;
    const ShadowLevel* best = &levels.front();
    // Since the levels rise, the last match is the highest one reached. The small tolerance
    // absorbs rounding when a level starts right at a setting's place.
    for (const ShadowLevel& l : levels)
        if (l.from <= place + 1e-4f)
            best = &l;
    return *best;
}

// Takes the clear sky from DaylightFor and greys it by cloud cover, then chooses fog by
// atmosphere. The clear values are copied first, and each change is computed from the originals,
// so the steps do not compound.
WeatherSky WeatherSkyFor(const WeatherLook& look, const Daylight& clear, Atmosphere atmosphere,
                         CloudCover clouds) {
    WeatherSky out;
    out.daylight = clear;
    int ci = std::clamp(static_cast<int>(clouds), 0, kCloudCoverCount - 1);
    float cover = look.clouds[ci];
    // A storm darkens on top of whatever the clouds already cover, capped at 1 to keep the factors
    // below in range.
    if (atmosphere == Atmosphere::Storm)
        cover = std::min(1.0f, cover + look.stormDim);
    auto lum = [](const Color& c) { return (c.r + c.g + c.b) / 3.0f; };
    // Grey of the clear sky's own brightness, so a storm at night stays night.
    float bright = lum(clear.skyColor) / std::max(lum(look.overcast), 1e-3f);
    Color grey = look.overcast;
    // With an overcast average of 0.6 and a sky of 0.3, bright is 0.5. Full cover makes k 0.275,
    // so the sky ends at 0.165, a little over half its clear brightness.
    float k = bright * (1.0f - 0.45f * cover);
    grey = Color(grey.r * k, grey.g * k, grey.b * k, 1.0f);
    out.daylight.skyColor = Mix(clear.skyColor, grey, cover);
    out.daylight.skyColor.a = 1.0f;
    // Full cover leaves a fifth of the direct light but, further down, three quarters of the
    // ambient, so overcast scenes turn flat more than dark.
    float sun = 1.0f - 0.8f * cover;
    out.daylight.sunColor =
        Color(clear.sunColor.r * sun, clear.sunColor.g * sun, clear.sunColor.b * sun, 1.0f);
    out.daylight.ambient = clear.ambient * (1.0f - 0.25f * cover);
    auto dim = [&](const Color& c) {
        // Fog follows the sky's brightness, but it neither drops below 8% of its colour nor rises
        // above the colour as configured.
        float t = std::clamp(bright, 0.08f, 1.0f);
        return Color(c.r * t, c.g * t, c.b * t, 1.0f);
    };
    switch (atmosphere) {
    case Atmosphere::Storm:
        out.fogColor = dim(look.rainFog);
        out.fogEnd = look.rainFogEnd;
        break;
    case Atmosphere::Fog:
        out.fogColor = dim(look.fog);
        out.fogEnd = look.fogEnd;
        break;
    // The Dust atmosphere takes its fog colour and distance from the snow settings.
    case Atmosphere::Dust:
        out.fogColor = dim(look.snow);
        out.fogEnd = look.snowEnd;
        break;
    // No fog is set here, so fogColor and fogEnd keep the defaults of WeatherSky.
    case Atmosphere::Clear:
        break;
    }
    return out;
}

// Blends by height within one of two bands that meet at midHeight, then towards the steep colour
// as the surface tilts. Flat ground has normalY 1 and gets no steep colour; with a steepSlope of
// 0.4, a normalY of 0.8 gives (1 - 0.8) / 0.4 = 0.5, an even mix. The divisors are above zero for
// terrain that passed FromJson's check.
Color TerrainColor(const TerrainLook& t, float height, float normalY) {
    Color c = height < t.midHeight
                  ? Mix(t.low, t.mid, (height - t.lowHeight) / (t.midHeight - t.lowHeight))
                  : Mix(t.mid, t.high, (height - t.midHeight) / (t.highHeight - t.midHeight));
    return Mix(c, t.steep, (1.0f - normalY) / t.steepSlope);
}

} // namespace platform::gfx
