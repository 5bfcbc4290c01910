#pragma once

// Draws a scene from engine state only: the main camera's view of the terrain, water, solids, rocks,
// plants and every animal (procedural bodies from the look data, coloured by their materials), particle
// effects, the sky for the time of day and the weather, fog, lightning and the sun's shadows (a shadow
// map, or blobs under the animals where the quality level asks for less); then the HUD from the retained HUD
// model, in its draw order, and an optional debug overlay. Needs a current OpenGL 3.3 core context.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/look.h"
#include "platform/gfx/screen_mapping.h"

namespace platform {
class Scene;
}

namespace platform::gfx {

struct RenderStats {
    int solids = 0; // procedural parts drawn this frame
    int bodies = 0; // renderers drawn (animals, rocks, plants...)
    int particles = 0;
    int widgets = 0;
    // Counted while submitting: after Render, of its frame; after Prepare alone, of the frame before.
    int terrainChunks = 0; // pieces of ground that passed culling
    int drawCalls = 0;     // of the world
    int shadowMapSize = 0; // 0 when the sun casts no mapped shadows this frame
    int shadowCasters = 0; // parts drawn into the shadow map
    float shadowCover = 0; // share of the shadow map cleared and drawn: where the casters are
    Color skyColor;        // after weather and lightning
    double worldMs = 0;    // CPU time spent preparing the world
    double hudMs = 0;
};

class SceneRenderer {
public:
    // Null with a message when the GL context or the font cannot serve.
    static std::unique_ptr<SceneRenderer> Create(Look look, const std::string& fontPath, std::string& error);
    virtual ~SceneRenderer() = default;

    // Draws one frame into the current framebuffer of the given size. Lines of the debug overlay are
    // drawn over everything when not empty. The same as Prepare, then Submit.
    virtual void Render(Scene& scene, const ScreenMapping& mapping,
                        const std::vector<std::string>& overlay) = 0;
    // The two halves of a frame, so that a host can draw on another thread while the game runs on:
    // Prepare reads the scene into the frame's lists and needs no GL; Submit draws them and reads nothing
    // of the scene. They never run at the same time; each frame's Submit follows its Prepare.
    virtual void Prepare(Scene& scene, const ScreenMapping& mapping,
                         const std::vector<std::string>& overlay) = 0;
    virtual void Submit() = 0;
    virtual const RenderStats& stats() const = 0;
    virtual const Look& look() const = 0;
};

// Reads the current framebuffer as RGB rows, top row first.
bool ReadFramebuffer(int width, int height, std::vector<unsigned char>& rgb);
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
              std::string& error);

} // namespace platform::gfx
