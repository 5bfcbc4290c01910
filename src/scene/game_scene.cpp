#include "scene/game_scene.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace scene {

namespace {

using platform::Vec3;

// Until the game manager exists, scene 0 is a small living diorama that exercises the engine loop:
// a horse trotting a circuit under the fixed step, grazing animals on deferred calls, a routine counting
// laps, all deterministic under the scene's seed.
class DemoHorse final : public platform::Component {
public:
    void Awake() override { gameObject().SetTag("Player"); }
    void Start() override { StartRoutine("CountLaps", CountLaps()); }
    void FixedUpdate() override {
        angle_ += 0.4f * scene().time().fixedDeltaTime;
        Vec3 p(20.0f * std::sin(angle_), 0.0f, 20.0f * std::cos(angle_));
        transform().SetPosition(p);
        transform().SetRotation(
            platform::math::AngleAxis(angle_ * platform::math::kRad2Deg + 90.0f, platform::math::kUp));
    }
    platform::TimedRoutine CountLaps() {
        int laps = 0;
        for (;;) {
            co_await platform::Wait(2.0f * platform::math::kPi / 0.4f);
            ++laps;
            scene().LogEvent("the horse finished lap " + std::to_string(laps));
        }
    }

private:
    float angle_ = 0.0f;
};

class DemoGrazer final : public platform::Component {
public:
    explicit DemoGrazer(int id) : id_(id) {}
    void Start() override { ScheduleNext(); }

private:
    void ScheduleNext() {
        Invoke(
            "Graze", [this] { Graze(); }, scene().random().Range(4.0f, 12.0f));
    }
    void Graze() {
        Vec3 step(scene().random().Range(-3.0f, 3.0f), 0.0f, scene().random().Range(-3.0f, 3.0f));
        transform().Translate(step, platform::Space::World);
        ++meals_;
        scene().LogEvent("grazer " + std::to_string(id_) + " moved to graze (meal " + std::to_string(meals_) +
                         ")");
        ScheduleNext();
    }
    int id_;
    int meals_ = 0;
};

void BuildDemo(platform::Scene& s) {
    platform::GameObject& horse = s.CreateObject("Horse");
    horse.AddComponent<DemoHorse>();
    for (int i = 0; i < 4; ++i) {
        platform::GameObject& g = s.CreateObject("Grazer" + std::to_string(i));
        g.SetTag("Enemy");
        g.transform().SetPosition(Vec3(-30.0f + 15.0f * static_cast<float>(i), 0.0f, 35.0f));
        g.AddComponent<DemoGrazer>(i);
    }
    s.AddDumpContributor("state", [&s](nlohmann::json& j) {
        if (platform::GameObject* p = s.FindWithTag("Player")) {
            Vec3 pos = p->transform().position();
            j["position"] = {pos.x, pos.y, pos.z};
            j["yaw"] = p->transform().eulerAngles().y;
        }
        j["animalsOut"] = s.FindObjectsWithTag("Enemy").size();
    });
}

} // namespace

platform::SceneFactory GameSceneFactory() {
    return [](platform::Scene& s, int /*index*/) { BuildDemo(s); };
}

} // namespace scene
