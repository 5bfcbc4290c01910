#pragma once

// Easing curves for tweens. Header-only and free of engine types, so any tween code (scene objects,
// HUD widgets) can share one table.
//
// ApplyEase maps progress t in [0, 1] to eased progress. Every curve gives exactly 0 at t = 0 and exactly
// 1 at t = 1, except Shake, which is a decaying wobble around 0 that is exactly 0 at both ends: a tween
// with it leaves its start value, swings about it and settles back on it. Back curves overshoot [0, 1]
// on purpose. Progress outside [0, 1] (or NaN) is clamped first.
//
// The enumerators' values are the easing numbers game data uses ("ease-type setting N"); keep them stable
// and append new curves at the end:
//    0 Linear        6 InOutQuad     12 InOutQuart    18 InOutBack
//    1 InOutSine     7 InCubic       13 InExpo        19 OutBounce
//    2 InSine        8 OutCubic      14 OutExpo       20 Shake
//    3 OutSine       9 InOutCubic    15 InOutExpo
//    4 InQuad       10 InQuart       16 InBack
//    5 OutQuad      11 OutQuart      17 OutBack
// Numbers outside the table read as Linear.

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace platform {

enum class Ease : int {
    Linear = 0,
    InOutSine = 1, // the default smooth ease: data that asks for "setting 1" wants a gentle start and stop
    InSine = 2,
    OutSine = 3,
    InQuad = 4,
    OutQuad = 5,
    InOutQuad = 6,
    InCubic = 7,
    OutCubic = 8,
    InOutCubic = 9,
    InQuart = 10,
    OutQuart = 11,
    InOutQuart = 12,
    InExpo = 13,
    OutExpo = 14,
    InOutExpo = 15,
    InBack = 16,
    OutBack = 17,
    InOutBack = 18,
    OutBounce = 19,
    Shake = 20,
};

inline constexpr int kEaseCount = 21;

inline constexpr std::array<std::string_view, kEaseCount> kEaseNames = {
    "Linear",  "InOutSine", "InSine",     "OutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic", "OutCubic",  "InOutCubic", "InQuart", "OutQuart",  "InOutQuart", "InExpo",
    "OutExpo", "InOutExpo", "InBack",     "OutBack", "InOutBack", "OutBounce",  "Shake",
};

// Whole swings of the shake curve over its run; three reads as a jolt even over a handful of frames.
inline constexpr float kShakeSwings = 3.0f;

inline constexpr Ease EaseFromIndex(int index) {
    return index >= 0 && index < kEaseCount ? static_cast<Ease>(index) : Ease::Linear;
}

inline constexpr std::string_view EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kEaseNames[static_cast<size_t>(i)] : kEaseNames[0];
}

namespace ease_detail {

inline constexpr float kPi = 3.14159265358979323846f;
// The usual overshoot constants: about 10% past the end for the back curves.
inline constexpr float kBack = 1.70158f;
inline constexpr float kBackInOut = kBack * 1.525f;

inline float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

} // namespace ease_detail

inline float ApplyEase(Ease ease, float t) {
    using namespace ease_detail;
    // Endpoints are pinned here rather than trusted to each formula, so a finished tween lands exactly.
    if (!(t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return ease == Ease::Shake ? 0.0f : 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InOutSine:
        return 0.5f - 0.5f * std::cos(kPi * t);
    case Ease::InSine:
        return 1.0f - std::cos(0.5f * kPi * t);
    case Ease::OutSine:
        return std::sin(0.5f * kPi * t);
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f)
            return 4.0f * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
        if (t < 0.5f)
            return 8.0f * t * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InExpo:
        return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
        return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
    case Ease::InBack:
        return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
    }
    case Ease::InOutBack: {
        if (t < 0.5f) {
            float s = 2.0f * t;
            return 0.5f * s * s * ((kBackInOut + 1.0f) * s - kBackInOut);
        }
        float s = 2.0f * t - 2.0f;
        return 0.5f * (s * s * ((kBackInOut + 1.0f) * s + kBackInOut) + 2.0f);
    }
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::Shake:
        // A fixed curve, not noise: the same call shakes the same way on every run.
        return (1.0f - t) * std::sin(2.0f * kPi * kShakeSwings * t);
    }
    return t; // a value cast from outside the table reads as linear
}

} // namespace platform
