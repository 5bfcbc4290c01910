/*
 * Plays the game through the stick and touches a person would use. BeforeFrame looks at the game
 * once every decisionFrames_ frames, turns the scene's state dump into a Seen snapshot and passes
 * it to Decide, which settles on one goal and feeds the input for it. The goal, the foe's name,
 * the waypoint and the held button outlast a look, while pointers to animals belong to a single
 * snapshot. Settings come from LoadAutoplayConfig, and the noted deeds end up in PrintSummary.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/hud/button.h"
#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "scene/scene_data.h"

namespace app {

using platform::Vec2;

namespace {

// Fingers the bot uses: one for taps, one for a held button. Finger 0 is the mouse's in the window.
constexpr int kTapFinger = 7;
// A finger apart from the tapping one lets a button stay held while others are tapped.
constexpr int kHoldFinger = 8;
// Ground distance at which a waypoint counts as reached; it needs to be loose, since the bot
// steers only once per look.
constexpr float kWaypointReached = 6.0f;
// Beyond this distance a foe is dropped, which also ends a flight, a fight or a hunt.
constexpr float kFoeForgotten = 40.0f;
constexpr int kPageTicks = 4; // looks spent on each step of a page visit
// Least time between two taps on the same offer, measured on the scene's clock.
constexpr double kOpportunitySeconds = 30.0;

// The center may be left out and keeps its default. The negated test on the radius refuses NaN
// along with negative numbers, while 0 is accepted.
AutoplayConfig::Circle ReadCircle(const scene::DataReader& r) {
    AutoplayConfig::Circle c;
    c.center = r.Vec2("center", c.center);
    c.radius = r.Float("radius");
    if (!(c.radius >= 0.0f))
        r.FailAt("radius", "expected a radius of 0 or more");
    return c;
}

// A missing key means an empty list, whereas a value of the wrong type is reported against the key
// or the element at fault.
std::vector<std::string> Strings(const scene::DataReader& r, const std::string& key) {
    std::vector<std::string> out;
    if (!r.Has(key))
        return out;
    scene::DataReader list = r.At(key);
    if (!list.IsArray())
        r.FailAt(key, "expected a list of entry points");
    for (size_t i = 0; i < list.Size(); ++i) {
        const nlohmann::json& v = list.At(i).value();
        if (!v.is_string())
            list.At(i).Fail("expected an entry point's name");
        out.push_back(v.get<std::string>());
    }
    return out;
}

// Brings an angle into -180 to 180. After fmod the value lies within one turn either way, so a
// single correction is enough: 370 becomes 10, and -270 becomes 90.
float Angle(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f)
        degrees -= 360.0f;
    if (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

// A key that is missing or holds something other than a number gives the default. The json
// library's own value() would throw on a wrong type instead.
float Number(const nlohmann::json& j, const char* key, float def) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : def;
}

} // namespace

// Optional settings keep the value AutoplayConfig starts with unless the file gives another. Range
// checks are made while reading, so that the player can use the numbers without testing them
// again.
AutoplayConfig LoadAutoplayConfig(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read the autoplay settings '" + path + "'");
    // Exceptions are turned off for the parse, so malformed text comes back as a discarded value
    // and gets the same message, path included, as a file that isn't an object.
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw std::runtime_error(path + ": expected a JSON object");
    scene::DataReader r(j, path);
    AutoplayConfig c;
    c.decisionSeconds = r.Float("decisionSeconds", c.decisionSeconds);
    // Zero is refused and 10 is allowed. As the test is negated, NaN is refused too.
    if (!(c.decisionSeconds > 0.0f && c.decisionSeconds <= 10.0f))
        r.FailAt("decisionSeconds", "expected seconds between 0 and 10");
    c.worldHalfSize = r.Float("worldHalfSize", c.worldHalfSize);
    if (!(c.worldHalfSize > 10.0f && c.worldHalfSize < 100000.0f))
        r.FailAt("worldHalfSize", "expected metres between 10 and 100000");
    c.lake = ReadCircle(r.At("lake"));
    for (const scene::DataReader& a : r.Elements("avoid"))
        c.avoid.push_back(ReadCircle(a));
    c.waypointSeconds = r.Float("waypointSeconds", c.waypointSeconds);
    c.thirstBelow = r.Float("thirstBelow", c.thirstBelow);
    c.hungerBelow = r.Float("hungerBelow", c.hungerBelow);
    c.restBelow = r.Float("restBelow", c.restBelow);
    c.restUntil = r.Float("restUntil", c.restUntil);
    c.fleeHealthBelow = r.Float("fleeHealthBelow", c.fleeHealthBelow);
    c.fightLevelMargin = r.Int("fightLevelMargin", c.fightLevelMargin);
    c.huntRange = r.Float("huntRange", c.huntRange);
    c.attackRange = r.Float("attackRange", c.attackRange);
    if (r.Has("pageEverySeconds")) {
        std::vector<float> every = r.Floats("pageEverySeconds");
        // Both bounds must be positive and in order, so that the next page visit always falls
        // after the moment it is scheduled.
        if (every.size() != 2 || !(every[0] > 0.0f && every[1] >= every[0]))
            r.FailAt("pageEverySeconds", "expected [least, most] seconds");
        c.pageEveryMin = every[0];
        c.pageEveryMax = every[1];
    }
    for (const scene::DataReader& p : r.Elements("pages")) {
        AutoplayConfig::Page page;
        page.open = p.String("open");
        page.tries = Strings(p, "try");
        page.close = p.String("close", "");
        c.pages.push_back(std::move(page));
    }
    c.dismiss = Strings(r, "dismiss");
    c.menuToggle = r.String("menuToggle", c.menuToggle);
    c.menuTab = r.String("menuTab", c.menuTab);
    c.opportunities = Strings(r, "opportunities");
    if (r.Has("bond")) {
        scene::DataReader b = r.At("bond");
        c.bond.panel = b.String("panel", c.bond.panel);
        c.bond.picture = b.String("picture", c.bond.picture);
        c.bond.kind = b.String("kind", c.bond.kind);
        if (b.Has("answers")) {
            scene::DataReader answers = b.At("answers");
            if (!answers.value().is_object())
                b.FailAt("answers", "expected an object of picture: entry point");
            // Keys are the sprite names the bond panel can show. Decide looks up the picture it
            // sees here to learn which entry point to tap.
            for (const auto& [picture, entry] : answers.value().items()) {
                if (!entry.is_string())
                    answers.FailAt(picture, "expected an entry point's name");
                c.bond.answers[picture] = entry.get<std::string>();
            }
        }
    }
    c.herdSlots = r.Int("herdSlots", c.herdSlots);
    return c;
}

// What the bot reads off the game at one look: the state dump's own names.
struct AutoPlayer::Seen {
    struct Animal {
        std::string name;
        Vec2 at{0.0f};
        std::string kind;
        std::string behaviour;
        int level = 1;
        bool boss = false;
        float health = 1.0f; // fraction
    };
    // Stays false when the dump has no usable position; Decide then releases everything and does
    // nothing else.
    bool valid = false;
    double time = 0.0;
    // Ground position: x is the world's x and y is the world's z. Height is left out of every
    // distance.
    Vec2 at{0.0f};
    float yaw = 0.0f;
    // Fractions where 1 is full, so a low thirst means a thirsty player. A meter missing from the
    // dump reads as full and raises no need.
    float hunger = 1.0f, thirst = 1.0f, energy = 1.0f, health = 1.0f;
    int level = 1;
    bool isRunning = false;
    bool dying = false;
    int herd = 0;         // members in the herd
    std::string bondCall; // the call the shown bond panel asks for, by its picture; empty: no panel
    std::vector<Animal> animals;

    // The pointer leads into this snapshot's vector and must not be kept past the look; foe_
    // therefore stores a name. If names repeat, the first animal wins.
    const Animal* Find(const std::string& name) const {
        for (const Animal& a : animals)
            if (a.name == name)
                return &a;
        return nullptr;
    }
};

AutoPlayer::AutoPlayer(AutoplayConfig config, uint64_t seed)
    : config_(std::move(config)), random_(seed ^ 0x6175746f706c6179ull) {
    // Counts on 60 frames a second: 0.25 s gives 15 frames. Very short settings round to 0 and are
    // raised to 1, because BeforeFrame divides by this number.
    decisionFrames_ = std::max(1, static_cast<int>(std::lround(config_.decisionSeconds * 60.0f)));
    waypoint_ = NewWaypoint();
    // Due times are seconds on the scene's clock, so these first ones assume it starts near zero.
    waypointDue_ = config_.waypointSeconds;
    nextPage_ = random_.Range(config_.pageEveryMin, config_.pageEveryMax);
}

// Looks the deed up without inserting it, so asking about one that never happened leaves the tally
// alone.
int AutoPlayer::count(const std::string& deed) const {
    auto it = deeds_.find(deed);
    return it == deeds_.end() ? 0 : it->second;
}

// A point exactly on the edge is outside, so a circle of radius 0 avoids nothing.
bool AutoPlayer::Avoided(Vec2 p) const {
    for (const auto& a : config_.avoid)
        if (glm::distance(p, a.center) < a.radius)
            return true;
    return false;
}

// Draws points from a square reaching worldHalfSize each way from the origin until one lies
// outside the avoided circles. Sixteen tries bound the work when the circles cover much of the
// map; after that the origin is returned.
Vec2 AutoPlayer::NewWaypoint() {
    const float h = config_.worldHalfSize;
    for (int tries = 0; tries < 16; ++tries) {
        Vec2 p(random_.Range(-h, h), random_.Range(-h, h));
        if (!Avoided(p))
            return p;
    }
    return Vec2(0.0f);
}

namespace {

// Where a person could tap a button for `entry`: the centre of a shown one that nothing covers. Several
// buttons may call one entry (the menu's open and close buttons); any reachable one will do.
bool Reachable(platform::Scene& scene, const std::string& entry, Vec2& at) {
    platform::Hud* hud = scene.GetSystem<platform::Hud>();
    if (!hud)
        return false;
    for (platform::Widget* w : hud->VisibleWidgets()) {
        platform::Button* b = w->gameObject().GetComponent<platform::Button>();
        if (!b || !b->IsBoundTo(entry) || !b->CanPress())
            continue;
        // The centre first, then the rest of the button: something may lie over part of it.
        const platform::Rect r = w->ScreenRect();
        for (Vec2 f :
             {Vec2(0.5f, 0.5f), Vec2(0.25f, 0.5f), Vec2(0.75f, 0.5f), Vec2(0.5f, 0.25f), Vec2(0.5f, 0.75f)}) {
            // Fractions of the button's rectangle become a screen point: with min (100, 40) and
            // size (80, 20), the third probe lands on (160, 50).
            Vec2 c = r.min + r.size * f;
            platform::Button* top = hud->ButtonAt(c);
            // The topmost button is compared by entry, not by identity, so another button lying
            // over this one still counts if it calls the same entry.
            if (top && top->IsBoundTo(entry) && top->CanPress()) {
                at = c;
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Applies the same test as Tap without touching anything, so the bot can use a visible button as a
// sign of the game's state.
bool AutoPlayer::Shown(platform::Scene& scene, const std::string& entry) const {
    Vec2 at;
    return Reachable(scene, entry, at);
}

// Press and release are fed in one call. True means that a reachable button was touched, not that
// the game did something with it. The "tapped " prefix is what PrintSummary sorts by.
bool AutoPlayer::Tap(platform::Scene& scene, platform::Input& input, const std::string& entry) {
    Vec2 at;
    if (!Reachable(scene, entry, at))
        return false;
    input.FeedTouchDown(kTapFinger, at);
    input.FeedTouchUp(kTapFinger);
    Note("tapped " + entry);
    return true;
}

void AutoPlayer::HoldButton(platform::Scene& scene, platform::Input& input, const std::string& entry) {
    // Repeated calls for the same entry keep the finger down rather than pressing again at every
    // look.
    if (heldEntry_ == entry)
        return;
    LetGo(input);
    Vec2 at;
    if (!Reachable(scene, entry, at))
        return;
    input.FeedTouchDown(kHoldFinger, at);
    // Remembered only once the finger is down. If the button was out of reach nothing counts as
    // held, and the next call tries again.
    heldEntry_ = entry;
    Note("held " + entry);
}

// An empty heldEntry_ means the holding finger is up, so this can be called at any time and a
// release is fed only after a press.
void AutoPlayer::LetGo(platform::Input& input) {
    if (heldEntry_.empty())
        return;
    input.FeedTouchUp(kHoldFinger);
    heldEntry_.clear();
}

// Centres the stick only; a held button needs LetGo as well.
void AutoPlayer::Stop(platform::Input& input) {
    input.FeedStick(Vec2(0.0f), false);
}

void AutoPlayer::Steer(platform::Input& input, const Seen& seen, Vec2 target, bool away) {
    Vec2 d = target - seen.at;
    if (away)
        d = -d;
    // Heading in the game's frame: +Z forward, +X right, yaw measured from +Z towards +X.
    float bearing = std::atan2(d.x, d.y) * 57.29578f;
    // The shorter way round: with a bearing of -170 and a yaw of 170, the raw -340 becomes a right
    // turn of 20 degrees.
    float turn = Angle(bearing - seen.yaw);
    // Turning is proportional up to 45 degrees and full beyond. A turn of 20 gives x 0.44 at full
    // speed; one of 100 gives x 1 with forward cut to 0.25, so the player comes round in a tighter
    // curve.
    float x = std::clamp(turn / 45.0f, -1.0f, 1.0f);
    float y = std::fabs(turn) < 60.0f ? 1.0f : 0.25f;
    input.FeedStick(Vec2(x, y), true);
}

void AutoPlayer::BeforeFrame(platform::Scene& scene, platform::Input& input) {
    // The very first call already takes a look, since the counter starts its cycle there. On the
    // frames between looks nothing is fed.
    if (frame_++ % decisionFrames_ != 0)
        return;
    nlohmann::json state = scene.Dump("state");
    Seen seen;
    seen.time = scene.time().time;
    // Three numbers are expected, x, height and z, of which only the first and last are kept.
    if (state.contains("position") && state["position"].is_array() && state["position"].size() == 3) {
        seen.valid = true;
        seen.at = Vec2(state["position"][0].get<float>(), state["position"][2].get<float>());
        seen.yaw = Number(state, "yaw", 0.0f);
    }
    seen.hunger = Number(state, "hungerAmount", 1.0f);
    seen.thirst = Number(state, "thirstAmount", 1.0f);
    seen.energy = Number(state, "energyAmount", 1.0f);
    float maxHealth = Number(state, "maxHealth", 1.0f);
    // Current health over the maximum, so 45 of 60 is 0.75. Missing current health reads as full,
    // and a maximum of 0 reads as no health instead of dividing by zero.
    seen.health = maxHealth > 0.0f ? Number(state, "curHealth", maxHealth) / maxHealth : 0.0f;
    seen.level = static_cast<int>(Number(state, "curLevel", 1.0f));
    seen.isRunning = state.value("isRunning", false);
    seen.dying = state.value("playerIsDying", false);
    if (state.contains("herdMembers") && state["herdMembers"].is_array())
        seen.herd = static_cast<int>(state["herdMembers"].size());
    if (state.contains("animals") && state["animals"].is_array())
        for (const auto& a : state["animals"]) {
            Seen::Animal animal;
            animal.name = a.value("name", "");
            if (a.contains("position") && a["position"].is_array() && a["position"].size() == 3)
                animal.at = Vec2(a["position"][0].get<float>(), a["position"][2].get<float>());
            animal.kind = a.value("kind", "");
            animal.behaviour = a.value("behaviour", "idle");
            animal.level = a.value("level", 1);
            animal.boss = a.value("boss", false);
            float mh = Number(a, "maxHealth", 1.0f);
            animal.health = mh > 0.0f ? Number(a, "health", mh) / mh : 0.0f;
            seen.animals.push_back(std::move(animal));
        }
    // The call is read only while the panel is visible, as the picture may still carry a sprite
    // name when the panel is hidden. An empty bondCall tells Decide there is no bond to answer.
    if (platform::Hud* hud = scene.GetSystem<platform::Hud>())
        if (platform::Widget* panel = hud->Find<platform::Widget>(config_.bond.panel);
            panel && panel->IsVisible())
            if (auto* picture = hud->Find<platform::Sprite>(config_.bond.picture))
                seen.bondCall = picture->spriteName;
    // A beaten animal the bot was fighting counts as its win.
    for (const Seen::Animal& a : seen.animals) {
        // An animal seen for the first time gets an empty previous state. Comparing it with the
        // new one counts a death once, although the animal may be listed as dead for many looks.
        // This must run before Decide, which clears foe_ when the foe is dead.
        std::string& before = animalStates_[a.name];
        if (a.behaviour == "dead" && before != "dead" && a.name == foe_)
            Note("beat an animal");
        before = a.behaviour;
    }
    if (seen.valid) {
        // Adds the straight line between two looks. The first position has nothing before it to
        // measure from, so it is only stored.
        if (havePosition_)
            travelled_ += glm::distance(seen.at, lastPosition_);
        lastPosition_ = seen.at;
        havePosition_ = true;
    }
    Decide(scene, input, seen);
}

// Works down a fixed order: screens covering the game, a page visit under way, offers, a bond, and
// then the choice of a goal. A stage that takes the look returns, so later stages can assume the
// earlier ones had nothing to do.
void AutoPlayer::Decide(platform::Scene& scene, platform::Input& input, const Seen& seen) {
    if (!seen.valid || seen.dying) {
        Stop(input);
        LetGo(input);
        return;
    }
    // Whatever covers the game first: instructions, the customization screen, a fact card, the keyboard,
    // and the menu itself (its tabs are reachable only while it is open).
    if (goal_ != Goal::Page) {
        // At most one cover is tapped away per look, the first reachable one in the settings'
        // order. A page visit skips this stage, because it would close the menu the visit needs.
        bool covered = false;
        for (const std::string& entry : config_.dismiss)
            if (Tap(scene, input, entry)) {
                covered = true;
                break;
            }
        // A reachable menu tab means the menu is open, and the toggle then closes it.
        if (!covered && Shown(scene, config_.menuTab))
            covered = Tap(scene, input, config_.menuToggle);
        if (covered) {
            Stop(input);
            LetGo(input);
            return;
        }
    }

    // A page visit: open the menu, the page, try a few of its buttons, close it again.
    if (goal_ == Goal::Page) {
        const AutoplayConfig::Page& page = config_.pages[pageIndex_];
        // Counts looks since the visit began. With kPageTicks at 4, step 0 opens the menu or page,
        // step 4 opens a page inside the menu, 5 to 11 try buttons, and 12 to 23 close things.
        int step = pageStep_++;
        if (step == 0) {
            // A page with a button of its own opens at once; the menu's pages need the menu first.
            pageOpenedAtOnce_ = Tap(scene, input, page.open);
            if (pageOpenedAtOnce_)
                Note("opened a page");
            else if (!Tap(scene, input, config_.menuToggle))
                pageStep_ = kPageTicks * 3; // nothing to open it with: give up
            return;
        }
        if (step < kPageTicks)
            return; // the menu opening
        if (step == kPageTicks) {
            if (!pageOpenedAtOnce_ && Tap(scene, input, page.open))
                Note("opened a page");
            return;
        }
        if (step > kPageTicks && step < kPageTicks * 3) {
            // Every other look is left idle to give the page time to react, so buttons are tried
            // at steps 6, 8 and 10.
            if (!page.tries.empty() && step % 2 == 0) {
                const std::string& pick =
                    page.tries[static_cast<size_t>(random_.Range(0, static_cast<int>(page.tries.size())))];
                if (Tap(scene, input, pick))
                    Note("changed something on a page");
            }
            return;
        }
        // Back to play: whatever closes what is open, once a tick until nothing covers the game.
        if (step < kPageTicks * 6) {
            // The page's own close button gets one attempt, at step 12; the general ways of
            // closing follow. Once none of them finds a button, or at step 24, the visit ends.
            if (step == kPageTicks * 3 && !page.close.empty() && Tap(scene, input, page.close))
                return;
            for (const std::string& entry : config_.dismiss)
                if (Tap(scene, input, entry))
                    return;
            if (Shown(scene, config_.menuTab) && Tap(scene, input, config_.menuToggle))
                return;
        }
        goal_ = Goal::Explore;
        // Scheduled from the end of the visit, so time spent on pages does not shorten the play
        // between them.
        nextPage_ = seen.time + random_.Range(config_.pageEveryMin, config_.pageEveryMax);
        return;
    }

    // An offer taken stays on screen until the game answers it; the bot takes each again only a while later
    // instead of standing at a quest giver tapping it for ever.
    for (const std::string& entry : config_.opportunities) {
        // An offer not met before starts at 0 and is due at once.
        double& due = opportunityDue_[entry];
        // A due time is set at most 30 s ahead, so a larger gap can only mean the clock went back:
        // due 500 at time 3 is reset to 0.
        if (due - seen.time > kOpportunitySeconds)
            due = 0.0; // a new scene's clock starts again
        if (seen.time >= due && Tap(scene, input, entry)) {
            due = seen.time + kOpportunitySeconds;
            Stop(input);
            return;
        }
    }

    // A wild horse worn down far enough offers a bond: stop biting and answer the call its panel shows.
    if (herdSize_ >= 0 && seen.herd > herdSize_)
        Note("won a horse over");
    // Updated when the herd shrinks too, so a later gain is measured from the smaller herd.
    herdSize_ = seen.herd;
    if (!seen.bondCall.empty()) {
        if (goal_ != Goal::Bond)
            Note("began a bond");
        goal_ = Goal::Bond;
        LetGo(input);
        // The foe being worn down is taken for the horse offering the bond. If it is missing from
        // the snapshot, the bot stands still and still answers the call.
        const Seen::Animal* horse = foe_.empty() ? nullptr : seen.Find(foe_);
        if (horse && glm::distance(horse->at, seen.at) > config_.attackRange * 2.0f)
            Steer(input, seen, horse->at, false);
        else
            Stop(input);
        // A picture with no answer in the settings is left alone, and the bot looks again next
        // time.
        if (auto it = config_.bond.answers.find(seen.bondCall);
            it != config_.bond.answers.end() && Tap(scene, input, it->second))
            Note("answered a bond call");
        return;
    }
    // The panel has gone, whether the bond was won or lost. The foe is forgotten so that the
    // choice below starts afresh.
    if (goal_ == Goal::Bond) {
        goal_ = Goal::Explore;
        foe_.clear();
    }

    // The nearest animal out, and whether the bot can beat it.
    const Seen::Animal* nearest = nullptr;
    // Starts at the largest float so that the first living animal is taken whatever its distance;
    // on a tie the earlier one stays.
    float nearestDistance = std::numeric_limits<float>::max();
    for (const Seen::Animal& a : seen.animals) {
        if (a.behaviour == "dead")
            continue;
        float d = glm::distance(a.at, seen.at);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = &a;
        }
    }
    // A wild horse in reach is the first choice while the herd has room: it may join.
    const Seen::Animal* wildHorse = nullptr;
    if (seen.herd < config_.herdSlots)
        for (const Seen::Animal& a : seen.animals)
            if (a.kind == config_.bond.kind && a.behaviour != "dead" &&
                glm::distance(a.at, seen.at) < config_.huntRange &&
                (!wildHorse || glm::distance(a.at, seen.at) < glm::distance(wildHorse->at, seen.at)))
                wildHorse = &a;
    // With the player at level 3 and a margin of 1, animals up to level 4 qualify. A boss never
    // does, whatever its level.
    auto beatable = [&](const Seen::Animal& a) {
        return !a.boss && a.level <= seen.level + config_.fightLevelMargin;
    };
    const Seen::Animal* foe = foe_.empty() ? nullptr : seen.Find(foe_);
    // Ending the goal along with the foe matters for a hunt, which would otherwise carry on
    // without a target.
    if (foe && (foe->behaviour == "dead" || glm::distance(foe->at, seen.at) > kFoeForgotten)) {
        foe = nullptr;
        foe_.clear();
        if (goal_ == Goal::Fight || goal_ == Goal::Flee || goal_ == Goal::Hunt)
            goal_ = Goal::Explore;
    }

    // What matters most now.
    Goal want = goal_;
    // Only the nearest living animal is judged: a fighting animal behind a nearer idle one does
    // not count as an attack.
    bool attacked = nearest && nearest->behaviour == "fighting" && nearestDistance < config_.huntRange;
    if (attacked && (seen.health < config_.fleeHealthBelow || !beatable(*nearest))) {
        if (goal_ != Goal::Flee)
            Note("fled");
        want = Goal::Flee;
        foe_ = nearest->name;
    } else if (attacked) {
        if (goal_ != Goal::Fight)
            Note("fought back");
        want = Goal::Fight;
        foe_ = nearest->name;
    } else if (goal_ == Goal::Flee || goal_ == Goal::Fight) {
        // The attacker has calmed down or moved off, but the flight or fight goes on while the foe
        // is alive, listed and within kFoeForgotten.
        want = foe ? goal_ : Goal::Explore;
    } else if (resting_ || seen.energy < config_.restBelow) {
        // The resting_ flag separates the start from the end of a rest: with restBelow 0.2 and
        // restUntil 0.8, a rest begun at 0.19 lasts until energy reaches 0.8.
        want = Goal::Rest;
    } else if (seen.thirst < config_.thirstBelow || goal_ == Goal::Drink) {
        // Once begun, drinking goes on past thirstBelow until the meter is above 0.95; without
        // this the bot would leave after a sip and soon turn back.
        want = seen.thirst > 0.95f ? Goal::Explore : Goal::Drink;
    } else if (seen.hunger < config_.hungerBelow || goal_ == Goal::Eat) {
        // The same rule for food, reached only when thirst does not claim the look.
        want = seen.hunger > 0.95f ? Goal::Explore : Goal::Eat;
    } else if (const Seen::Animal* prey = wildHorse ? wildHorse : nearest;
               prey && glm::distance(prey->at, seen.at) < config_.huntRange && beatable(*prey) &&
               seen.health > 0.7f && seen.energy > 0.4f) {
        // Noted only when the goal changes, so the tally counts hunts and not the looks spent on
        // them.
        if (goal_ != Goal::Hunt)
            Note(prey == wildHorse ? "went after a wild horse" : "went hunting");
        want = Goal::Hunt;
        foe_ = prey->name;
    } else if (!config_.pages.empty() && seen.time >= nextPage_) {
        want = Goal::Page;
        // The visit itself starts at the next look, with step 0. The stick and held button are
        // released first, so that neither stays active under the menu.
        pageStep_ = 0;
        pageIndex_ = static_cast<size_t>(random_.Range(0, static_cast<int>(config_.pages.size())));
        Stop(input);
        LetGo(input);
    } else if (goal_ != Goal::Hunt) {
        // A hunt is exempt: the health and energy limits above apply to starting one, so a hunt
        // begun at energy 0.45 continues at 0.35 until its foe is lost or a need takes over.
        want = Goal::Explore;
    }
    goal_ = want;
    // Eating is the one goal that holds a button, so any other goal must release it here.
    if (goal_ != Goal::Eat)
        LetGo(input);

    // Running costs energy: only on long walks with plenty of it, and never while resting.
    bool wantRun =
        (goal_ == Goal::Flee || goal_ == Goal::Explore || goal_ == Goal::Drink) && seen.energy > 0.5f;
    // The same button starts and stops running, so it is tapped only when the wish differs from
    // what the dump reports. If it can't be reached, the next look tries again.
    if (wantRun != seen.isRunning && Tap(scene, input, "Run"))
        Note(wantRun ? "started running" : "stopped running");

    switch (goal_) {
    case Goal::Page:
    case Goal::Bond:
        return;
    case Goal::Rest:
        Stop(input);
        if (!resting_)
            Note("rested");
        // An attack interrupts a rest without clearing this flag, so the bot goes back to resting
        // afterwards, even with energy above restBelow.
        resting_ = seen.energy < config_.restUntil;
        return;
    case Goal::Flee:
        if (foe)
            Steer(input, seen, foe->at, true);
        return;
    case Goal::Fight:
    case Goal::Hunt: {
        // A foe chosen during this look was named after the lookup above, so when that found
        // nothing the name is searched for again.
        const Seen::Animal* target = foe ? foe : seen.Find(foe_);
        if (!target) {
            goal_ = Goal::Explore;
            return;
        }
        float d = glm::distance(target->at, seen.at);
        if (d > config_.attackRange) {
            Steer(input, seen, target->at, false);
            return;
        }
        // Close in: face it and bite or kick, whichever the dice say; a button still cooling down does
        // nothing, as for a person.
        Steer(input, seen, target->at, false);
        // Keeps the turn Steer has just fed and replaces its forward part. With an attackRange of
        // 5, the bot creeps at 0.3 from 4 m and only turns from 2 m, so it does not run past its
        // target.
        input.FeedStick(Vec2(input.stickAxis().x, d > config_.attackRange * 0.6f ? 0.3f : 0.0f), true);
        if (Tap(scene, input, random_.Value() < 0.6f ? "Attack" : "Attack2"))
            Note("attacked");
        return;
    }
    case Goal::Drink:
        // The button being reachable is the sign that water is near enough; until then the bot
        // heads for the lake's center.
        if (Shown(scene, "Drink")) {
            Stop(input);
            if (Tap(scene, input, "Drink"))
                Note("drank");
        } else {
            Steer(input, seen, config_.lake.center, false);
        }
        return;
    case Goal::Eat:
        if (Shown(scene, "StartEating")) {
            Stop(input);
            // Checked before HoldButton records the entry, so one long hold counts as one meal.
            if (heldEntry_ != "StartEating")
                Note("ate");
            HoldButton(scene, input, "StartEating");
        } else {
            // The button is out of reach, so the finger comes up; the next patch of food then
            // begins with a new press.
            LetGo(input);
            // Grass grows all around; wander until something edible is in reach.
            Steer(input, seen, waypoint_, false);
        }
        return;
    case Goal::Explore:
        // The deadline gives up on places the bot can't get to. Only a real arrival is noted,
        // hence the second distance test.
        if (glm::distance(seen.at, waypoint_) < kWaypointReached || seen.time >= waypointDue_) {
            if (glm::distance(seen.at, waypoint_) < kWaypointReached)
                Note("reached a place");
            waypoint_ = NewWaypoint();
            waypointDue_ = seen.time + config_.waypointSeconds;
        }
        Steer(input, seen, waypoint_, false);
        // The chance applies to each look: with looks 0.25 s apart, 1 in 100 comes to about one
        // attempt every 25 s.
        if (random_.Value() < 0.01f && Tap(scene, input, "Jump"))
            Note("jumped");
        return;
    }
}

void AutoPlayer::PrintSummary(std::ostream& out) const {
    char line[96];
    std::snprintf(line, sizeof line, "Autoplay: travelled %.0f m.", travelled_);
    out << line << '\n';
    // Taps and holds share the tally with real deeds and are told apart by prefix. Taps are
    // gathered into one line below, and holds are not printed.
    for (const auto& [deed, n] : deeds_)
        if (deed.rfind("tapped ", 0) != 0 && deed.rfind("held ", 0) != 0)
            out << "  " << deed << ": " << n << '\n';
    std::string taps;
    // The seven characters cut off are "tapped ", which leaves the entry's name followed by its
    // count.
    for (const auto& [deed, n] : deeds_)
        if (deed.rfind("tapped ", 0) == 0)
            taps += (taps.empty() ? "" : ", ") + deed.substr(7) + " " + std::to_string(n);
    if (!taps.empty())
        out << "  buttons tapped: " << taps << '\n';
}

} // namespace app
