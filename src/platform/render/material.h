#pragma once

#include <memory>
#include <string>

#include "platform/math.h"

namespace platform {

// What a renderer draws a mesh with. Textures are asset names.
struct Material {
    std::string name;
    std::string mainTexture;
    Color color = Color::White();
    Vec2 mainTextureOffset{0.0f};
    Vec2 mainTextureScale{1.0f};
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, std::string mainTexture = {},
                                Color color = Color::White()) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->mainTexture = std::move(mainTexture);
    m->color = color;
    return m;
}

} // namespace platform
