#pragma once

// The autoplay bot: plays the game as a person does, through the stick, the keys and taps on the HUD's
// buttons, and decides from what a person sees (the HUD and the state dump). It never calls the game's
// operations, so anything it does can be recorded in a journal and replayed without it.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"

namespace platform {
class Scene;
class Input;
} // namespace platform

namespace app {

struct AutoplayConfig {
    struct Circle {
        platform::Vec2 center{0.0f}; // (x, z)
        float radius = 0.0f;
    };
    struct Page {
        std::string open;               // the button that opens it
        std::vector<std::string> tries; // buttons tried while it is open
        std::string close;              // the button that closes it; empty: the menu's way out
    };
    // Winning a wild horse over: its bond panel and picture (HUD fields), the button that answers each
    // picture, and the kind of animal that can join.
    struct Bond {
        std::string panel = "bondPanel";
        std::string picture = "bondPanelActionSprite";
        std::map<std::string, std::string> answers;
        std::string kind = "mateSpecies";
    };
    float decisionSeconds = 0.25f;
    float worldHalfSize = 185.0f;
    Circle lake;
    std::vector<Circle> avoid;
    float waypointSeconds = 45.0f;
    float thirstBelow = 0.3f, hungerBelow = 0.3f;
    float restBelow = 0.15f, restUntil = 0.7f;
    float fleeHealthBelow = 0.35f;
    int fightLevelMargin = 2;
    float huntRange = 25.0f, attackRange = 2.2f;
    float pageEveryMin = 60.0f, pageEveryMax = 150.0f;
    std::vector<Page> pages;
    std::vector<std::string> dismiss;
    std::string menuToggle = "ToggleHUDPanel"; // opens and closes the menu
    std::string menuTab = "ShowMapPanel";      // reachable only while the menu is open
    std::vector<std::string> opportunities;
    Bond bond;
    int herdSlots = 5;
};

// Reads assets/autoplay.json (or another file of that form); throws std::runtime_error naming the file and
// the member at fault.
AutoplayConfig LoadAutoplayConfig(const std::string& path);

class AutoPlayer {
public:
    AutoPlayer(AutoplayConfig config, uint64_t seed);

    // Looks at the game and feeds this frame's input; call it before every frame.
    void BeforeFrame(platform::Scene& scene, platform::Input& input);

    // What it did, a line per kind of deed, for the run's summary.
    void PrintSummary(std::ostream& out) const;
    int count(const std::string& deed) const;

private:
    enum class Goal { Explore, Drink, Eat, Rest, Hunt, Fight, Flee, Page, Bond };
    struct Seen; // one look at the game

    void Decide(platform::Scene& scene, platform::Input& input, const Seen& seen);
    // Taps the shown, uncovered button bound to `entry`; false when there is none.
    bool Tap(platform::Scene& scene, platform::Input& input, const std::string& entry);
    bool Shown(platform::Scene& scene, const std::string& entry) const;
    void HoldButton(platform::Scene& scene, platform::Input& input, const std::string& entry);
    void LetGo(platform::Input& input);
    void Steer(platform::Input& input, const Seen& seen, platform::Vec2 target, bool away);
    void Stop(platform::Input& input);
    platform::Vec2 NewWaypoint();
    bool Avoided(platform::Vec2 p) const;
    void Note(const std::string& deed) { ++deeds_[deed]; }

    AutoplayConfig config_;
    platform::Random random_;
    int64_t frame_ = 0;
    int decisionFrames_ = 15;
    Goal goal_ = Goal::Explore;
    platform::Vec2 waypoint_{0.0f};
    double waypointDue_ = 0.0;
    double nextPage_ = 0.0;
    int pageStep_ = 0;
    bool pageOpenedAtOnce_ = false;
    int herdSize_ = -1; // members seen at the last look; -1 before the first
    size_t pageIndex_ = 0;
    std::string foe_; // the animal fought or fled from, by name
    std::string heldEntry_;
    bool running_ = false;
    bool resting_ = false;
    platform::Vec2 lastPosition_{0.0f};
    bool havePosition_ = false;
    double travelled_ = 0.0;
    std::map<std::string, std::string> animalStates_; // last behaviour seen per animal
    std::map<std::string, double> opportunityDue_;    // when each opportunity may be taken again
    std::map<std::string, int> deeds_;
};

} // namespace app
