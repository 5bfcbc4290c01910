/*
 * Draws a scene with OpenGL 3.3 in two steps that share one set of lists. Prepare reads the scene
 * and turns it into solid instances, loose triangles, HUD triangles and a WorldPlan, issuing no GL
 * calls of its own; Submit then draws from those without reading the scene, so the steps must run
 * in that order and not at once. World drawing goes from the shadow map to opaque solids, terrain,
 * blob shadows, translucent solids and particles, with the HUD on top. GL state is handed from
 * step to step, so each leaves depth writes, culling and bindings as the next expects. Meshes for
 * terrain are built on first draw and kept until the renderer dies.
 */
#include "platform/gfx/scene_renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <stb_image_write.h>
#include <unordered_map>

#include "platform/gfx/font.h"
#include "platform/gfx/gl_util.h"
#include "platform/hud/button.h"
#include "platform/hud/floating_text.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/scene.h"
#include "platform/sky/sky.h"
#include "platform/sky/weather.h"

namespace platform::gfx {

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The world's shaders light each vertex (the sun, ambient, the lightning's flash): the solids' faces are
// flat and the terrain's normals vary slowly, so lighting per pixel would look the same at many times the
// cost on a software rasterizer. The fog too is worked out per vertex: it grows slowly with distance and
// the far ground is drawn coarse, and without a shadow map a pixel then only takes its colour. Per pixel
// there is only, with a shadow map, the sun's visibility. SHADOW_TAPS is 0 (no map), 1 (one filtered tap) or
// 4 (a small soft kernel); each is its own program, since a shader that branches on a uniform still pays for
// both sides on some rasterizers. A zero normal marks unlit geometry (particles, shadows).
const char* kLightVs = R"(
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCamera;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uAmbient;
uniform float uFlash;
uniform float uShadowTexel;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 vColor;
#if SHADOW_TAPS > 0
out vec3 vSun;
out vec4 vLight;
out float vBias;
#endif
void Light(vec3 world, vec3 normal, vec4 color) {
    vec3 c = color.rgb;
    vec3 sun = vec3(0.0);
#if SHADOW_TAPS > 0
    vBias = 0.0;
#endif
    if (dot(normal, normal) > 0.25) {
        vec3 n = normalize(normal);
        float facing = dot(n, uSunDir);
        sun = c * uSunColor * max(facing, 0.0);
        c = c * vec3(uAmbient + uFlash);
#if SHADOW_TAPS > 0
        vBias = uShadowTexel * (1.5 + 2.0 * sqrt(max(1.0 - facing * facing, 0.0)) / max(facing, 0.2));
#endif
    }
    float fog = clamp((distance(world, uCamera) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
#if SHADOW_TAPS > 0
    // The fog veils the sun's share as it does the rest: mix(c + sun * seen, fog) split in two.
    vSun = sun * (1.0 - fog);
    vLight = uLightViewProj * vec4(world, 1.0);
    vColor = vec4(mix(c, uFogColor, fog), color.a);
#else
    vColor = vec4(mix(c + sun, uFogColor, fog), color.a);
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Geometry given in world space (the terrain shifted with its object): terrain, particles, blob shadows.
const char* kPlainVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform vec3 uShift;
void main() {
    Light(aPos + uShift, aNormal, aColor);
}
)";

// Unit solids placed by a per-instance matrix: every part of every body, rock, plant and wall.
const char* kSolidVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
void main() {
    Light((aModel * vec4(aPos, 1.0)).xyz, aNormalMatrix * aNormal, aColor);
}
)";

// Adds the sun's share, dimmed by the shadow map, to the colour the vertices worked out. A point
// outside the casters' rectangle, or past the light's far plane, counts as lit before the map is
// read. The bias is taken off the depth so that a surface does not shadow itself, and the four
// soft taps weigh a quarter each.
const char* kWorldFs = R"(
in vec4 vColor;
uniform float uShadowTexel;
#if SHADOW_TAPS > 0
in vec3 vSun;
in vec4 vLight;
in float vBias;
uniform sampler2DShadow uShadowMap;
// Where the casters are in the map (min xy, max xy): the map holds depths only there and a little around.
uniform vec4 uShadowRect;
float SunVisible() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= uShadowRect.x || p.x >= uShadowRect.z || p.y <= uShadowRect.y || p.y >= uShadowRect.w ||
        p.z >= 1.0)
        return 1.0;
    p.z -= vBias;
#if SHADOW_TAPS == 1
    return texture(uShadowMap, p);
#else
    float o = uShadowTexel * 0.75;
    return 0.25 * (texture(uShadowMap, p + vec3(-o, -o, 0.0)) + texture(uShadowMap, p + vec3(o, -o, 0.0)) +
                   texture(uShadowMap, p + vec3(-o, o, 0.0)) + texture(uShadowMap, p + vec3(o, o, 0.0)));
#endif
}
#endif
out vec4 fragColor;
void main() {
#if SHADOW_TAPS > 0
    fragColor = vec4(vColor.rgb + vSun * SunVisible(), vColor.a);
#else
    fragColor = vColor;
#endif
}
)";

// The per-instance matrix sits at location 3 as in the solid program, so the same vertex arrays
// serve the shadow pass and the world pass.
const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (aModel * vec4(aPos, 1.0));
}
)";

// The map has no colour to write; the rasterizer stores the depth by itself, so the body stays
// empty.
const char* kDepthFs = R"(#version 330 core
void main() {
}
)";

// HUD vertices are laid out on a 1280 by 720 picture: x = 0 maps to -1 and 1280 to 1, y = 0 to 1
// and 720 to -1. The GL viewport then stretches that to the real size.
const char* kHudVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    // Reference pixels (y down) to clip space.
    gl_Position = vec4(aPos.x / 640.0 - 1.0, 1.0 - aPos.y / 360.0, 0.0, 1.0);
}
)";

// The atlas holds coverage in its red channel and scales the alpha. Plain shapes point every
// corner at the font's solid spot, so text and shapes go through one program in one draw.
const char* kHudFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Uploaded as it lies in memory. The position must stay first, since the attribute setup gives it
// offset 0; the other fields are found by offsetof.
struct WorldVertex {
    Vec3 pos;
    Vec3 normal;
    Color color;
};

// One solid part: where it goes, how its normals turn, and its colour.
struct SolidInstance {
    // Unit solid to world space. Its four columns feed attribute locations 3 to 6.
    glm::mat4 model;
    // Inverse transpose of the model's linear part. It is not normalised here; the vertex shader
    // does that after applying it.
    glm::mat3 normal;
    Color color;
};

// Position in reference pixels with y down, atlas coordinates, and a colour whose alpha is
// multiplied by the atlas coverage.
struct HudVertex {
    Vec2 pos;
    Vec2 uv;
    Color color;
};

// Multiplies channel by channel, alpha included, so tinting with a half-transparent colour also
// halves the alpha. Results are not clamped.
Color Mul(const Color& a, const Color& b) {
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
// Scales the alpha already there instead of replacing it: 0.5 with a factor of 0.4 becomes 0.2.
Color WithAlpha(Color c, float a) {
    c.a *= a;
    return c;
}
// Alpha is left alone. A factor above 1 lightens and may take a channel past 1.
Color Shade(Color c, float k) {
    return Color{c.r * k, c.g * k, c.b * k, c.a};
}

// Unit solids centred on the origin, indexed, in the vertex layout of the world.
struct UnitSolid {
    std::vector<WorldVertex> vertices;
    std::vector<uint16_t> indices;
    // Adds a fresh vertex for every corner, with no sharing, so that neighbouring faces keep their
    // own flat normals. The white is a filler: the solid vertex arrays take their colour from the
    // instance buffer.
    void Add(const Vec3& p, const Vec3& n) {
        vertices.push_back(WorldVertex{p, n, Color::White()});
        indices.push_back(static_cast<uint16_t>(vertices.size() - 1));
    }
};

// Every triangle counter-clockwise seen from outside, so back faces can be culled: the solids are convex
// and centred on the origin, so outside is away from it.
UnitSolid FacingOut(UnitSolid s) {
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
        // These references point at vertices, and the swap below touches indices alone, so they
        // stay valid through the step.
        const Vec3& a = s.vertices[s.indices[t]].pos;
        const Vec3& b = s.vertices[s.indices[t + 1]].pos;
        const Vec3& c = s.vertices[s.indices[t + 2]].pos;
        // The cross product is the side the winding faces, and a + b + c points from the origin
        // through the triangle's middle. A negative dot product means it faces inward, and
        // swapping two indices turns it round.
        if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0)
            std::swap(s.indices[t + 1], s.indices[t + 2]);
    }
    return s;
}

// Builds a cube of side 1 with four vertices per face, 24 in all, because a shared corner could
// carry just one of its three face normals. FacingOut settles the winding later, so corner order
// matters here only in that it goes round the square.
UnitSolid MakeBox() {
    UnitSolid s;
    const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& f : n) {
        // Any axis not parallel to the normal will do for the first edge. The y faces take X, the
        // others Y: for f = (0, 1, 0), u is (1, 0, 0) and v comes out as (0, 0, -1).
        Vec3 u = std::abs(f.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 v = glm::cross(f, u);
        Vec3 c = f * 0.5f;
        Vec3 q[4] = {c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f, c + u * 0.5f + v * 0.5f,
                     c - u * 0.5f + v * 0.5f};
        auto base = static_cast<uint16_t>(s.vertices.size());
        for (const Vec3& p : q)
            s.vertices.push_back(WorldVertex{p, f, Color::White()});
        // Two triangles share the diagonal from corner 0 to corner 2; base moves the indices to
        // this face's four vertices.
        for (int i : {0, 1, 2, 0, 2, 3})
            s.indices.push_back(static_cast<uint16_t>(base + i));
    }
    return s;
}

UnitSolid MakeBall() {
    // An octahedron split once: low-poly on purpose, with flat facets.
    std::vector<Vec3> tri = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},  {0, 1, 0},  {-1, 0, 0}, {0, 0, 1},
                             {-1, 0, 0}, {0, -1, 0}, {0, 0, 1},  {0, -1, 0}, {1, 0, 0},  {0, 0, 1},
                             {0, 1, 0},  {1, 0, 0},  {0, 0, -1}, {-1, 0, 0}, {0, 1, 0},  {0, 0, -1},
                             {0, -1, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0},  {0, -1, 0}, {0, 0, -1}};
    std::vector<Vec3> next;
    // Each of the 8 faces becomes 4, so 32 triangles. The edge midpoints are normalised to push
    // them out onto the unit sphere; left where they were, the result would still be a plain
    // octahedron.
    for (size_t i = 0; i < tri.size(); i += 3) {
        Vec3 a = tri[i], b = tri[i + 1], c = tri[i + 2];
        Vec3 ab = glm::normalize(a + b), bc = glm::normalize(b + c), ca = glm::normalize(c + a);
        for (Vec3 v : {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca})
            next.push_back(v);
    }
    UnitSolid s;
    for (size_t i = 0; i < next.size(); i += 3) {
        // One normal for the whole triangle gives the flat facets. The starting list is not relied
        // on for winding: a normal that points toward the origin is turned round.
        Vec3 n = glm::normalize(glm::cross(next[i + 1] - next[i], next[i + 2] - next[i]));
        if (glm::dot(n, next[i]) < 0)
            n = -n;
        // The sphere was built with radius 1; halving it gives a diameter of 1, so a part's size
        // means its full extent, as with the box.
        for (size_t k = 0; k < 3; ++k)
            s.Add(next[i + k] * 0.5f, n);
    }
    return s;
}

// Eight sides around a base of radius 0.5 at y = -0.5, with the tip at y = 0.5, so the cone fills
// the same unit cube as the box. Each side adds one sloping triangle and one wedge of the base, 48
// vertices in total.
UnitSolid MakeCone() {
    UnitSolid s;
    const int kSides = 8;
    Vec3 tip(0, 0.5f, 0);
    for (int i = 0; i < kSides; ++i) {
        float a0 = static_cast<float>(i) / kSides * 2 * math::kPi;
        float a1 = static_cast<float>(i + 1) / kSides * 2 * math::kPi;
        Vec3 p0(std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f),
            p1(std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f);
        // Every corner of the side lies equally far along its normal from the origin, so testing
        // p0 alone is enough to see which way it points.
        Vec3 n = glm::normalize(glm::cross(p1 - p0, tip - p0));
        if (glm::dot(n, p0) < 0)
            n = -n;
        for (Vec3 v : {p0, p1, tip})
            s.Add(v, n);
        // The base wedge gets its downward normal directly; its winding is left to FacingOut.
        for (Vec3 v : {p0, Vec3(0, -0.5f, 0), p1})
            s.Add(v, Vec3(0, -1, 0));
    }
    return s;
}

// Mixes the bits so that neighbouring inputs give unrelated outputs. It is a pure function, so
// terrain shades and particle paths come out the same each time, without stored random state. Zero
// stays zero.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// Uses the low 24 bits because a float holds whole numbers of that size exactly. The result runs
// from 0 to 1 with both ends possible.
float Unit(uint32_t h) {
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// The six planes of a view-projection matrix, for culling boxes.
struct Frustum {
    // Each plane is (normal, offset) with the normal pointing inward and not normalised. That is
    // enough for a sign test but not for measuring distances. A default-built frustum has zero
    // planes and so sees every box.
    std::array<Vec4, 6> planes{};
    Frustum() = default;
    explicit Frustum(const glm::mat4& m) {
        // glm stores columns, so the transpose lets t[i] be row i. A point is inside when its clip
        // x, y and z lie between -w and w; w + x >= 0, for example, is row 3 plus row 0 applied to
        // the point.
        glm::mat4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    }
    bool Sees(const Vec3& lo, const Vec3& hi) const {
        for (const Vec4& p : planes) {
            // Picks the box corner farthest along the plane's normal. If even that one is outside,
            // the whole box is. A box near a corner of the view may pass although nothing of it
            // shows, which costs a draw but loses nothing.
            Vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0)
                return false;
        }
        return true;
    }
};

// A heightfield cut into square chunks that are culled on their own; the vertices live on the GPU.
struct TerrainMesh {
    // Bounds are in the heightfield's own space, so the object's shift is added at draw time. They
    // include the skirts.
    struct Chunk {
        Vec3 lo, hi;
        // Added by GL to each index. A chunk's own indices stop at 356 (17 * 17 grid vertices and
        // 4 * 17 for skirts), so 16 bits suffice however large the terrain is.
        GLint baseVertex = 0;
    };
    // The address is the cache key that TerrainFor compares.
    const TerrainHeights* source = nullptr;
    // Keeps the heightfield alive as long as its mesh. Otherwise a new heightfield could land at
    // the freed address and be drawn with the old mesh.
    std::shared_ptr<const TerrainHeights> keep;
    Vec3 offset{0.0f};
    // Freed by the renderer's destructor, not by this struct, so the copies made when the vector
    // of meshes grows do no harm.
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Every chunk has the same grid, drawn at one of three levels of detail: every sample, every second,
    // every fourth. Each level's indices (the grid's and its skirts') follow the last level's in one buffer.
    static constexpr std::array<int, 3> kSteps = {1, 2, 4};
    std::array<GLsizei, 3> indexCount{};
    // Counted in indices; the draw call multiplies by the index size to get bytes.
    std::array<size_t, 3> indexStart{};
    // Lets DrawTerrain measure distance in cells, so that the detail chosen suits how large a cell
    // looks.
    float cellSize = 1.0f;
    // One more than the cells along a side: neighbouring chunks both hold the row of samples they
    // meet at.
    int chunkSamples = 0;
    std::vector<Chunk> chunks;
};

// The scene's drawable components, found by one scan and kept as weak handles. The scan is repeated when
// the scene changes (another scene, objects made or freed) and twice a second in any case, which catches
// components that came while the object count stood still.
struct SceneCache {
    // The scene and host pointers are kept for comparison and are not followed, so they may
    // dangle. The load count tells apart two scenes that happen to reuse one address.
    const Scene* scene = nullptr;
    const HostRecord* host = nullptr;
    int64_t loads = -1;
    uint64_t lastFrame = 0;
    uint64_t scannedFrame = 0;
    size_t objects = 0;
    std::vector<Ref<Renderer>> renderers;
    std::vector<Ref<BoxCollider>> boxes;
    std::vector<Ref<TerrainCollider>> terrains;
    std::vector<Ref<ParticleSystem>> particles;
    std::vector<Ref<Light>> lights;
    Ref<WeatherController> weather;
    Ref<Lightning> lightning;

    // Called once per Prepare, before anything reads the lists.
    void Refresh(Scene& s) {
        uint64_t frame = s.time().frameCount;
        auto loadCount = static_cast<int64_t>(s.host().loadedSceneCount);
        // A frame number lower than the last one seen means the clock started again, so it counts
        // as another scene.
        bool same = scene == &s && host == &s.host() && loads == loadCount && frame >= lastFrame;
        // Stored before the early return, so that the next call compares with this frame and not
        // with the last scanned one.
        lastFrame = frame;
        // After a scan at frame 100 the lists serve until frame 129 and are rebuilt at 130, or
        // sooner when the object count changes.
        if (same && objects == s.objectCount() && frame - scannedFrame < 30)
            return;
        scene = &s;
        host = &s.host();
        loads = loadCount;
        scannedFrame = frame;
        objects = s.objectCount();
        // The component type is taken from the handle type of the vector passed in. The call to
        // front() sits inside decltype and is not run, so an empty vector is fine.
        auto collect = [&s](auto& out) {
            using T = std::remove_pointer_t<decltype(out.front().Get())>;
            out.clear();
            for (T* c : s.FindComponents<T>(true))
                out.emplace_back(c);
        };
        collect(renderers);
        collect(boxes);
        collect(terrains);
        collect(particles);
        collect(lights);
        weather = s.FindComponent<WeatherController>(true);
        lightning = s.FindComponent<Lightning>(true);
    }
};

// Accepts null, so a handle's result can be passed straight in.
bool Live(const Component* c) {
    return c && c->isActiveAndEnabled();
}

class GlSceneRenderer final : public SceneRenderer {
public:
    // Makes no GL calls; Init must succeed before anything is drawn.
    GlSceneRenderer(Look look, std::unique_ptr<Font> font) : look_(std::move(look)), font_(std::move(font)) {}
    ~GlSceneRenderer() override;

    bool Init(std::string& error);
    void Render(Scene& scene, const ScreenMapping& mapping, const std::vector<std::string>& overlay) override;
    void Prepare(Scene& scene, const ScreenMapping& mapping,
                 const std::vector<std::string>& overlay) override;
    void Submit() override;
    const RenderStats& stats() const override { return stats_; }
    const Look& look() const override { return look_; }

private:
    // A walking body's gait between frames: where it was, the angle of its stride in radians, its
    // smoothed speed in metres a second, and the value of frame_ when it was last drawn.
    struct Motion {
        Vec3 last{0.0f};
        float phase = 0.0f;
        float speed = 0.0f;
        uint64_t seen = 0;
    };
    // What the sun does this frame.
    struct ShadowPlan {
        // Set only on a plan without a map, so an animal does not get both a blob and a mapped
        // shadow.
        bool blobs = false;
        int mapSize = 0; // 0: no shadow map
        int taps = 0;
        // Stays the identity when there is no map; the programs without taps do not use it.
        glm::mat4 lightViewProj{1.0f};
        // The casters' footprint seen from the sun, in the light's clip space (min x, min y, max x, max y),
        // and the texels cleared and drawn: the footprint and a margin for the filter's reach.
        Vec4 casters{0.0f};
        // x, y, width and height, ready for glScissor.
        std::array<int, 4> texels{};
    };

    // What Prepare found for Submit to draw, besides the lists of solids, vertices and HUD quads.
    struct TerrainDraw {
        // Shares ownership from Prepare to Submit, so drawing needs neither the collider nor the
        // scene.
        std::shared_ptr<const TerrainHeights> heights;
        Vec3 shift{0.0f};
    };
    // A snapshot of one frame's view. SubmitWorld works from this and the lists, so whatever
    // drawing needs to know about the scene has to be copied in here.
    struct WorldPlan {
        Color sky;
        // False when the scene has no main camera; then the sky is cleared and the other fields
        // may be left from an earlier frame.
        bool camera = false;
        glm::mat4 viewProj{1.0f};
        Frustum frustum;
        Vec3 camPos{0.0f};
        // Drawing distance in metres: the nearer of the far clip plane and a little past the fog's
        // end.
        float farDist = 0.0f;
        Daylight daylight;
        Color fog;
        float fogStart = 0.0f, fogEnd = 0.0f, flash = 0.0f;
        ShadowPlan shadows;
        // Index into kTaps, and so into the program arrays.
        size_t variant = 0;
        std::vector<TerrainDraw> terrains;
    };
    // What Submit counted, read by the next Prepare (the two never run at once).
    struct Submitted {
        int terrainChunks = 0;
        int drawCalls = 0;
    };

    void PrepareWorld(Scene& scene);
    void SubmitWorld();
    void ClearScreen(const Color& sky);
    void AddSolid(bool translucent, bool caster, PartShape shape, const glm::mat4& m, const Color& c);
    void AddRenderer(Renderer& r, float dt);
    void AddSolidBoxes(const Vec3& camPos, float farDist);
    void AddParticles(Scene& scene, const Camera& cam, float farDist);
    void AddShadow(const Vec3& at, float radius);
    void AddBillboard(const Vec3& center, float size, const Color& c, const Vec3& right, const Vec3& up);
    TerrainMesh* TerrainFor(const std::shared_ptr<const TerrainHeights>& data);
    // Leaves every shift at zero and the plain program in use.
    void DrawTerrain();
    // Culls back faces where `front` is the winding an unmirrored part shows; zero draws both sides.
    void DrawSolids(const std::vector<SolidInstance>* lists, GLuint program, GLenum front);
    void FlushWorld(std::vector<WorldVertex>& batch);
    ShadowPlan PlanShadows(Scene& scene, const Light* sun, const Daylight& d, const Vec3& camPos,
                           const Vec3& camForward);
    void DrawShadowMap(const ShadowPlan& plan);
    void SetWorldUniforms(GLuint program, const glm::mat4& viewProj, const Vec3& camPos, const Daylight& d,
                          const Color& fog, float fogStart, float fogEnd, float flash,
                          const ShadowPlan& shadows);

    void PrepareHud(Scene& scene, const std::vector<std::string>& overlay);
    void SubmitHud();
    void HudRect(const Rect& r, const Color& c);
    void HudQuad(const Rect& r, const std::array<Color, 4>& corners);
    void HudCircle(Vec2 c, float radius, const Color& color, float fill = 1.0f, float inner = 0.0f);
    void HudText(const std::string& text, Vec2 pen, float size, const Color& c);
    void HudLabel(const std::string& text, const Rect& r, float size, AnchorPreset align, const Color& c);
    void DrawWidget(Widget& w);

    Look look_;
    std::unique_ptr<Font> font_;
    // Per count of shadow taps (0, 1, 4): the world's programs; the frame's pair is picked by the sun.
    static constexpr std::array<int, 3> kTaps = {0, 1, 4};
    std::array<GLuint, 3> plainPrograms_{}, solidPrograms_{};
    // The first two are copies of entries in the arrays above, picked each frame, so the
    // destructor deletes the arrays and not these.
    GLuint plainProgram_ = 0, solidProgram_ = 0, depthProgram_ = 0, hudProgram_ = 0;
    GLuint worldVao_ = 0, worldVbo_ = 0, hudVao_ = 0, hudVbo_ = 0, atlasTex_ = 0;
    // One vertex array, vertex buffer and index buffer per shape, in the order of PartShape. The
    // instance buffer is shared by them and refilled before each draw.
    GLuint solidVao_[3] = {}, solidVbo_[3] = {}, solidIbo_[3] = {}, instanceVbo_ = 0;
    GLsizei solidIndexCount_[3] = {};
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    // Side of the texture as last allocated; 0 until the first shadow map is drawn.
    int shadowTexSize_ = 0;
    GLint uAtlas_ = -1;
    std::vector<WorldVertex> translucent_, blobs_;
    // Per shape, then per shape again for mirrored parts (their faces wind the other way): the opaque
    // parts, the translucent ones, and the opaque ones that cast shadows.
    static constexpr int kSolidLists = 6;
    // The index is the shape's number, plus 3 when the part is mirrored.
    std::vector<SolidInstance> opaque_[kSolidLists], glass_[kSolidLists], casters_[kSolidLists];
    // In painting order: it is drawn without a depth test, so what is added later covers what came
    // before.
    std::vector<HudVertex> hud_;
    // TerrainFor returns pointers into this vector; building another mesh can move them.
    std::vector<TerrainMesh> terrains_;
    // Keyed by the object's index and generation together, so a reused slot does not inherit the
    // last body's stride.
    std::unordered_map<uint64_t, Motion> motion_;
    SceneCache cache_;
    const TerrainCollider* ground_ = nullptr; // the first live terrain this frame
    // x, y, width and height in window pixels, counted from the bottom left as GL does.
    std::array<int, 4> viewport_{};
    std::array<int, 2> window_{};
    // Counts calls to Prepare, not the scene's own frames. Motion records are compared with it.
    uint64_t frame_ = 0;
    WorldPlan plan_;
    Submitted submitted_;
    RenderStats stats_;
};

// Needs the GL context to be current still. GL ignores deletes of name 0, so this also cleans up
// after an Init that stopped halfway.
GlSceneRenderer::~GlSceneRenderer() {
    for (TerrainMesh& t : terrains_) {
        glDeleteBuffers(1, &t.vbo);
        glDeleteBuffers(1, &t.ibo);
        glDeleteVertexArrays(1, &t.vao);
    }
    glDeleteBuffers(3, solidVbo_);
    glDeleteBuffers(3, solidIbo_);
    glDeleteVertexArrays(3, solidVao_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTex_);
    glDeleteBuffers(1, &worldVbo_);
    glDeleteVertexArrays(1, &worldVao_);
    glDeleteBuffers(1, &hudVbo_);
    glDeleteVertexArrays(1, &hudVao_);
    glDeleteTextures(1, &atlasTex_);
    for (size_t i = 0; i < kTaps.size(); ++i) {
        glDeleteProgram(plainPrograms_[i]);
        glDeleteProgram(solidPrograms_[i]);
    }
    glDeleteProgram(depthProgram_);
    glDeleteProgram(hudProgram_);
}

// The caller must have bound the vertex array and the vertex buffer first: each pointer call
// records the buffer bound at that moment into that array. Both the streamed batches and the
// terrain meshes use it.
void SetWorldAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                          reinterpret_cast<void*>(offsetof(WorldVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                          reinterpret_cast<void*>(offsetof(WorldVertex, color)));
}

// Binds the instance buffer's matrix, normal matrix and colour to the solid program's inputs.
void SetInstanceAttributes() {
    // A mat4 input takes four locations in a row, one per column, so it is bound as four vectors,
    // each 16 bytes after the last.
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(static_cast<GLuint>(3 + c));
        glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(SolidInstance),
                              reinterpret_cast<void*>(offsetof(SolidInstance, model) + sizeof(Vec4) * c));
        // A divisor of 1 moves to the next value per instance instead of per vertex; without it
        // each corner of a solid would read another part's matrix.
        glVertexAttribDivisor(static_cast<GLuint>(3 + c), 1);
    }
    // The mat3 takes locations 7 to 9, its columns packed as three floats each.
    for (int c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(static_cast<GLuint>(7 + c));
        glVertexAttribPointer(static_cast<GLuint>(7 + c), 3, GL_FLOAT, GL_FALSE, sizeof(SolidInstance),
                              reinterpret_cast<void*>(offsetof(SolidInstance, normal) + sizeof(Vec3) * c));
        glVertexAttribDivisor(static_cast<GLuint>(7 + c), 1);
    }
    // Location 2 is the vertex colour in the shader's eyes, but here it comes from the instance,
    // so one unit solid can be drawn in many colours.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SolidInstance),
                          reinterpret_cast<void*>(offsetof(SolidInstance, color)));
    glVertexAttribDivisor(2, 1);
}

// Builds the programs, buffers and textures that live as long as the renderer. It needs a current
// GL context. On failure it returns false with the reason in error, and the destructor releases
// what was already made.
bool GlSceneRenderer::Init(std::string& error) {
    for (size_t i = 0; i < kTaps.size(); ++i) {
        // GLSL wants the version line before anything else, and the shared sources carry none, so
        // this head goes in front of them. It also sets the number of taps that the preprocessor
        // branches test.
        const std::string head = "#version 330 core\n#define SHADOW_TAPS " + std::to_string(kTaps[i]) + "\n";
        const std::string fs = head + kWorldFs;
        plainPrograms_[i] = BuildProgram((head + kLightVs + kPlainVs).c_str(), fs.c_str(), error);
        solidPrograms_[i] = BuildProgram((head + kLightVs + kSolidVs).c_str(), fs.c_str(), error);
        if (!plainPrograms_[i] || !solidPrograms_[i])
            return false;
    }
    depthProgram_ = BuildProgram(kDepthVs, kDepthFs, error);
    if (!depthProgram_)
        return false;
    hudProgram_ = BuildProgram(kHudVs, kHudFs, error);
    if (!hudProgram_)
        return false;
    uAtlas_ = glGetUniformLocation(hudProgram_, "uAtlas");

    glGenVertexArrays(1, &worldVao_);
    glGenBuffers(1, &worldVbo_);
    glBindVertexArray(worldVao_);
    glBindBuffer(GL_ARRAY_BUFFER, worldVbo_);
    SetWorldAttributes();

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(3, solidVao_);
    glGenBuffers(3, solidVbo_);
    glGenBuffers(3, solidIbo_);
    // The order must follow PartShape (box, ball, cone), because AddSolid uses the enum's value as
    // the list index and DrawSolids turns that into the vertex array.
    const UnitSolid solids[3] = {FacingOut(MakeBox()), FacingOut(MakeBall()), FacingOut(MakeCone())};
    for (int i = 0; i < 3; ++i) {
        glBindVertexArray(solidVao_[i]);
        glBindBuffer(GL_ARRAY_BUFFER, solidVbo_[i]);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(solids[i].vertices.size() * sizeof(WorldVertex)),
                     solids[i].vertices.data(), GL_STATIC_DRAW);
        // Just position and normal are taken from the unit solid; the rest comes from the instance
        // buffer below.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                              reinterpret_cast<void*>(offsetof(WorldVertex, normal)));
        // The index buffer binding is part of the vertex array's state, so it must be made while
        // that array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, solidIbo_[i]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(solids[i].indices.size() * sizeof(uint16_t)),
                     solids[i].indices.data(), GL_STATIC_DRAW);
        solidIndexCount_[i] = static_cast<GLsizei>(solids[i].indices.size());
        // Changing the array buffer now leaves the two attributes above on the solid's own buffer,
        // since each pointer remembers the buffer it was set with.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        SetInstanceAttributes();
    }

    glGenVertexArrays(1, &hudVao_);
    glGenBuffers(1, &hudVbo_);
    glBindVertexArray(hudVao_);
    glBindBuffer(GL_ARRAY_BUFFER, hudVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(HudVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(HudVertex),
                          reinterpret_cast<void*>(offsetof(HudVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(HudVertex),
                          reinterpret_cast<void*>(offsetof(HudVertex, color)));
    // Unbinds so that later buffer calls cannot change the HUD's vertex array by accident.
    glBindVertexArray(0);

    glGenTextures(1, &atlasTex_);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // The atlas has one byte per texel and tight rows; GL's default of four-byte row alignment
    // would be wrong for widths that are not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_->atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenFramebuffers(1, &shadowFbo_);
    // Names only. The texture gets its storage in DrawShadowMap, once the quality level has given
    // a size.
    glGenTextures(1, &shadowTex_);

    // The buffer and texture calls above return no status, so their failures are picked up here in
    // one check.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL reported error " + std::to_string(err) + " while setting up the renderer";
        return false;
    }
    return true;
}

void GlSceneRenderer::Render(Scene& scene, const ScreenMapping& mapping,
                             const std::vector<std::string>& overlay) {
    Prepare(scene, mapping, overlay);
    Submit();
    // Prepare filled these two from the submission before; with both steps done in one call, the
    // current counts can replace them.
    stats_.terrainChunks = submitted_.terrainChunks;
    stats_.drawCalls = submitted_.drawCalls;
}

void GlSceneRenderer::Prepare(Scene& scene, const ScreenMapping& mapping,
                              const std::vector<std::string>& overlay) {
    // Comes first, since the gait code compares against the new number.
    ++frame_;
    // Starts the counts afresh but carries over what the last Submit drew, so a caller that runs
    // the steps apart reads those two figures one frame late.
    stats_ = RenderStats{};
    stats_.terrainChunks = submitted_.terrainChunks;
    stats_.drawCalls = submitted_.drawCalls;
    // GL's viewport origin is the bottom-left corner.
    int vx = mapping.viewportX(), vw = mapping.viewportWidth(), vh = mapping.viewportHeight();
    // With a window 1000 high and a viewport 900 high that starts 40 from the top, this gives 1000
    // - 40 - 900 = 60.
    int vy = mapping.windowHeight - mapping.viewportY() - vh;
    viewport_ = {vx, vy, vw, vh};
    window_ = {mapping.windowWidth, mapping.windowHeight};

    auto t0 = Clock::now();
    // The world's passes walk the cached lists, so these must be up to date before PrepareWorld.
    cache_.Refresh(scene);
    PrepareWorld(scene);
    stats_.worldMs = MsSince(t0);
    auto t1 = Clock::now();
    PrepareHud(scene, overlay);
    stats_.hudMs = MsSince(t1);
}

// Draws what Prepare left behind. The lists are not cleared here but by the next Prepare.
void GlSceneRenderer::Submit() {
    submitted_ = Submitted{};
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    SubmitWorld();
    SubmitHud();
    // ClearScreen switched the scissor on to protect the bars; left on, it would cut clears and
    // copies made after this.
    glDisable(GL_SCISSOR_TEST);
}

// ---- world ----

// The sky's colour over the whole window, then the letterbox bars black: a clear of the whole window is
// a software rasterizer's fast path, where a clear cut to the scissor is drawn as a quad.
void GlSceneRenderer::ClearScreen(const Color& sky) {
    // The scissor also limits clears, so it has to be off for the whole window to be filled.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    // Clearing depth works only while depth writes are on, which is why SubmitWorld turns them
    // back on at its end.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto [vx, vy, vw, vh] = viewport_;
    const auto [ww, wh] = window_;
    // Left and right bars take the full height; the bottom and top ones fill what remains between
    // them. A 1280 by 800 window with a 1280 by 720 viewport at y = 40 has empty side bars, and
    // bars 40 high at y = 0 and y = 760.
    const std::array<std::array<int, 4>, 4> bars = {
        {{0, 0, vx, wh}, {vx + vw, 0, ww - vx - vw, wh}, {vx, 0, vw, vy}, {vx, vy + vh, vw, wh - vy - vh}}};
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    for (const auto& [x, y, w, h] : bars)
        if (w > 0 && h > 0) {
            // Reached for bars with some area: glScissor rejects negative sizes, which a viewport
            // larger than the window would give.
            glScissor(x, y, w, h);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    // Left enabled on the viewport, so the drawing that follows cannot spill into the bars.
    glScissor(vx, vy, vw, vh);
}

// Files one part under its shape and its handedness, which decide the draw call it joins.
void GlSceneRenderer::AddSolid(bool translucent, bool caster, PartShape shape, const glm::mat4& m,
                               const Color& c) {
    glm::mat3 linear(m);
    // A negative determinant means the matrix mirrors, so its triangles wind the other way on
    // screen. A ball (1) scaled by (-1, 1, 1) goes into list 4 instead of 1.
    auto i = static_cast<size_t>(shape) + (glm::determinant(linear) < 0 ? 3 : 0);
    // The inverse transpose keeps normals at right angles to their faces under uneven scale; the
    // model matrix itself would tilt them on a flattened ball.
    SolidInstance s{m, glm::transpose(glm::inverse(linear)), c};
    (translucent ? glass_ : opaque_)[i].push_back(s);
    // Translucent parts are left out of the map even when their mesh asks to cast, so water does
    // not darken its own bed.
    if (caster && !translucent)
        casters_[i].push_back(s);
    ++stats_.solids;
}

// Scale is applied first, then rotation, then position. It uses the scale accumulated through the
// parents.
glm::mat4 ObjectMatrix(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position());
    m *= glm::mat4_cast(t.rotation());
    return glm::scale(m, t.lossyScale());
}

void GlSceneRenderer::AddRenderer(Renderer& r, float dt) {
    const MeshLook* mesh = look_.Mesh(r.meshName);
    if (!mesh)
        mesh = &look_.UnknownMesh();
    Transform& t = r.transform();
    glm::mat4 base = ObjectMatrix(t);
    // The parts are made to fill the box collider, centre and size. An object without one keeps
    // its plain matrix.
    if (mesh->fitCollider)
        if (auto* box = r.gameObject().GetComponent<BoxCollider>())
            base = glm::scale(glm::translate(base, box->center()), box->size());

    // Gait from how far the body moved since the last frame: engine state only, no animation names.
    float swing = 0.0f;
    if (mesh->walks) {
        ObjectId id = r.gameObject().id();
        // Index in the high 32 bits and generation in the low ones, so two objects that use a slot
        // in turn get different keys.
        uint64_t key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
        Motion& mo = motion_[key];
        Vec3 p = t.position();
        // Speed makes sense only when the body was drawn in the frame before too. After a gap, the
        // old position would turn a long absence into one huge step.
        if (mo.seen + 1 == frame_ && dt > 0) {
            Vec3 d = p - mo.last;
            // Height is left out, so falling or being lifted does not make the legs run.
            float speed = std::sqrt(d.x * d.x + d.z * d.z) / dt;
            // Moves 30 percent of the way toward the new speed, which hides jitter: from 0 toward
            // 2 m/s it goes 0.6, then 1.02. The cap of 20 keeps a teleport from sending the legs
            // wild.
            mo.speed += (std::min(speed, 20.0f) - mo.speed) * 0.3f;
        } else {
            mo.speed = 0;
        }
        mo.last = p;
        mo.seen = frame_;
        // The stride quickens with speed: 6.2 radians a second at 2 m/s, about one full cycle. At
        // rest the phase still runs, but the swing below is zero.
        mo.phase += dt * (3.0f + mo.speed * 1.6f);
        // Swing in degrees, 12 for each m/s up to 35: 24 degrees at 2 m/s, and the full 35 from
        // about 2.9.
        swing = std::sin(mo.phase) * std::min(35.0f, mo.speed * 12.0f);
    }

    for (const MeshPart& part : mesh->parts) {
        Color c = part.color;
        // A slot the renderer does not have, or one without a material, leaves the part in its own
        // colour.
        if (part.materialSlot >= 0 && part.materialSlot < r.materialCount())
            if (Material* mat = r.sharedMaterial(part.materialSlot)) {
                // The renderer's own copy, when it has one, carries this animal's tint.
                Material* own = r.OwnsMaterial(part.materialSlot) ? r.GetMaterial(part.materialSlot) : mat;
                // Part, material and texture colours multiply, so white in one of them leaves the
                // others unchanged.
                c = Mul(Mul(c, own->color), look_.TextureColor(own->mainTexture));
            }
        glm::mat4 m = base;
        if (part.gait != 0 && swing != 0.0f) {
            // Swing about the top of the leg.
            Vec3 hip(part.center.x, part.center.y + part.size.y * 0.5f, part.center.z);
            if (part.size.y < 0.2f) // a hoof hangs from the leg above it
                hip.y = part.center.y + 10.0f;
            // For a leg this changes nothing: centre 0.35 and height 0.7 give a pivot at 0.7, its
            // top. For a hoof it pulls the pivot down to 1 above its top: centre 0.05 and height
            // 0.1 give 1.1.
            hip.y = std::min(hip.y, part.center.y + part.size.y * 0.5f + 1.0f);
            // Move to the pivot, turn about the body's side axis, move back. Read from the vertex
            // outward, the last of the three is applied first.
            m = glm::translate(m, hip);
            m = glm::rotate(m, glm::radians(swing * static_cast<float>(part.gait)), Vec3(1, 0, 0));
            m = glm::translate(m, -hip);
        }
        m = glm::translate(m, part.center);
        // Between position and size, so a part turns about its own centre after it has been
        // stretched.
        m *= glm::mat4_cast(math::Euler(part.rotation));
        m = glm::scale(m, part.size);
        AddSolid(mesh->translucent, mesh->castsShadow, part.shape, m, c);
    }
    ++stats_.bodies;
}

// Gives a visible shape to solid colliders that nothing else draws, such as walls. Triggers are
// passed over, as they do not block anything.
void GlSceneRenderer::AddSolidBoxes(const Vec3& camPos, float farDist) {
    const MeshLook& box = look_.SolidBox();
    for (const Ref<BoxCollider>& ref : cache_.boxes) {
        BoxCollider* b = ref.Get();
        if (!Live(b) || b->isTrigger())
            continue;
        GameObject& o = b->gameObject();
        // An object with a renderer is drawn by AddRenderer, and one with a rigid body is not
        // treated as scenery.
        if (o.GetComponent<Renderer>() || o.GetComponent<Rigidbody>())
            continue;
        Vec3 p = o.transform().position();
        Vec3 s = b->size() * o.transform().lossyScale();
        // A centred box's half diagonal is at most 0.87 of its longest side, so that side serves
        // as its radius in the distance test.
        float reach = std::max({s.x, s.y, s.z});
        if (glm::distance(p, camPos) - reach > farDist)
            continue;
        // Places the unit cube on the collider in the same way as a mesh that fits its collider.
        glm::mat4 m = glm::scale(glm::translate(ObjectMatrix(o.transform()), b->center()), b->size());
        for (const MeshPart& part : box.parts)
            AddSolid(false, box.castsShadow, part.shape,
                     glm::scale(glm::translate(m, part.center), part.size), part.color);
    }
}

// Adds a square of side size that faces the viewer, spanned by the camera's right and up. The zero
// normal keeps it unlit, so it shows its own colour under the fog.
void GlSceneRenderer::AddBillboard(const Vec3& c, float size, const Color& color, const Vec3& right,
                                   const Vec3& up) {
    Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    Vec3 q[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
    for (int i : {0, 1, 2, 0, 2, 3})
        translucent_.push_back(WorldVertex{q[i], Vec3(0.0f), color});
}

// Adds a flat dark disc under a body, for frames without a shadow map. It needs ground_ to be set
// for this frame.
void GlSceneRenderer::AddShadow(const Vec3& at, float radius) {
    // With no terrain, the body's own height is taken as the ground.
    float ground = ground_ ? ground_->HeightAt(at.x, at.z) : at.y;
    // A body more than 3 metres up gets no disc, since a full-strength one far below would look
    // detached.
    if (at.y - ground > 3.0f)
        return;
    const int kSides = 12;
    Color dark{0, 0, 0, 0.35f};
    // Raised 3 cm so that the disc does not flicker against the ground at the same depth.
    Vec3 c(at.x, ground + 0.03f, at.z);
    // Twelve triangles around the centre, 36 vertices. They join a batch of plain triangles, so
    // the centre is repeated in each.
    for (int i = 0; i < kSides; ++i) {
        float a0 = static_cast<float>(i) / kSides * 2 * math::kPi,
              a1 = static_cast<float>(i + 1) / kSides * 2 * math::kPi;
        blobs_.push_back(WorldVertex{c, Vec3(0.0f), dark});
        blobs_.push_back(WorldVertex{c + Vec3(std::cos(a0), 0, std::sin(a0)) * radius, Vec3(0.0f), dark});
        blobs_.push_back(WorldVertex{c + Vec3(std::cos(a1), 0, std::sin(a1)) * radius, Vec3(0.0f), dark});
    }
}

// Works out where each particle is from its age and a hash, since a system's particles carry no
// position used here. Nothing is stored between frames, so the paths must depend on values that
// hold still.
void GlSceneRenderer::AddParticles(Scene& scene, const Camera& cam, float farDist) {
    Vec3 camPos = cam.transform().position();
    Vec3 right = cam.transform().right(), up = cam.transform().up();
    double now = scene.time().time;
    for (const Ref<ParticleSystem>& ref : cache_.particles) {
        ParticleSystem* ps = ref.Get();
        if (!ps || !ps->gameObject().activeInHierarchy() || ps->particleCount() == 0)
            continue;
        const ParticleLook& pl = look_.Particles(ps->gameObject().name());
        Vec3 origin = (pl.aroundCamera ? camPos : ps->transform().position()) + Vec3(0, pl.height, 0);
        // Effects around the camera are in view by definition; others are dropped when even their
        // spread cannot reach into drawing distance.
        if (!pl.aroundCamera && glm::distance(origin, camPos) > farDist + pl.spread)
            continue;
        // The system's object, not its address, tells systems apart: the same play draws the same sparks.
        const ObjectId id = ps->gameObject().id();
        const uint32_t system = Hash(id.index * 2654435761u ^ id.generation);
        for (const Particle& p : ps->particles()) {
            // A particle's birth time is stable for its whole life, so it seeds where it goes.
            double born = now - static_cast<double>(p.age);
            uint32_t h = Hash(static_cast<uint32_t>(static_cast<int64_t>(born * 997.0)) ^ system);
            // The square root spreads the points evenly over the disc. A quarter of them fall
            // within half the radius, which is a quarter of the area; without the root half of
            // them would crowd there.
            float a = Unit(h) * 2 * math::kPi, r = std::sqrt(Unit(Hash(h + 1))) * pl.spread;
            // Hashing h + 1 and h + 2 draws further independent numbers from the one seed.
            float up01 = Unit(Hash(h + 2));
            Vec3 offset(std::cos(a) * r, 0, std::sin(a) * r);
            // Share of life spent, 0 to 1. A particle without a lifetime stays at 0 and so does
            // not fade.
            float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
            Vec3 pos = origin + offset;
            switch (pl.motion) {
            case ParticleMotion::Fall:
                // Starts between half and the whole spread above the origin and sinks at a steady
                // speed. With spread 10, up01 0.5 and speed 8 it begins at 7.5 and after one
                // second is at -0.5.
                pos.y += pl.spread * 0.5f + up01 * pl.spread * 0.5f - pl.speed * p.age;
                break;
            case ParticleMotion::Burst: {
                // The direction leans outward by the disc offset and upward by 0.5 to 1.5 times
                // the spread. The added 0.01 keeps the vector from being zero when the spread is
                // 0, which normalize could not handle.
                Vec3 dir =
                    glm::normalize(Vec3(offset.x, pl.spread * (0.5f + up01), offset.z) + Vec3(0, 0.01f, 0));
                // Straight flight from the origin plus gravity's pull, 4.9 being half of 9.8.
                pos = origin + dir * (pl.speed * p.age) + Vec3(0, -4.9f * p.age * p.age, 0);
                break;
            }
            case ParticleMotion::Rise:
                // Climbs steadily with a sway of 10 cm. Using the angle as phase keeps the
                // particles from swaying in step.
                pos += Vec3(std::sin(p.age * 3.0f + a) * 0.1f, pl.speed * p.age, 0);
                break;
            case ParticleMotion::Drift:
                // The whole offset grows with age, so a particle starts at its place on the disc
                // and wanders off, with up01 setting how much it rises.
                pos +=
                    Vec3(std::sin(p.age + a), up01, std::cos(p.age * 1.3f + a)) * (pl.speed * 0.3f * p.age);
                break;
            case ParticleMotion::Swirl: {
                // A funnel: each particle climbs from the emitter's foot, circling wider as it rises.
                float height = pl.spread * 2.0f * life;
                // The speed is used as an angle here, in radians a second.
                float turn = a + p.age * pl.speed;
                // Opens from 0.12 to 0.47 of the spread over a lifetime, and each particle varies
                // that by up to a fifth either way.
                float radius = pl.spread * (0.12f + 0.35f * life * life) * (0.8f + 0.4f * up01);
                // The foot lies one spread below the emitter and the climb is two spreads, so the
                // funnel ends one spread above it. It starts from the emitter itself, so the
                // look's height setting does not move it.
                Vec3 foot = ps->transform().position() - Vec3(0, pl.spread, 0);
                pos = foot + Vec3(std::cos(turn) * radius, height, std::sin(turn) * radius);
                break;
            }
            }
            Color c = pl.color;
            // Fades slowly at first and fast at the end: at half its life a particle still has 75
            // percent of its alpha.
            c.a *= 1.0f - life * life;
            // The floor of 0.05 keeps particles with a tiny or zero size from disappearing
            // altogether.
            AddBillboard(pos, pl.size * std::max(p.size, 0.05f), c, right, up);
            ++stats_.particles;
        }
    }
}

// Finds the mesh built for this heightfield or builds and uploads it. It makes GL calls, so it
// belongs to Submit's side. Colours are baked in from the terrain look, and heights are read just
// once. The pointer returned holds until the next mesh is added.
TerrainMesh* GlSceneRenderer::TerrainFor(const std::shared_ptr<const TerrainHeights>& data) {
    for (TerrainMesh& m : terrains_)
        if (m.source == data.get())
            return &m;
    const int kCells = 16; // cells along a chunk's side
    terrains_.push_back(TerrainMesh{});
    TerrainMesh& mesh = terrains_.back();
    mesh.source = data.get();
    mesh.keep = data;
    mesh.chunkSamples = kCells + 1;
    const TerrainHeights& h = *data;
    // Position of a sample in the heightfield's own space, its origin included; the object's
    // position is added by the shader.
    auto at = [&](int x, int z) {
        return Vec3(h.origin.x + static_cast<float>(x) * h.cellSize, h.origin.y + h.Sample(x, z),
                    h.origin.z + static_cast<float>(z) * h.cellSize);
    };
    // Slope from the neighbours on both sides, two cells apart inside the field and one at its
    // rim, where an index is clamped. The divisor cannot be zero, because chunks are made only
    // when both sides have at least two samples.
    auto normal = [&](int x, int z) {
        int x0 = std::max(0, x - 1), x1 = std::min(h.width - 1, x + 1);
        int z0 = std::max(0, z - 1), z1 = std::min(h.length - 1, z + 1);
        float dx = (h.Sample(x1, z) - h.Sample(x0, z)) / (static_cast<float>(x1 - x0) * h.cellSize);
        float dz = (h.Sample(x, z1) - h.Sample(x, z0)) / (static_cast<float>(z1 - z0) * h.cellSize);
        // The ground rises by dx per metre, so its normal leans back by as much: a slope of 0.5
        // along x gives (-0.5, 1, 0) before normalising.
        return glm::normalize(Vec3(-dx, 1.0f, -dz));
    };
    // Every chunk has a full grid of samples; those past the last row repeat it, making empty triangles.
    // After the grid come its four edges again, hung lower: skirts that close the cracks where a chunk
    // meets one drawn at another level of detail. A crack is never deeper than the chunk's height range.
    std::vector<WorldVertex> verts;
    int n = mesh.chunkSamples;
    mesh.cellSize = h.cellSize;
    // Starts a chunk wherever at least one more cell follows. With 33 samples a side, chunks begin
    // at 0 and 16, and 32 starts none, as it is the last sample.
    for (int cz = 0; cz + 1 < h.length; cz += kCells)
        for (int cx = 0; cx + 1 < h.width; cx += kCells) {
            TerrainMesh::Chunk chunk;
            chunk.baseVertex = static_cast<GLint>(verts.size());
            // Begins with the bounds inside out, so the first sample sets both.
            chunk.lo = Vec3(1e30f);
            chunk.hi = Vec3(-1e30f);
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x) {
                    int sx = std::min(cx + x, h.width - 1), sz = std::min(cz + z, h.length - 1);
                    Vec3 p = at(sx, sz);
                    Vec3 nn = normal(sx, sz);
                    // A little per-sample variation keeps the plain from reading as one flat colour.
                    float v = 0.94f + 0.06f * Unit(Hash(static_cast<uint32_t>(sx) * 73856093u ^
                                                        static_cast<uint32_t>(sz) * 19349663u));
                    verts.push_back(WorldVertex{p, nn, Shade(TerrainColor(look_.terrain, p.y, nn.y), v)});
                    chunk.lo = glm::min(chunk.lo, p);
                    chunk.hi = glm::max(chunk.hi, p);
                }
            const size_t grid = static_cast<size_t>(chunk.baseVertex);
            // Half a metre more than the chunk's height range, so flat chunks have a skirt too.
            // Ground from 2 to 5 metres gives 3.5.
            const float drop = chunk.hi.y - chunk.lo.y + 0.5f;
            auto hang = [&](int x, int z) {
                // Copies the edge vertex whole, so the skirt has the same normal and colour as the
                // ground above it and blends in.
                WorldVertex w = verts[grid + static_cast<size_t>(z * n + x)];
                w.pos.y -= drop;
                verts.push_back(w);
            };
            // The four edges go in as z = 0, z = n - 1, x = 0, x = n - 1. The skirt lambda and the
            // edges table below count on exactly this order.
            for (int j = 0; j < n; ++j)
                hang(j, 0);
            for (int j = 0; j < n; ++j)
                hang(j, n - 1);
            for (int j = 0; j < n; ++j)
                hang(0, j);
            for (int j = 0; j < n; ++j)
                hang(n - 1, j);
            // The skirt belongs to the bounds; otherwise culling could drop a chunk whose skirt is
            // still in view.
            chunk.lo.y -= drop;
            mesh.chunks.push_back(chunk);
        }
    std::vector<uint16_t> indices;
    auto i = [n](int a, int b) { return static_cast<uint16_t>(b * n + a); };
    // Skirt vertices follow the n * n grid. With n = 17, edge 0 starts at 289 and the last vertex
    // of edge 3 is 356.
    auto skirt = [n](int edge, int j) { return static_cast<uint16_t>(n * n + edge * n + j); };
    for (size_t level = 0; level < TerrainMesh::kSteps.size(); ++level) {
        const int s = TerrainMesh::kSteps[level];
        // With 16 cells a side the levels take 1920, 576 and 192 indices, skirts included, so they
        // start at 0, 1920 and 2496.
        mesh.indexStart[level] = indices.size();
        // The 16 cells divide evenly by each step, so every level reaches the last sample: step 4
        // begins cells at 0, 4, 8 and 12.
        for (int z = 0; z + s < n; z += s)
            for (int x = 0; x + s < n; x += s)
                // The same diagonal as the collider: from (x + s, z) to (x, z + s).
                for (uint16_t k :
                     {i(x, z), i(x + s, z), i(x, z + s), i(x + s, z), i(x + s, z + s), i(x, z + s)})
                    indices.push_back(k);
        // Hangs a quad from each edge cell of this level down to the lowered copies. It uses the
        // level's own step, so the skirt's top matches the edge as drawn.
        for (int j = 0; j + s < n; j += s) {
            const std::array<std::array<uint16_t, 2>, 4> edges = {{{i(j, 0), i(j + s, 0)},
                                                                   {i(j, n - 1), i(j + s, n - 1)},
                                                                   {i(0, j), i(0, j + s)},
                                                                   {i(n - 1, j), i(n - 1, j + s)}}};
            for (int e = 0; e < 4; ++e) {
                uint16_t a = edges[static_cast<size_t>(e)][0], b = edges[static_cast<size_t>(e)][1];
                uint16_t la = skirt(e, j), lb = skirt(e, j + s);
                // The four edges do not wind alike as seen from outside, so the terrain has to be
                // drawn without face culling.
                for (uint16_t k : {a, b, la, b, lb, la})
                    indices.push_back(k);
            }
        }
        mesh.indexCount[level] = static_cast<GLsizei>(indices.size() - mesh.indexStart[level]);
    }
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ibo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(WorldVertex)), verts.data(),
                 GL_STATIC_DRAW);
    SetWorldAttributes();
    // Bound while the vertex array is, so the array remembers it and the draw call needs no
    // further binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return &mesh;
}

// Ground the sun sees apart from every caster is drawn without looking at the shadow map: on a software
// rasterizer most of the map's cost is the lookups.
void GlSceneRenderer::DrawTerrain() {
    const Frustum& view = plan_.frustum;
    const Vec3& camPos = plan_.camPos;
    const float farDist = plan_.farDist;
    const ShadowPlan& sun = plan_.shadows;
    // Tells whether a chunk's box can meet the casters' rectangle as the sun sees it. It may say
    // yes for ground that stays lit, which only costs lookups.
    auto shaded = [&sun](const Vec3& lo, const Vec3& hi) {
        const glm::mat4& m = sun.lightViewProj;
        Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
        for (int k = 0; k < 2; ++k) {
            // Projects the box's centre on one axis, and below its half size using absolute
            // values. The light's projection is orthographic, so there is no division by w.
            float at = m[0][k] * c.x + m[1][k] * c.y + m[2][k] * c.z + m[3][k];
            float e = std::abs(m[0][k]) * h.x + std::abs(m[1][k]) * h.y + std::abs(m[2][k]) * h.z;
            // Touching counts as apart, as in the shader, which treats points on the rectangle's
            // border as lit.
            if (at + e <= sun.casters[k] || at - e >= sun.casters[k + 2])
                return false;
        }
        return true;
    };
    // Two passes are needed only when the shadowed program is really another one.
    const bool split = sun.mapSize > 0 && plainProgram_ != plainPrograms_[0];
    for (int pass = 0; pass < (split ? 2 : 1); ++pass)
        for (const TerrainDraw& t : plan_.terrains) {
            TerrainMesh* mesh = TerrainFor(t.heights);
            const Vec3& shift = t.shift;
            // Pass 0 draws with the frame's program, pass 1 with the one that has no taps. Each
            // visible chunk falls into exactly one of them.
            GLuint program = pass == 0 ? plainProgram_ : plainPrograms_[0];
            glUseProgram(program);
            glUniform3f(glGetUniformLocation(program, "uShift"), shift.x, shift.y, shift.z);
            glBindVertexArray(mesh->vao);
            for (const TerrainMesh::Chunk& c : mesh->chunks) {
                Vec3 lo = c.lo + shift, hi = c.hi + shift;
                // The nearest point of the box, which is the camera's own position when it is
                // inside; distance is then 0 and the chunk gets the finest level.
                Vec3 nearest = glm::clamp(camPos, lo, hi);
                if (glm::distance(nearest, camPos) > farDist || !view.Sees(lo, hi))
                    continue;
                if (split && shaded(lo, hi) != (pass == 0))
                    continue;
                // Coarser far off, where a cell is a few pixels: past 25 cells the finest grid changes the
                // picture by a few levels of shade near the horizon and costs about a tenth of the frame's
                // drawing.
                float cells = glm::distance(nearest, camPos) / mesh->cellSize;
                // With cells of 2 metres, a chunk 60 metres away is 30 cells off and takes level
                // 1; beyond 100 metres it takes level 2.
                size_t level = cells > 50.0f ? 2 : cells > 25.0f ? 1 : 0;
                glDrawElementsBaseVertex(GL_TRIANGLES, mesh->indexCount[level], GL_UNSIGNED_SHORT,
                                         reinterpret_cast<void*>(mesh->indexStart[level] * sizeof(uint16_t)),
                                         c.baseVertex);
                ++submitted_.terrainChunks;
                ++submitted_.drawCalls;
            }
        }
    glBindVertexArray(0);
    // Blobs and particles use the plain program in world space and would move with the last
    // terrain if its shift stayed. The frame's program comes last so that it is the one left in
    // use.
    for (GLuint program : {plainPrograms_[0], plainProgram_}) {
        glUseProgram(program);
        glUniform3f(glGetUniformLocation(program, "uShift"), 0, 0, 0);
    }
}

// Draws a list of loose triangles with whatever program, blending and depth state the caller has
// set. The list itself is left as it is; PrepareWorld empties it.
void GlSceneRenderer::FlushWorld(std::vector<WorldVertex>& batch) {
    if (batch.empty())
        return;
    glBindVertexArray(worldVao_);
    glBindBuffer(GL_ARRAY_BUFFER, worldVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(WorldVertex)), batch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
    glBindVertexArray(0);
    ++submitted_.drawCalls;
}

// One instanced draw per shape, and one more for its mirrored parts.
void GlSceneRenderer::DrawSolids(const std::vector<SolidInstance>* lists, GLuint program, GLenum front) {
    glUseProgram(program);
    if (front)
        glEnable(GL_CULL_FACE);
    for (int l = 0; l < kSolidLists; ++l) {
        const int i = l % 3;
        if (lists[l].empty())
            continue;
        // Lists from 3 up hold mirrored parts, whose front faces wind the opposite way, so the
        // setting is turned round for them.
        if (front)
            glFrontFace(l < 3 ? front : front == GL_CW ? GL_CCW : GL_CW);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Gives the buffer a new store for each list, so draws already issued keep their data. The
        // vertex arrays have pointed at this buffer since Init.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lists[l].size() * sizeof(SolidInstance)),
                     lists[l].data(), GL_STREAM_DRAW);
        glBindVertexArray(solidVao_[i]);
        glDrawElementsInstanced(GL_TRIANGLES, solidIndexCount_[i], GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(lists[l].size()));
        ++submitted_.drawCalls;
    }
    glBindVertexArray(0);
    // Back to GL's defaults: the terrain and the loose triangles that follow must show both sides.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

// Chooses between no shadows, blobs and a map, and for a map finds its matrix and the area in use.
// It must run after the solids have been gathered, because it reads casters_ and removes from it
// what the map cannot reach.
GlSceneRenderer::ShadowPlan GlSceneRenderer::PlanShadows(Scene& scene, const Light* sun, const Daylight& d,
                                                         const Vec3& camPos, const Vec3& camForward) {
    ShadowPlan plan;
    // Without a directional light, or with its shadows off, there are neither blobs nor a map.
    if (!sun || sun->shadows == LightShadows::None)
        return plan;
    const RenderState* rs = scene.GetSystem<RenderState>();
    const ShadowLevel& level = rs ? look_.shadows.ForQuality(rs->quality.level(), rs->quality.count())
                                  : look_.shadows.ForQuality(-1, 0);
    // A low sun or the dim moon casts nothing worth a map; the blobs still ground the animals.
    float strength = std::max({d.sunColor.r, d.sunColor.g, d.sunColor.b});
    // For a unit vector, y below 0.1 is a sun less than about 6 degrees above the horizon.
    if (level.mapSize <= 0 || d.sunDirection.y < 0.1f || strength < 0.15f) {
        plan.blobs = true;
        return plan;
    }
    plan.mapSize = level.mapSize;
    // Soft shadows need both the quality level and the light to ask for them.
    plan.taps = level.soft && sun->shadows == LightShadows::Soft ? 4 : 1;

    // An upright box around the ground in front of the camera, seen from the sun.
    float reach = look_.shadows.reach;
    Vec3 flat(camForward.x, 0, camForward.z);
    // A camera looking straight up or down has no heading on the ground, and normalising a zero
    // vector would fail, so +Z stands in.
    flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) : Vec3(0, 0, 1);
    // Pushed half the reach ahead, 20 metres for a reach of 40, since most of what lies behind the
    // viewer is not seen.
    Vec3 center = camPos + flat * (reach * 0.5f);
    if (ground_)
        center.y = ground_->HeightAt(center.x, center.z);
    Vec3 toSun = glm::normalize(d.sunDirection);
    // lookAt breaks down when up is parallel to the view direction, which happens with the sun
    // overhead.
    Vec3 up = std::abs(toSun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The eye stands 150 metres toward the sun. With the planes at 1 and 300, the map holds
    // casters from 149 metres before the centre to 150 beyond it.
    glm::mat4 view = glm::lookAt(center + toSun * 150.0f, center, up);
    // Whole texels only, so the shadows hold still while the camera moves.
    float texel = 2.0f * reach / static_cast<float>(plan.mapSize);
    // Where the world's origin lands in the light's view. Shifting the view until that falls on a
    // whole texel moves it by at most half a texel and ties the grid to the world instead of the
    // camera. A reach of 40 on 2048 texels makes a texel about 4 cm.
    Vec4 origin = view * Vec4(0, 0, 0, 1);
    view = glm::translate(glm::mat4(1.0f), Vec3(std::round(origin.x / texel) * texel - origin.x,
                                                std::round(origin.y / texel) * texel - origin.y, 0)) *
           view;
    plan.lightViewProj = glm::ortho(-reach, reach, -reach, reach, 1.0f, 300.0f) * view;

    // Shadows fall only where the sun sees a caster: the map is cleared and drawn there alone, and ground
    // outside it needs no look at the map. A part is a unit solid, so its matrix's columns bound it; parts
    // the map does not reach are not drawn into it.
    Vec2 lo(1.0f), hi(-1.0f);
    for (auto& list : casters_)
        std::erase_if(list, [&](const SolidInstance& c) {
            glm::mat4 m = plan.lightViewProj * c.model;
            Vec2 at(m[3][0], m[3][1]);
            // The solid spans half a unit either way on each local axis, so half the sum of the
            // absolute columns bounds its reach in clip space.
            Vec2 e(0.5f * (std::abs(m[0][0]) + std::abs(m[1][0]) + std::abs(m[2][0])),
                   0.5f * (std::abs(m[0][1]) + std::abs(m[1][1]) + std::abs(m[2][1])));
            // Tests the sides of the map, not depth. Parts erased here are also missing from the
            // caster count.
            if (at.x + e.x <= -1.0f || at.x - e.x >= 1.0f || at.y + e.y <= -1.0f || at.y - e.y >= 1.0f)
                return true;
            lo = glm::min(lo, at - e);
            hi = glm::max(hi, at + e);
            return false;
        });
    // Casters that stick out over the map's rim are cut to it.
    lo = glm::max(lo, Vec2(-1.0f));
    hi = glm::min(hi, Vec2(1.0f));
    if (lo.x >= hi.x || lo.y >= hi.y) {
        plan.mapSize = 0; // nothing in reach casts
        return plan;
    }
    plan.casters = Vec4(lo, hi);
    // Two texels around: a tap's offset and its filter's neighbour.
    const float size = static_cast<float>(plan.mapSize);
    // The sign of round picks floor or ceil, so the rectangle grows outward. On 2048 texels, a low
    // edge of -0.5 gives 512 - 2 = 510 and a high edge of 0.25 gives 1280 + 2 = 1282. The clamp
    // keeps the margin inside the map.
    auto toTexel = [&](float ndc, float round, int margin) {
        float t = (ndc * 0.5f + 0.5f) * size;
        return std::clamp(static_cast<int>(round < 0 ? std::floor(t) : std::ceil(t)) + margin, 0,
                          plan.mapSize);
    };
    int x0 = toTexel(lo.x, -1, -2), y0 = toTexel(lo.y, -1, -2);
    int x1 = toTexel(hi.x, 1, 2), y1 = toTexel(hi.y, 1, 2);
    plan.texels = {x0, y0, x1 - x0, y1 - y0};
    return plan;
}

// Renders the depths of the remaining casters as the sun sees them, then returns to the window's
// framebuffer with the viewport and scissor that ClearScreen had set.
void GlSceneRenderer::DrawShadowMap(const ShadowPlan& plan) {
    // Storage and framebuffer setup are redone only when the quality level changes the size.
    if (shadowTexSize_ != plan.mapSize) {
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, plan.mapSize, plan.mapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Linear filtering on a comparing texture blends the results of neighbouring texels, which
        // softens the edge even with one tap.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return the comparison instead of the depth, as sampler2DShadow requires.
        // With LEQUAL a point is lit when it is no farther from the sun than the stored depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // With no colour attachment, drawing and reading must be told to expect none, or some
        // drivers call the framebuffer incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowTexSize_ = plan.mapSize;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, plan.mapSize, plan.mapSize);
    glEnable(GL_SCISSOR_TEST);
    // Texels outside keep depths from earlier frames. That does no harm, because the shader does
    // not look beyond the casters' rectangle.
    glScissor(plan.texels[0], plan.texels[1], plan.texels[2], plan.texels[3]);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // The light's view does not flip Z as the camera's does, so here the outer faces keep their
    // counter-clockwise winding.
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(plan.lightViewProj));
    // A solid's nearest faces to the sun face it: culling the others leaves the same depths.
    DrawSolids(casters_, depthProgram_, GL_CCW);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

// One routine for every variant: a uniform a program lacks has location -1, and GL ignores values
// sent there.
void GlSceneRenderer::SetWorldUniforms(GLuint program, const glm::mat4& viewProj, const Vec3& camPos,
                                       const Daylight& d, const Color& fog, float fogStart, float fogEnd,
                                       float flash, const ShadowPlan& shadows) {
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(glGetUniformLocation(program, "uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(shadows.lightViewProj));
    glUniform3f(glGetUniformLocation(program, "uCamera"), camPos.x, camPos.y, camPos.z);
    glUniform3f(glGetUniformLocation(program, "uSunDir"), d.sunDirection.x, d.sunDirection.y,
                d.sunDirection.z);
    glUniform3f(glGetUniformLocation(program, "uSunColor"), d.sunColor.r, d.sunColor.g, d.sunColor.b);
    glUniform1f(glGetUniformLocation(program, "uAmbient"), d.ambient);
    glUniform1f(glGetUniformLocation(program, "uFlash"), flash);
    glUniform3f(glGetUniformLocation(program, "uFogColor"), fog.r, fog.g, fog.b);
    // Keeps the fog's end at least a metre past its start, so the ramp has some length.
    glUniform2f(glGetUniformLocation(program, "uFog"), fogStart, std::max(fogEnd, fogStart + 1.0f));
    glUniform1f(glGetUniformLocation(program, "uShadowTexel"),
                shadows.mapSize > 0 ? 1.0f / static_cast<float>(shadows.mapSize) : 0.0f);
    // Texture unit 1, where SubmitWorld binds the map. Unit 0 is left to the HUD's atlas.
    glUniform1i(glGetUniformLocation(program, "uShadowMap"), 1);
    // Texture coordinates of the casters' footprint.
    const Vec4& r = shadows.casters;
    // Clip space runs from -1 to 1 and texture coordinates from 0 to 1, so -0.5 becomes 0.25.
    glUniform4f(glGetUniformLocation(program, "uShadowRect"), r.x * 0.5f + 0.5f, r.y * 0.5f + 0.5f,
                r.z * 0.5f + 0.5f, r.w * 0.5f + 0.5f);
    glUniform3f(glGetUniformLocation(program, "uShift"), 0, 0, 0);
}

// Settles light, fog and weather first, then the camera, then gathers terrain, solids, shadows and
// particles. Later steps depend on earlier ones: the fog's end limits how far things are gathered,
// and the shadow plan needs the finished list of casters.
void GlSceneRenderer::PrepareWorld(Scene& scene) {
    WorldPlan& plan = plan_;
    plan.terrains.clear();
    // Turned on at the very end, once the plan is complete, so an early return leaves a frame with
    // just the sky.
    plan.camera = false;
    const Sky* sky = scene.GetSystem<Sky>();
    float hour = sky ? sky->hour() : Sky::kDefaultStartHour;
    float daylight = sky ? sky->daylight() : 1.0f;
    Daylight d = DaylightFor(look_.sky, hour, daylight);

    // A directional light in the scene sets the sun's strength, colour and shadows.
    const Light* sun = nullptr;
    for (const Ref<Light>& ref : cache_.lights)
        if (Light* l = ref.Get(); Live(l) && l->type == LightType::Directional) {
            // The light tints the time of day's sun and does not replace it. The first live
            // directional light wins; with none the sun still shines but casts no shadows.
            d.sunColor =
                Color{d.sunColor.r * l->color.r * l->intensity, d.sunColor.g * l->color.g * l->intensity,
                      d.sunColor.b * l->color.b * l->intensity, 1.0f};
            sun = l;
            break;
        }

    Color fog = d.skyColor;
    float fogStart = 0.0f, fogEnd = 300.0f;
    if (const RenderState* rs = scene.GetSystem<RenderState>()) {
        // The distances are used even when the scene's fog is switched off; distant things then
        // fade into the sky's colour instead of the fog's.
        fogStart = rs->settings.fogStartDistance;
        fogEnd = rs->settings.fogEndDistance;
        if (rs->settings.fog) {
            const Color& fc = rs->settings.fogColor;
            // Fog darkens with the night but keeps 30 percent of its colour: at half daylight the
            // factor is 0.65.
            fog = Color{fc.r * (0.3f + 0.7f * daylight), fc.g * (0.3f + 0.7f * daylight),
                        fc.b * (0.3f + 0.7f * daylight), 1};
        }
    }

    // Weather darkens the sky and the sun, and fog and snow close the view in.
    float flash = 0.0f;
    if (WeatherController* w = cache_.weather.Get()) {
        WeatherSky ws = WeatherSkyFor(look_.weather, d, w->atmosphere(), w->cloudCover());
        d = ws.daylight;
        // Weather may bring the fog nearer but does not push it away. An end of 0 means it has no
        // say.
        if (ws.fogEnd > 0.0f && ws.fogEnd < fogEnd) {
            fogEnd = ws.fogEnd;
            // Fog must begin within the first quarter of the shorter view: an end at 140 puts the
            // start at 35 or less.
            fogStart = std::min(fogStart, fogEnd * 0.25f);
            fog = ws.fogColor;
        }
    }
    if (Lightning* l = cache_.lightning.Get(); l && !l->strikeTimes().empty()) {
        double since = scene.time().time - l->strikeTimes().back();
        // The flash fades in a straight line. With a strength of 0.9 over 0.25 seconds, it is 0.54
        // after 0.1 seconds.
        if (since >= 0.0 && since < look_.weather.flashSeconds)
            flash =
                look_.weather.flashStrength * static_cast<float>(1.0 - since / look_.weather.flashSeconds);
    }
    Color skyColor = d.skyColor;
    // The flash lifts blue slightly more than red and green, for a cold light, and each channel
    // stops at 1.
    skyColor = Color{std::min(1.0f, skyColor.r + flash * 0.8f), std::min(1.0f, skyColor.g + flash * 0.8f),
                     std::min(1.0f, skyColor.b + flash * 0.9f), 1.0f};
    stats_.skyColor = skyColor;
    plan.sky = skyColor;
    // Emptied here and not after drawing; the vectors keep their memory, so a steady scene stops
    // allocating.
    for (auto* lists : {opaque_, glass_, casters_})
        for (int i = 0; i < kSolidLists; ++i)
            lists[i].clear();
    translucent_.clear();
    blobs_.clear();

    Camera* cam = Camera::Main(scene);
    if (!cam)
        return;
    const Transform& ct = cam->transform();
    Vec3 camPos = ct.position();
    // Our frame looks down +Z; GL's eye space looks down -Z.
    glm::mat4 view = glm::scale(glm::mat4(1.0f), Vec3(1, 1, -1)) *
                     glm::mat4_cast(math::Inverse(ct.rotation())) * glm::translate(glm::mat4(1.0f), -camPos);
    // Guarantees some depth between the clip planes whatever the camera says.
    float farClip = std::max(cam->farClipPlane, cam->nearClipPlane + 1.0f);
    // The aspect is that of the reference picture, not the window's; the letterbox bars take up
    // the difference.
    glm::mat4 proj = glm::perspective(glm::radians(cam->fieldOfView), kReferenceWidth / kReferenceHeight,
                                      cam->nearClipPlane, farClip);
    glm::mat4 viewProj = proj * view;
    Frustum frustum(viewProj);
    // Past the fog's end things show nothing but its colour. The extra 10 metres let them reach
    // that before they are dropped.
    float farDist = std::min(farClip, fogEnd + 10.0f);

    // Reset each frame, and set before the shadow code asks it for heights.
    ground_ = nullptr;
    for (const Ref<TerrainCollider>& ref : cache_.terrains)
        if (TerrainCollider* t = ref.Get(); Live(t) && t->hasHeights()) {
            if (!ground_)
                ground_ = t;
            // The heightfield follows its object's position plus its centre, never rotation or scale.
            plan.terrains.push_back(TerrainDraw{t->data(), t->transform().position() + t->center()});
        }
    // Real time, unaffected by the scene's time scale, is what the gait's speed is measured
    // against.
    float dt = scene.time().unscaledDeltaTime;
    Vec3 fwd = ct.forward();
    std::vector<std::pair<Vec3, float>> walkers;
    for (const Ref<Renderer>& ref : cache_.renderers) {
        Renderer* r = ref.Get();
        if (!r || !r->isVisible())
            continue;
        Vec3 p = r->transform().position();
        Vec3 rel = p - camPos;
        float dist = glm::length(rel);
        const MeshLook* mesh = look_.Mesh(r->meshName);
        bool big = mesh && mesh->translucent; // the water surface spans the world
        // Drops things beyond the view and those well behind the camera. Something 5 metres away
        // and 3 behind goes; within 4 metres it stays, since its body may reach into the picture.
        // What is dropped here casts no shadow either.
        if (!big && (dist > farDist || (dist > 4.0f && glm::dot(rel, fwd) < -2.0f)))
            continue;
        AddRenderer(*r, dt);
        if (mesh && mesh->walks) {
            Vec3 s = r->transform().lossyScale();
            // Radius of the blob in case one is wanted: 0.8 metres for a body at scale 1. Whether
            // blobs are used is known only after PlanShadows.
            walkers.emplace_back(p, 0.6f * std::max(s.x, s.z) + 0.2f);
        }
    }
    AddSolidBoxes(camPos, farDist);

    // After the last solid has been added, because it trims the casters and measures their
    // footprint.
    ShadowPlan shadows = PlanShadows(scene, sun, d, camPos, fwd);
    size_t variant = 0;
    // One tap is variant 1, four taps variant 2; without a map it stays 0.
    if (shadows.mapSize > 0)
        variant = shadows.taps >= kTaps[2] ? 2 : 1;
    if (shadows.blobs)
        for (const auto& [p, radius] : walkers)
            AddShadow(p, radius);
    stats_.shadowMapSize = shadows.mapSize;
    if (shadows.mapSize > 0) {
        for (const auto& list : casters_)
            stats_.shadowCasters += static_cast<int>(list.size());
        // Share of the map that is cleared and drawn, from 0 to 1.
        stats_.shadowCover = static_cast<float>(shadows.texels[2]) * static_cast<float>(shadows.texels[3]) /
                             static_cast<float>(shadows.mapSize * shadows.mapSize);
    }
    AddParticles(scene, *cam, farDist);

    plan.camera = true;
    plan.viewProj = viewProj;
    plan.frustum = frustum;
    plan.camPos = camPos;
    plan.farDist = farDist;
    plan.daylight = d;
    plan.fog = fog;
    plan.fogStart = fogStart;
    plan.fogEnd = fogEnd;
    plan.flash = flash;
    plan.shadows = shadows;
    plan.variant = variant;

    // Forget bodies not drawn for a while (pooled animals, destroyed objects).
    if (frame_ % 300 == 0)
        for (auto it = motion_.begin(); it != motion_.end();)
            it = frame_ - it->second.seen > 300 ? motion_.erase(it) : std::next(it);
}

// Draws the planned frame. Opaque things go first and fill the depth buffer; blended ones follow,
// tested against it.
void GlSceneRenderer::SubmitWorld() {
    const WorldPlan& plan = plan_;
    ClearScreen(plan.sky);
    if (!plan.camera)
        return;
    const ShadowPlan& shadows = plan.shadows;
    plainProgram_ = plainPrograms_[plan.variant];
    solidProgram_ = solidPrograms_[plan.variant];
    if (shadows.mapSize > 0) {
        DrawShadowMap(shadows);
        // The map stays on unit 1 for the world programs. Unit 0 is made active again for code
        // that binds without choosing a unit.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glActiveTexture(GL_TEXTURE0);
    }

    // State is set out in full, since the HUD of the last frame and the shadow pass have changed
    // some of it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    // The program without taps is set up too, because DrawTerrain uses it for ground away from the
    // casters. When no map is drawn it is the plain program again, and setting it twice does no
    // harm.
    for (GLuint program : {solidProgram_, plainProgram_, plainPrograms_[0]})
        SetWorldUniforms(program, plan.viewProj, plan.camPos, plan.daylight, plan.fog, plan.fogStart,
                         plan.fogEnd, plan.flash, shadows);
    glUseProgram(solidProgram_);
    // The view's flip of Z turns the winding a part shows: its outside is clockwise on screen. Closed and
    // opaque, a solid hides its own back faces, so culling them changes nothing drawn.
    DrawSolids(opaque_, solidProgram_, GL_CW);
    glUseProgram(plainProgram_);
    DrawTerrain();

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended things are not sorted, so they must not write depth, or whichever came first would
    // cut holes in those behind it.
    glDepthMask(GL_FALSE);
    // Relies on DrawTerrain having left the plain program in use. Drawn before glass and
    // particles, so these lie over the shadows.
    FlushWorld(blobs_);
    DrawSolids(glass_, solidProgram_, 0); // through the glass its far side shows
    // DrawSolids switched to the solid program, whose inputs do not fit the loose triangles.
    glUseProgram(plainProgram_);
    FlushWorld(translucent_);
    // The next frame's depth clear would do nothing with writes still off.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

// ---- HUD ----

void GlSceneRenderer::HudRect(const Rect& r, const Color& c) {
    if (c.a <= 0.001f || r.size.x <= 0 || r.size.y <= 0)
        return;
    Vec2 uv = font_->solidUv();
    Vec2 a = r.min, b = r.max();
    HudVertex q[4] = {{a, uv, c}, {Vec2(b.x, a.y), uv, c}, {b, uv, c}, {Vec2(a.x, b.y), uv, c}};
    for (int i : {0, 1, 2, 0, 2, 3})
        hud_.push_back(q[i]);
}

// Corners clockwise from the top left, each with its own colour.
void GlSceneRenderer::HudQuad(const Rect& r, const std::array<Color, 4>& c) {
    Vec2 uv = font_->solidUv();
    Vec2 a = r.min, b = r.max();
    HudVertex q[4] = {{a, uv, c[0]}, {Vec2(b.x, a.y), uv, c[1]}, {b, uv, c[2]}, {Vec2(a.x, b.y), uv, c[3]}};
    for (int i : {0, 1, 2, 0, 2, 3})
        hud_.push_back(q[i]);
}

// A disc (inner 0) or ring, swept clockwise from twelve o'clock by fill.
void GlSceneRenderer::HudCircle(Vec2 c, float radius, const Color& color, float fill, float inner) {
    if (color.a <= 0.001f || fill <= 0.0f || radius <= 0)
        return;
    Vec2 uv = font_->solidUv();
    const int kSegments = 40;
    // Segments go with the angle: a quarter takes 10 of the 40, and the smallest sliver still gets
    // 1.
    int n = std::max(1, static_cast<int>(std::ceil(kSegments * std::min(fill, 1.0f))));
    float sweep = 2 * math::kPi * std::min(fill, 1.0f);
    for (int i = 0; i < n; ++i) {
        float a0 = sweep * static_cast<float>(i) / static_cast<float>(n);
        float a1 = sweep * static_cast<float>(i + 1) / static_cast<float>(n);
        // Sine for x and minus cosine for y start at the top, as y points down, and move to the
        // right, which is clockwise.
        Vec2 d0(std::sin(a0), -std::cos(a0)), d1(std::sin(a1), -std::cos(a1));
        Vec2 o0 = c + d0 * radius, o1 = c + d1 * radius;
        Vec2 i0 = c + d0 * inner, i1 = c + d1 * inner;
        // Two triangles per segment between the inner and outer edge. For a disc the inner points
        // coincide, so the second is empty.
        for (Vec2 p : {i0, o0, o1, i0, o1, i1})
            hud_.push_back(HudVertex{p, uv, color});
    }
}

// Appends one quad per character. The pen is the left end of the baseline and moves by each
// glyph's advance. Spaces move it without a quad. Lines must be split beforehand, as HudLabel
// does.
void GlSceneRenderer::HudText(const std::string& text, Vec2 pen, float size, const Color& c) {
    for (uint32_t cp : Font::Decode(text)) {
        if (cp != ' ') {
            GlyphQuad g = font_->Quad(cp, size);
            Vec2 a = pen + g.min, b = pen + g.max;
            HudVertex q[4] = {{a, g.uvMin, c},
                              {Vec2(b.x, a.y), Vec2(g.uvMax.x, g.uvMin.y), c},
                              {b, g.uvMax, c},
                              {Vec2(a.x, b.y), Vec2(g.uvMin.x, g.uvMax.y), c}};
            for (int i : {0, 1, 2, 0, 2, 3})
                hud_.push_back(q[i]);
        }
        pen.x += font_->Advance(cp, size);
    }
}

// Wraps the text to the rectangle, places the block by its alignment and draws each line over a
// soft shadow.
void GlSceneRenderer::HudLabel(const std::string& text, const Rect& r, float size, AnchorPreset align,
                               const Color& c) {
    if (text.empty() || c.a <= 0.001f)
        return;
    // Five percent of the width, at most 6: a label 80 wide gets 4 on each side, and from 120 on
    // it gets 6.
    const float pad = std::min(6.0f, r.size.x * 0.05f);
    std::vector<std::string> lines = font_->Wrap(text, size, std::max(1.0f, r.size.x - 2 * pad));
    float lh = font_->lineHeight(size);
    float total = lh * static_cast<float>(lines.size());
    Vec2 a = AnchorPoint(align);
    // The anchor says what share of the spare height goes above the text. With 100 high, 40 of
    // text and a share of 0.5, the block starts 30 down. Text too tall for the rectangle runs over
    // its edges.
    float top = r.min.y + (r.size.y - total) * a.y;
    Color shadow{0, 0, 0, c.a * 0.55f};
    for (size_t i = 0; i < lines.size(); ++i) {
        float w = font_->Measure(lines[i], size);
        // Each line is measured by itself, so centred and right-aligned lines come out ragged as
        // they should.
        float x = r.min.x + pad + (r.size.x - 2 * pad - w) * a.x;
        // Half the extra line height goes above the letters, then the ascent leads down to the
        // baseline that HudText expects.
        float baseline = top + lh * static_cast<float>(i) + (lh - size) * 0.5f + font_->ascent(size);
        // The shadow goes in first, so the text covers it.
        HudText(lines[i], Vec2(x + 1.5f, baseline + 1.5f), size, shadow);
        HudText(lines[i], Vec2(x, baseline), size, c);
    }
}

// Builds a widget from the components found on its object, back to front: sprite or plate, slider,
// label, floating text. Everything it adds is multiplied by the widget's effective alpha.
void GlSceneRenderer::DrawWidget(Widget& w) {
    float alpha = w.EffectiveAlpha();
    if (alpha <= 0.002f)
        return;
    GameObject& o = w.gameObject();
    Rect r = w.ScreenRect();
    Sprite* sprite = o.GetComponent<Sprite>();
    Slider* slider = o.GetComponent<Slider>();
    Button* button = o.GetComponent<Button>();
    Label* label = o.GetComponent<Label>();
    FloatingText* floating = o.GetComponent<FloatingText>();
    ++stats_.widgets;

    float look = 1.0f; // pressed and hovered buttons darken and lighten what they show
    bool greyed = false;
    if (button) {
        // Either switch greys the button: its own enabled flag or the component's.
        greyed = !button->isEnabled || !button->enabled();
        // Pressed is tested first, so a button held under the pointer darkens although it is
        // hovered as well.
        look = button->pressed() ? 0.65f : button->hovered() ? 1.15f : 1.0f;
    }
    // The last step for button-like colours: grey and half alpha when disabled, then the pressed
    // or hovered shade, then the widget's fade.
    auto finish = [&](Color c) {
        if (greyed) {
            float g = (c.r + c.g + c.b) / 3.0f;
            c = Color{g, g, g, c.a * 0.5f};
        }
        c = Shade(c, look);
        c.a *= alpha;
        return c;
    };

    if (sprite && sprite->enabled()) {
        SpriteLook sl = look_.Sprite(sprite->spriteName);
        Color c = finish(Mul(Mul(sl.color, sprite->color), w.color));
        float fill = sprite->fillAmount();
        Vec2 center = r.center();
        float radius = std::min(r.size.x, r.size.y) * 0.5f;
        switch (sl.shape) {
        case SpriteShape::Circle:
            HudCircle(center, radius, c, sl.radialFill ? fill : 1.0f);
            break;
        case SpriteShape::Ring:
            // The hole is 82 percent of the radius, leaving a band of 18.
            HudCircle(center, radius, c, sl.radialFill ? fill : 1.0f, radius * 0.82f);
            break;
        case SpriteShape::Spectrum: {
            // Small cells, each blended linearly between its corners, read as the picker's bilinear
            // spectrum: the colour shown under the thumb is the colour it picks.
            const Texture2D& t = sl.spectrum;
            // Eight cells for each texel, at least one either way: a 4 by 2 spectrum makes 32 by
            // 16 cells, or 512 quads a frame.
            const int cols = std::max(1, t.width * 8), rows = std::max(1, t.height * 8);
            // Colour at a cell's corner. Neighbouring cells ask for the same corner and get the
            // same colour, so no seams show. The last column and row sample at exactly 1.
            auto at = [&](int i, int j) {
                Color px = t.GetPixelBilinear(static_cast<float>(i) / static_cast<float>(cols),
                                              static_cast<float>(j) / static_cast<float>(rows));
                return finish(Mul(Mul(px, sprite->color), w.color));
            };
            Vec2 cell(r.size.x / static_cast<float>(cols), r.size.y / static_cast<float>(rows));
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < cols; ++i) {
                    Vec2 a = r.min + cell * Vec2(static_cast<float>(i), static_cast<float>(j));
                    HudQuad(Rect{a, cell}, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
                }
            break;
        }
        case SpriteShape::Overlay:
        case SpriteShape::Rect:
            if (sl.radialFill) {
                // A clock-like fill on a rectangle is drawn as a disc as wide as its shorter side.
                HudCircle(center, radius, c, fill);
            } else {
                Rect f = r;
                // Shrinks from the right, so the bar empties toward its left edge.
                f.size.x *= fill;
                HudRect(f, c);
            }
            break;
        }
        // The style's own label steps back for a real one, and is left out where it would be too
        // small to read or nothing is filled. Its size is 24 percent of the height within 11 to
        // 18, so 64 high gives 15.4.
        if (!label && !sl.label.empty() && r.size.y >= 24.0f && fill > 0.0f)
            HudLabel(sl.label, r, std::clamp(r.size.y * 0.24f, 11.0f, 18.0f), AnchorPreset::Center,
                     WithAlpha(Color::White(), alpha * (greyed ? 0.5f : 1.0f)));
    } else if (button && label) {
        // A button with a caption gets a plate; one without is a touch area (the stick's) and stays unseen.
        Color plate = finish(Mul(Color{0.16f, 0.2f, 0.26f, 0.88f}, w.color));
        HudRect(r, plate);
        // A lighter strip, 3 pixels high, along the plate's bottom edge.
        Rect edge{Vec2(r.min.x, r.max().y - 3.0f), Vec2(r.size.x, 3.0f)};
        HudRect(edge, finish(Color{0.45f, 0.6f, 0.75f, 0.9f}));
    } else if (!slider && !label && !floating && w.blocksInput) {
        // A bare widget that takes input is drawn as a dark panel, so the area it blocks can be
        // seen.
        HudRect(r, WithAlpha(Mul(Color{0.06f, 0.08f, 0.1f, 0.82f}, w.color), alpha));
    }

    if (slider) {
        // The dark track first, then the filled part over it.
        HudRect(r, WithAlpha(Color{0.05f, 0.05f, 0.05f, 0.6f}, alpha));
        // Inset by a pixel on every side: 102 wide at value 0.5 fills 50. The floor of 0 covers
        // sliders narrower than the border.
        Rect f{r.min + Vec2(1.0f),
               Vec2(std::max(0.0f, (r.size.x - 2.0f) * slider->value()), r.size.y - 2.0f)};
        HudRect(f, finish(w.color));
    }
    if (label && label->enabled()) {
        // A font size of 0 means automatic: half the height, kept between 12 and 28.
        float size = label->fontSize > 0 ? label->fontSize : std::clamp(r.size.y * 0.5f, 12.0f, 28.0f);
        HudLabel(label->text, r, size, label->alignment,
                 WithAlpha(label->color, alpha * (greyed ? 0.5f : 1.0f)));
    }
    if (floating) {
        // The pivot is a share of the rectangle, so (0.5, 0.5) is its centre. Entries are placed
        // relative to that point.
        Vec2 pivot = r.min + r.size * w.pivot;
        for (const FloatingText::Entry& e : floating->entries()) {
            float size = 22.0f;
            float width = font_->Measure(e.text, size);
            // Half the width to the left centres the text. The baseline goes down by 0.35 of the
            // size, which puts the letters about level with the point.
            Vec2 pen = pivot + e.offset + Vec2(-width * 0.5f, size * 0.35f);
            HudText(e.text, pen + Vec2(1.5f), size, Color{0, 0, 0, 0.6f * e.alpha * alpha});
            HudText(e.text, pen, size, WithAlpha(e.color, e.alpha * alpha));
        }
    }
}

// Fills the HUD list in the order the widgets come, which is the order they cover one another. The
// overlay lines go in last, on top of everything.
void GlSceneRenderer::PrepareHud(Scene& scene, const std::vector<std::string>& overlay) {
    hud_.clear();
    if (Hud* hud = scene.GetSystem<Hud>())
        for (Widget* w : hud->VisibleWidgets())
            DrawWidget(*w);
    if (!overlay.empty()) {
        float size = 16.0f, lh = font_->lineHeight(size);
        float width = 0;
        for (const std::string& l : overlay)
            width = std::max(width, font_->Measure(l, size));
        // The text starts 8 pixels in and 6 down from the box's corner, so the extra 16 and 12
        // leave equal margins on the opposite sides.
        HudRect(Rect{Vec2(8, 8), Vec2(width + 16, lh * static_cast<float>(overlay.size()) + 12)},
                Color{0, 0, 0, 0.7f});
        for (size_t i = 0; i < overlay.size(); ++i)
            HudText(overlay[i], Vec2(16, 14 + lh * static_cast<float>(i) + font_->ascent(size)), size,
                    Color{0.9f, 1.0f, 0.8f, 1.0f});
    }
}

// Draws the whole HUD in one call with depth testing off. Must come after SubmitWorld, whose clear
// would wipe it. This call is not part of the draw count in the stats.
void GlSceneRenderer::SubmitHud() {
    if (hud_.empty())
        return;
    glUseProgram(hudProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glUniform1i(uAtlas_, 0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(hudVao_);
    glBindBuffer(GL_ARRAY_BUFFER, hudVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(hud_.size() * sizeof(HudVertex)), hud_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(hud_.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

} // namespace

// Returns a renderer ready to draw, or null with the reason in error. A GL context must be current
// on the calling thread, since Init builds everything at once. If that fails, the half-built
// renderer is destroyed here and frees its objects.
std::unique_ptr<SceneRenderer> SceneRenderer::Create(Look look, const std::string& fontPath,
                                                     std::string& error) {
    std::unique_ptr<Font> font = Font::Load(fontPath, error);
    if (!font)
        return nullptr;
    auto r = std::make_unique<GlSceneRenderer>(std::move(look), std::move(font));
    if (!r->Init(error))
        return nullptr;
    return r;
}

// Copies the bound framebuffer into rgb, three bytes a pixel, top row first. On failure it returns
// false and leaves rgb as it was.
bool ReadFramebuffer(int width, int height, std::vector<unsigned char>& rgb) {
    if (width <= 0 || height <= 0)
        return false;
    std::vector<unsigned char> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // Rows are packed without padding: 5 pixels take 15 bytes, where the default alignment would
    // make each row 16 and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    rgb.resize(raw.size());
    size_t row = static_cast<size_t>(width) * 3;
    // GL hands over the bottom row first and pictures start at the top, so the rows are copied in
    // reverse.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgb.data() + static_cast<size_t>(y) * row);
    return true;
}

// Takes rows from the top with three bytes a pixel, as ReadFramebuffer leaves them.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
              std::string& error) {
    // The buffer must match the given size exactly, or the encoder would read past its end. This
    // also catches the empty buffer left when nothing was read.
    if (rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
        error = "no picture to write";
        return false;
    }
    // The last argument is the distance between rows in bytes; the call returns 0 when the file
    // cannot be written.
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace platform::gfx
