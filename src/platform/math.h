#pragma once

// The engine's vector and rotation vocabulary. Y is up, +Z forward, +X right. Angles are degrees.
// Euler angles are (pitch about X, yaw about Y, roll about Z), applied roll, then pitch, then yaw,
// and read back in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};
// Colours count as equal when their four-channel distance is below 0.00001.
bool ApproximatelyEqual(const Color& a, const Color& b);
Color Lerp(const Color& a, const Color& b, float t);

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kDown{0, -1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kBack{0, 0, -1};
inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kLeft{-1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);         // t clamped to [0, 1]
float LerpAngle(float a, float b, float t);    // the short way round, degrees
float InverseLerp(float a, float b, float v);  // clamped to [0, 1]; 0 when a == b
float Repeat(float t, float length);           // into [0, length)
float DeltaAngle(float current, float target); // in (-180, 180]
float WrapAngle360(float degrees);             // into [0, 360)

Vec3 Lerp(const Vec3& a, const Vec3& b, float t); // t clamped
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 Normalized(const Vec3& v); // zero for a (near) zero vector
float Magnitude(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);

Quat Euler(float pitch, float yaw, float roll);
Quat Euler(const Vec3& degrees);
Vec3 ToEuler(const Quat& q);     // each component in [0, 360)
float ToEulerYaw(const Quat& q); // ToEuler(q).y at less cost
Quat AngleAxis(float degrees, const Vec3& axis);
// Turns +Z onto forward with +Y as close to up as it can. A zero forward gives the identity; a forward
// parallel to up turns the shortest way from +Z.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t); // t clamped
Quat Lerp(const Quat& a, const Quat& b, float t);  // normalized lerp, t clamped, shortest path
Quat Inverse(const Quat& q);
float Angle(const Quat& a, const Quat& b); // degrees

} // namespace math
} // namespace platform
