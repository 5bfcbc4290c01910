#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

// A light's settings: state only.
class Light : public Component {
public:
    LightType type = LightType::Directional;
    float intensity = 1.0f;
    Color color = Color::White();
    LightShadows shadows = LightShadows::None;
    float range = 10.0f; // point and spot lights
};

} // namespace platform
