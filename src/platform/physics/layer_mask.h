#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace platform {

constexpr int kLayerCount = 32;

// Physics reads an object's layer through this: a layer outside 0..31 counts as layer 0, so a bad value
// in scene data still collides like an ordinary object instead of vanishing from every cast.
constexpr int PhysicsLayer(int layer) {
    return layer >= 0 && layer < kLayerCount ? layer : 0;
}

// A set of layers as bits, for casts and the collision matrix. Converts to the raw bits implicitly so a
// mask read from scene data can be passed straight to a cast.
class LayerMask {
public:
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : bits_(bits) {}

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // Layers outside 0..31 contribute no bit.
    static constexpr uint32_t Bit(int layer) {
        return layer >= 0 && layer < kLayerCount ? (1u << static_cast<unsigned>(layer)) : 0u;
    }
    static constexpr LayerMask Of(std::initializer_list<int> layers) {
        uint32_t bits = 0;
        for (int l : layers)
            bits |= Bit(l);
        return LayerMask(bits);
    }

    constexpr LayerMask With(int layer) const { return LayerMask(bits_ | Bit(layer)); }
    constexpr LayerMask Without(int layer) const { return LayerMask(bits_ & ~Bit(layer)); }
    constexpr bool Contains(int layer) const { return (bits_ & Bit(layer)) != 0; }
    constexpr uint32_t bits() const { return bits_; }
    constexpr operator uint32_t() const { return bits_; } // NOLINT: masks are bits at every call site

    constexpr bool operator==(const LayerMask&) const = default;

private:
    uint32_t bits_ = 0;
};

// The sum over the mask's layers of per-layer counts that only grow, so it changes exactly when one of them
// does: a version of "anything on these layers".
template <class Counts> uint64_t SumOverLayers(const Counts& counts, uint32_t mask) {
    uint64_t sum = 0;
    for (uint32_t rest = mask; rest != 0; rest &= rest - 1)
        sum += counts[static_cast<size_t>(__builtin_ctz(rest))];
    return sum;
}

} // namespace platform
