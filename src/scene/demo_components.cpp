/*
 * Registers two small components that keep a scene moving without game code. One circles the
 * origin in the fixed step, adds its state to the scene's dump and runs a timed routine that logs
 * laps; the other wanders by rescheduling its own delayed call. Neither refers to the other, and
 * they meet only in the scene's event log.
 */
#include "scene/demo_components.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/float_json.h"
#include "platform/scene.h"

namespace scene {

namespace {

using platform::Vec3;

// A small living diorama that exercises the engine loop until the game manager takes over scene 0: a horse
// trotting a circuit under the fixed step, grazers on deferred calls, a routine counting laps.
class DemoHorse final : public platform::Component {
public:
    float radius = 20.0f;
    float angularSpeed = 0.4f;

    void Awake() override {
        scene().AddDumpContributor("state", this, [this](nlohmann::json& j) {
            Vec3 pos = transform().position();
            j["position"] = {platform::FloatToJson(pos.x), platform::FloatToJson(pos.y),
                             platform::FloatToJson(pos.z)};
            j["yaw"] = platform::FloatToJson(transform().eulerAngles().y);
            j["animalsOut"] = scene().FindObjectsWithTag("Enemy").size();
        });
    }
    void Start() override { StartRoutine("CountLaps", CountLaps()); }
    void FixedUpdate() override {
        angle_ += angularSpeed * scene().time().fixedDeltaTime;
        transform().SetPosition(Vec3(radius * std::sin(angle_), 0.0f, radius * std::cos(angle_)));
        // At angle 0 the horse stands at (0, 0, radius) and the circle's tangent points along +x,
        // so the yaw runs 90 degrees ahead of the angle.
        transform().SetRotation(
            platform::math::AngleAxis(angle_ * platform::math::kRad2Deg + 90.0f, platform::math::kUp));
    }
    platform::TimedRoutine CountLaps() {
        int laps = 0;
        for (;;) {
            // A full turn takes 2 pi / angularSpeed seconds, about 15.7 at the default 0.4. Laps
            // are counted by time; angle_ is not consulted.
            co_await platform::Wait(2.0f * platform::math::kPi / angularSpeed);
            ++laps;
            scene().LogEvent("the horse finished lap " + std::to_string(laps));
        }
    }

private:
    float angle_ = 0.0f;
};

class DemoGrazer final : public platform::Component {
public:
    void Start() override { ScheduleNext(); }

private:
    void ScheduleNext() {
        // Each Graze schedules the next one, 4 to 12 seconds on, so the chain started in Start
        // keeps itself going.
        Invoke(
            "Graze", [this] { Graze(); }, scene().random().Range(4.0f, 12.0f));
    }
    void Graze() {
        Vec3 step(scene().random().Range(-3.0f, 3.0f), 0.0f, scene().random().Range(-3.0f, 3.0f));
        transform().Translate(step, platform::Space::World);
        ++meals_;
        scene().LogEvent(gameObject().name() + " moved to graze (meal " + std::to_string(meals_) + ")");
        ScheduleNext();
    }
    int meals_ = 0;
};

} // namespace

void RegisterDemoComponents(ComponentRegistry& registry) {
    registry.Register("DemoHorse", [](platform::GameObject& o, const DataReader& p, BuildContext&) {
        auto& h = o.AddComponent<DemoHorse>();
        h.radius = p.Float("radius", h.radius);
        h.angularSpeed = p.Float("angularSpeed", h.angularSpeed);
    });
    registry.Register("DemoGrazer", [](platform::GameObject& o, const DataReader&, BuildContext&) {
        o.AddComponent<DemoGrazer>();
    });
}

} // namespace scene
