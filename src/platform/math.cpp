/*
 * Provides the scalar, colour, vector and quaternion arithmetic shared by the platform code.
 * Angles go in and out in degrees and are turned into radians just around the trigonometry. Inputs
 * without a usable direction give a zero vector or the identity instead of dividing by zero. The
 * angle helpers build on Repeat, and the direction helpers on Normalized.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>

namespace platform {

bool ApproximatelyEqual(const Color& a, const Color& b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return std::sqrt(dr * dr + dg * dg + db * db + da * da) < 0.00001f;
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float Repeat(float t, float length) {
    if (length <= 0.0f)
        return 0.0f;
    // floor makes negatives wrap upwards: -30 over 360 gives 330. A tiny negative t can round to
    // length itself, which the next line turns into 0 to keep the result below length.
    float r = t - std::floor(t / length) * length;
    return r >= length ? 0.0f : r;
}

float DeltaAngle(float current, float target) {
    // Gives the shorter way round, in (-180, 180]: from 350 to 10 is 20, and from 10 to 350 is
    // -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float InverseLerp(float a, float b, float v) {
    if (a == b)
        return 0.0f;
    // Also works with a above b: from 10 to 0, the value 2.5 gives 0.75.
    return Clamp01((v - a) / (b - a));
}

float WrapAngle360(float degrees) {
    return Repeat(degrees, 360.0f);
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    // Dividing by the squared length means onNormal need not be of unit length. A near-zero one
    // projects to zero, so ProjectOnPlane then returns v unchanged.
    float sq = glm::dot(onNormal, onNormal);
    if (sq < 1e-12f)
        return Vec3(0.0f);
    return onNormal * (glm::dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    return v - Project(v, planeNormal);
}

float Magnitude(const Vec3& v) {
    return std::sqrt(glm::dot(v, v));
}
float Distance(const Vec3& a, const Vec3& b) {
    return Magnitude(a - b);
}

Vec3 Normalized(const Vec3& v) {
    float m = Magnitude(v);
    return m > 1e-5f ? v / m : Vec3(0.0f);
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalized(axis);
    if (n == Vec3(0.0f))
        return kIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

namespace {
// The turn AngleAxis makes about an axis that is already of unit length, which it would only divide by one.
Quat AboutUnitAxis(float degrees, const Vec3& unitAxis) {
    return glm::angleAxis(degrees * kDeg2Rad, unitAxis);
}

float WrapEulerDegrees(float rad) {
    float d = WrapAngle360(rad * kRad2Deg);
    // Snap values that are 360 within float noise to 0 so readers see 0 for upright.
    return (d > 359.9999f) ? 0.0f : d;
}
} // namespace

Quat Euler(float pitch, float yaw, float roll) {
    // The rightmost turn acts first: roll, then pitch, then yaw. ToEuler undoes this order, so the
    // two must change together.
    return AboutUnitAxis(yaw, kUp) * AboutUnitAxis(pitch, kRight) * AboutUnitAxis(roll, kForward);
}

Quat Euler(const Vec3& d) {
    return Euler(d.x, d.y, d.z);
}

Vec3 ToEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    Vec3 f = q * kForward;
    Vec3 u = q * kUp;
    Vec3 r = q * kRight;
    // Positive pitch tips forward downwards, hence the minus. The clamp keeps rounding from
    // pushing asin out of its domain into NaN.
    float sinPitch = Clamp(-f.y, -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::abs(sinPitch) > 0.99999f) {
        // Looking straight up or down: yaw and roll turn about the same axis, put it all in yaw.
        roll = 0.0f;
        yaw = std::atan2(-r.z, r.x);
    } else {
        yaw = std::atan2(f.x, f.z);
        // Both terms carry the cosine of the pitch, which cancels here but vanishes near the
        // poles, so those are handled above.
        roll = std::atan2(r.y, u.y);
    }
    return {WrapEulerDegrees(pitch), WrapEulerDegrees(yaw), WrapEulerDegrees(roll)};
}

float ToEulerYaw(const Quat& qIn) {
    // The same steps as ToEuler, without the pitch and roll it would throw away.
    Quat q = glm::normalize(qIn);
    Vec3 f = q * kForward;
    float sinPitch = Clamp(-f.y, -1.0f, 1.0f);
    if (std::abs(sinPitch) > 0.99999f) {
        Vec3 r = q * kRight;
        return WrapEulerDegrees(std::atan2(-r.z, r.x));
    }
    return WrapEulerDegrees(std::atan2(f.x, f.z));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f))
        return kIdentity;
    float d = Clamp(glm::dot(a, b), -1.0f, 1.0f);
    if (d > 0.999999f)
        return kIdentity;
    if (d < -0.999999f) {
        // Opposite directions have no single turning axis, so any perpendicular one will do. kUp
        // steps in when a lies along kRight and their cross product vanishes.
        Vec3 axis = glm::cross(kRight, a);
        if (glm::dot(axis, axis) < 1e-6f)
            axis = glm::cross(kUp, a);
        return glm::angleAxis(kPi, Normalized(axis));
    }
    Vec3 axis = Normalized(glm::cross(a, b));
    return glm::angleAxis(std::acos(d), axis);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 z = Normalized(forward);
    if (z == Vec3(0.0f))
        return kIdentity;
    Vec3 x = glm::cross(up, z);
    // With up parallel to forward the roll is undefined, so the direct turn from kForward is used.
    if (glm::dot(x, x) < 1e-10f)
        return FromToRotation(kForward, z);
    x = Normalized(x);
    // Rebuilding y from z and x keeps the axes perpendicular when up is tilted; forward is kept
    // exactly and up only settles the roll.
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z); // columns
    return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Quat Lerp(const Quat& a, const Quat& bIn, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign takes the shorter way.
    Quat b = glm::dot(a, bIn) < 0.0f ? -bIn : bIn;
    Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    float len = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
    if (len < 1e-8f)
        return a;
    return Quat(r.w / len, r.x / len, r.y / len, r.z / len);
}

Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}

float Angle(const Quat& a, const Quat& b) {
    // Expects unit quaternions. The dot product is the cosine of half the angle: a 90 degree turn
    // gives 0.7071, so acos gives 45, doubled to 90. The absolute value keeps the result within 0
    // to 180.
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

} // namespace math
} // namespace platform
