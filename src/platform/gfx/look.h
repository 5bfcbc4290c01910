#pragma once

// What the renderer draws things as, read from data (assets/render/look.json): colours for texture
// names, the procedural shape of each mesh name (animal bodies from their proportions, rocks, grass,
// crops, the water surface), sprite styles for the HUD, particle styles, the terrain's colour ramp and
// the sky's colours. Pure data and geometry: nothing here needs a window, so tests read it directly.

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/render/texture.h"
#include "platform/sky/weather.h"

namespace platform::gfx {

// Thrown for a malformed look file; the message names the file and the bad entry.
class LookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PartShape { Box, Ball, Cone };

// One solid of a procedural mesh, in the mesh's own space (+Z forward, y up, feet at y = 0).
struct MeshPart {
    PartShape shape = PartShape::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    Vec3 rotation{0.0f}; // Euler degrees (pitch, yaw, roll) about the centre
    int materialSlot = 0;
    Color color = Color::White(); // the part's own colour, multiplied by its material's
    // Legs swing about their top while the body walks: +1 or -1 gives the phase, 0 never swings.
    int gait = 0;
};

struct BodyProportions {
    float legLength = 0.7f;
    float legThickness = 0.16f;
    Vec3 torso{0.5f, 0.6f, 1.5f}; // width, height, length
    float neckLength = 0.7f;
    float neckThickness = 0.3f;
    float neckAngle = 35.0f; // degrees forward of upright
    Vec3 head{0.28f, 0.3f, 0.55f};
    float tailLength = 0.6f;
    float tailAngle = 30.0f; // degrees down from level
    float earLength = 0.12f;
    Color accent{0.15f, 0.12f, 0.1f, 1.0f}; // hooves, nose and tail tip
};

struct MeshLook {
    std::vector<MeshPart> parts;
    bool translucent = false;
    // Scale the parts to the object's box collider (boulders of any size share one mesh name).
    bool fitCollider = false;
    bool castsShadow = true;
    bool walks = false; // has legs that swing
};

enum class SpriteShape { Rect, Circle, Ring, Overlay, Spectrum };

struct SpriteLook {
    SpriteShape shape = SpriteShape::Rect;
    Color color = Color::White();
    std::string label;       // drawn on the sprite when its widget carries no label of its own
    bool radialFill = false; // fill amount sweeps like a clock (cooldowns) instead of left to right
    // A "spectrum" sprite's colours, read across its rectangle between pixel centres as a picker reads them.
    Texture2D spectrum;
};

enum class ParticleMotion { Fall, Burst, Rise, Drift, Swirl };

struct ParticleLook {
    ParticleMotion motion = ParticleMotion::Drift;
    Color color = Color::White();
    float spread = 0.5f;       // metres around the emitter
    float speed = 1.0f;        // metres a second
    float size = 0.15f;        // metres, times the particle's own size
    bool aroundCamera = false; // weather falls around the viewer, wherever the emitter sits
    float height = 0.0f;       // metres above the emitter (or the viewer) the effect hangs
};

struct TerrainLook {
    Color low{0.55f, 0.5f, 0.35f, 1.0f};    // shore and lake bed
    Color mid{0.33f, 0.55f, 0.22f, 1.0f};   // the plain
    Color high{0.45f, 0.5f, 0.4f, 1.0f};    // hills
    Color steep{0.45f, 0.42f, 0.38f, 1.0f}; // slopes: rock shows through
    float lowHeight = -1.5f;
    float midHeight = 0.0f;
    float highHeight = 8.0f;
    float steepSlope = 0.6f; // 1 - normal.y at which slopes turn fully to rock
};

struct SkyLook {
    Color day{0.52f, 0.72f, 0.92f, 1.0f};
    Color night{0.02f, 0.03f, 0.08f, 1.0f};
    Color dusk{0.85f, 0.5f, 0.3f, 1.0f};
    Color sun{1.0f, 0.96f, 0.88f, 1.0f};
    Color moon{0.25f, 0.3f, 0.45f, 1.0f};
    float ambientDay = 0.45f;
    float ambientNight = 0.12f;
};

// How the sun's shadows are drawn at one place on the quality scale.
struct ShadowLevel {
    float from = 0.0f; // the lowest place (0 the lowest level, 1 the highest) it serves
    int mapSize = 0;   // texels along a side of the shadow map; 0 keeps blob shadows under the animals
    bool soft = false; // a small kernel instead of one tap, where the light asks for soft shadows
};

struct ShadowLook {
    std::vector<ShadowLevel> levels{{0.0f, 0, false}};
    float reach = 40.0f; // half the side of the square of ground the map covers, in metres

    // The level for quality `level` of `count`; a platform without levels gets the highest.
    const ShadowLevel& ForQuality(int level, int count) const;
};

// What the weather does to the sky: cloud cover greys and dims it, storms darken it further, fog and
// snow close the view in, lightning flashes.
struct WeatherLook {
    float clouds[kCloudCoverCount] = {0.0f, 0.0f, 0.0f, 0.3f, 0.55f}; // none .. overcast
    Color overcast{0.45f, 0.48f, 0.52f, 1.0f};
    float stormDim = 0.35f;
    Color rainFog{0.42f, 0.45f, 0.5f, 1.0f};
    float rainFogEnd = 140.0f;
    Color fog{0.72f, 0.74f, 0.76f, 1.0f};
    float fogEnd = 45.0f;
    Color snow{0.84f, 0.86f, 0.9f, 1.0f};
    float snowEnd = 70.0f;
    float flashSeconds = 0.25f;
    float flashStrength = 0.9f;
};

class Look {
public:
    Look();
    // Reads a look file; throws LookError naming the file and entry on bad content.
    static Look Load(const std::string& path);
    static Look FromJson(const nlohmann::json& j, const std::string& where);

    // The colour a texture name stands for. Unknown names get a stable colour of their own (so two
    // unknown coats never look alike by accident); the empty name is white.
    Color TextureColor(const std::string& texture) const;
    // Exact name first, then the longest "prefix*" entry; null when nothing matches.
    const MeshLook* Mesh(const std::string& meshName) const;
    const MeshLook& UnknownMesh() const { return unknownMesh_; }
    SpriteLook Sprite(const std::string& spriteName) const;
    // The first entry whose match word is in the object's name; the default style otherwise.
    const ParticleLook& Particles(const std::string& objectName) const;
    const MeshLook& SolidBox() const { return solidBox_; }

    TerrainLook terrain;
    SkyLook sky;
    WeatherLook weather;
    ShadowLook shadows;

    // The parts of a body, or the listed subset (torso, neck, head, ears, legs, tail, mane).
    static std::vector<MeshPart> BuildBody(const BodyProportions& body,
                                           const std::vector<std::string>& parts);

private:
    std::map<std::string, Color> textures_;
    std::map<std::string, MeshLook> meshes_;
    std::vector<std::pair<std::string, MeshLook>> meshPrefixes_;
    std::map<std::string, SpriteLook> sprites_;
    std::vector<std::pair<std::string, ParticleLook>> particles_;
    ParticleLook defaultParticles_;
    MeshLook unknownMesh_;
    MeshLook solidBox_;
};

// Sky and sun for a time of day, shared by the renderer and the tests that check what it drew.
struct Daylight {
    Color skyColor;
    Vec3 sunDirection; // unit vector from the ground toward the sun (or the moon at night)
    Color sunColor;    // already scaled by how much light reaches the ground
    float ambient = 0.3f;
};
Daylight DaylightFor(const SkyLook& sky, float hour, float daylight);

struct WeatherSky {
    Daylight daylight;
    Color fogColor;
    float fogEnd = 0.0f; // 0: the weather leaves the fog as the scene has it
};
WeatherSky WeatherSkyFor(const WeatherLook& look, const Daylight& clear, Atmosphere atmosphere,
                         CloudCover clouds);

// Colour of the ground at a height and upward normal.
Color TerrainColor(const TerrainLook& look, float height, float normalY);

} // namespace platform::gfx
