#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/scene.h"

namespace physics_test {

using namespace platform;

constexpr float kStep = 0.02f;

inline void ExpectVec(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Writes "self+other" for an enter, "self-other" for an exit and "self*other" for a collision into a log
// shared by every object of a test, so order across objects is visible.
class EventLog : public Component {
public:
    explicit EventLog(std::vector<std::string>& log) : log_(&log) {}
    void OnTriggerEnter(Collider& other) override { Write("+", other); }
    void OnTriggerExit(Collider& other) override { Write("-", other); }
    void OnCollisionEnter(const Collision& c) override {
        Write("*", *c.collider);
        collisions.push_back(c);
    }
    std::vector<Collision> collisions;

private:
    void Write(const char* what, Collider& other) {
        log_->push_back(gameObject().name() + what + other.gameObject().name());
    }
    std::vector<std::string>* log_;
};

// A scene with physics, one fixed step per frame.
struct PhysicsScene {
    std::vector<std::string> log; // outlives the scene, whose teardown still reaches the loggers
    Input input;
    HostRecord host;
    Scene scene{0, 1, input, host, nullptr};
    PhysicsWorld& physics = scene.AddSystem<PhysicsWorld>();

    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            scene.Frame(kStep);
    }

    GameObject& Object(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent);
        o.transform().SetPosition(position);
        return o;
    }
    GameObject& Logged(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
        GameObject& o = Object(name, position, parent);
        o.AddComponent<EventLog>(log);
        return o;
    }
    SphereCollider& Sphere(GameObject& o, float radius, bool trigger = false) {
        auto& c = o.AddComponent<SphereCollider>();
        c.SetRadius(radius);
        c.SetIsTrigger(trigger);
        return c;
    }
    BoxCollider& Box(GameObject& o, const Vec3& size, bool trigger = false) {
        auto& c = o.AddComponent<BoxCollider>();
        c.SetSize(size);
        c.SetIsTrigger(trigger);
        return c;
    }
    // A dynamic body that ignores gravity, so a test controls its motion exactly.
    Rigidbody& FloatingBody(GameObject& o) {
        auto& b = o.AddComponent<Rigidbody>();
        b.SetUseGravity(false);
        return b;
    }
    Rigidbody& KinematicBody(GameObject& o) {
        auto& b = o.AddComponent<Rigidbody>();
        b.SetIsKinematic(true);
        return b;
    }
    // A width x length grid of samples `height(x, z)`, sample (0, 0) at `origin` relative to the object.
    template <class Fn>
    TerrainCollider& Terrain(GameObject& o, int width, int length, float cell, const Vec3& origin,
                             Fn&& height) {
        std::vector<float> h;
        for (int z = 0; z < length; ++z)
            for (int x = 0; x < width; ++x)
                h.push_back(height(x, z));
        auto& t = o.AddComponent<TerrainCollider>();
        EXPECT_TRUE(t.SetHeights(width, length, std::move(h), cell, origin)) << t.error();
        return t;
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

using Log = std::vector<std::string>;

} // namespace physics_test
