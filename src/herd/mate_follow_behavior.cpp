/*
 * Moves a herd member by splitting the work between a slow decision tick and the physics step.
 * UpdateReactions, repeated by StartFollowing, measures the distance to the goal and sets
 * enemyMovementState; FixedUpdate reads that state and moves or halts the body. Following and
 * surrounding share playerTransform as their goal, so SurroundEnemy has to come after OnEnable,
 * which points it back at the player and clears isSurrounding. Clearing lockedOn turns the tick
 * into a check for having reached home.
 */
#include "herd/mate_follow_behavior.h"

#include "core/sim_manager.h"
#include "herd/mate_behavior_controller.h"
#include "herd/mate_idle_behavior.h"
#include "platform/animation/animation.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"
#include "world/smooth_look_at.h"

namespace {

constexpr float kFollowFade = 0.2f;
constexpr float kSitFade = 0.5f;

// The home the herd goes to: the current one, else the first.
platform::GameObject* CurrentDenCenter() {
    SimManager* sm = SimManager::instance;
    platform::Transform* centre = sm ? sm->GetDenCenter() : nullptr;
    return centre ? &centre->gameObject() : nullptr;
}

// The point on the played horse a member runs to.
platform::GameObject* PlayerMarker(platform::Scene& scene) {
    SimManager* sm = SimManager::instance;
    if (sm && sm->curPlayer) {
        PlayerController& player = *sm->curPlayer;
        if (player.rayPosition)
            return player.rayPosition.Get();
        return &player.gameObject();
    }
    return scene.FindWithTag("Player");
}

} // namespace

// With f = 9, d above 540 is toofar and above 270 is far. Between 9 and 270 only a surrounding
// member gets close; a follower already counts as tooclose there, at 100 units for instance. The
// comparisons are strict, so exactly 270 falls in the nearer band.
MateFollowBehavior::Distance MateFollowBehavior::BandFor(float d, float f, bool surrounding) {
    if (d > kTooFarBands * f)
        return Distance::toofar;
    if (d > kFarBands * f)
        return Distance::far;
    if (d > f && surrounding)
        return Distance::close;
    return Distance::tooclose;
}

void MateFollowBehavior::Awake() {
    if (!myAnimation)
        myAnimation = gameObject().GetComponentInChildren<platform::Animation>(true);
    body_ = gameObject().GetComponent<platform::Rigidbody>();
    lookAt_ = gameObject().GetComponent<SmoothLookAt>();
    controller_ = gameObject().GetComponent<MateBehaviorController>();
    idle_ = gameObject().GetComponent<MateIdleBehavior>();
}

void MateFollowBehavior::OnEnable() {
    isSurrounding = false;
    playerTransform = PlayerMarker(scene());
    // FixedUpdate skips the forward run on a kinematic body, so the flag has to be cleared before
    // following starts.
    if (platform::Rigidbody* b = body_.Get())
        b->SetIsKinematic(false);
    denCenter = CurrentDenCenter();
    StartFollowing();
}

void MateFollowBehavior::OnDisable() {
    if (SmoothLookAt* l = lookAt_.Get()) {
        l->target = playerTransform;
        l->SetEnabled(false);
    }
    CancelInvoke();
}

void MateFollowBehavior::LookAtTarget(platform::GameObject* target) {
    if (SmoothLookAt* l = lookAt_.Get()) {
        l->target = target;
        l->SetEnabled(true);
    }
}

void MateFollowBehavior::CrossFade(const std::string& clip, float fade) {
    if (platform::Animation* a = myAnimation.Get())
        a->CrossFade(clip, fade);
}

void MateFollowBehavior::StartFollowing() {
    // Dropping the earlier repeat first keeps a second call from leaving two ticks running.
    CancelInvoke();
    lockedOn = true;
    LookAtTarget(playerTransform.Get());
    WM_INVOKE_REPEATING(UpdateReactions, kReactionPeriod, kReactionPeriod);
}

// The tick keeps running; with lockedOn false it stops measuring the player and tests only the
// distance to denCenter.
void MateFollowBehavior::ReturnHome() {
    lockedOn = false;
    if (SmoothLookAt* l = lookAt_.Get())
        l->target = denCenter;
    enemyMovementState = Directions::forward;
}

void MateFollowBehavior::SurroundEnemy(const std::vector<platform::ObjectRef>& surroundPoints,
                                       platform::GameObject* newTarget) {
    surroundTarget = newTarget;
    isSurrounding = true;
    curWaypointIndex = 0;
    allSurroundPoints = surroundPoints;
    // An empty list leaves the goal null, and UpdateReactions then returns before changing the
    // movement state.
    curSurroundWaypoint = surroundPoints.empty() ? platform::ObjectRef() : surroundPoints.front();
    playerTransform = curSurroundWaypoint;
    lockedOn = true;
    LookAtTarget(curSurroundWaypoint.Get());
}

void MateFollowBehavior::Sit() {
    CrossFade(sitAnimationName, kSitFade);
}

void MateFollowBehavior::ReturnToIdle() {
    lockedOn = false;
    CancelInvoke();
    if (SmoothLookAt* l = lookAt_.Get())
        l->SetEnabled(false);
    // This behaviour goes off before wandering comes on, so the two are not on together.
    SetEnabled(false);
    if (MateIdleBehavior* idle = idle_.Get())
        idle->SetEnabled(true);
}

void MateFollowBehavior::UpdateReactions() {
    platform::Transform& t = transform();
    if (!lockedOn) {
        platform::GameObject* home = denCenter.Get();
        if (home && platform::math::Distance(home->transform().position(), t.position()) < kHomeSitDistance)
            if (MateBehaviorController* c = controller_.Get())
                c->Sit();
        return;
    }
    platform::GameObject* target = playerTransform.Get();
    if (!target)
        return;
    float d = platform::math::Distance(target->transform().position(), t.position());
    playerDistance = BandFor(d, followDistance, isSurrounding);
    switch (playerDistance) {
    case Distance::far:
        enemyMovementState = Directions::forward;
        LookAtTarget(target);
        return;
    case Distance::toofar:
        enemyMovementState = Directions::forward;
        // This comes on top of the run: at speed 15 a 0.3 s tick covers 4.5 units, and the jump
        // makes it 5. It does not depend on the kinematic flag.
        t.Translate(platform::Vec3(0.0f, 0.0f, kCatchUpJump));
        return;
    case Distance::close:
    case Distance::tooclose:
        break;
    }
    if (!isSurrounding) {
        CrossFade(idleAnimationName, kFollowFade);
        enemyMovementState = Directions::still;
        ReturnToIdle();
        return;
    }
    // Each tick in a near band moves the goal one point on, so a ring of four takes three such
    // ticks to get from index 0 to 3, where it stays. An empty list gives -1 and never advances.
    int last = static_cast<int>(allSurroundPoints.size()) - 1;
    if (curWaypointIndex < last) {
        ++curWaypointIndex;
        curSurroundWaypoint = allSurroundPoints[static_cast<size_t>(curWaypointIndex)];
        playerTransform = curSurroundWaypoint;
        LookAtTarget(curSurroundWaypoint.Get());
        return;
    }
    // At the last point the member stands and faces the animal once within followDistance; farther
    // out, in the close band, it prowls and FixedUpdate draws it to the point.
    if (playerDistance == Distance::tooclose) {
        enemyMovementState = Directions::still;
        if (SmoothLookAt* l = lookAt_.Get())
            l->target = surroundTarget;
        CrossFade(idleAnimationName, kFollowFade);
    } else {
        CrossFade(prowlAnimationName, kFollowFade);
        enemyMovementState = Directions::follow;
    }
}

void MateFollowBehavior::FixedUpdate() {
    platform::Rigidbody* b = body_.Get();
    bool kinematic = b && b->isKinematic();
    float step = scene().time().fixedDeltaTime;
    platform::Transform& t = transform();
    switch (enemyMovementState) {
    case Directions::forward:
        CrossFade(inWater ? swimAnimationName : runForwardAnimationName, kFollowFade);
        if (!kinematic)
            t.Translate(platform::Vec3(0.0f, 0.0f, movementSpeed * step));
        break;
    case Directions::follow:
        if (platform::GameObject* point = curSurroundWaypoint.Get())
            t.SetPosition(platform::math::Lerp(t.position(), point->transform().position(), kSurroundBlend));
        break;
    case Directions::still:
        // Clears what is left of the motion on all three axes, vertical included, and writes only
        // when there is some.
        if (b && !kinematic && b->velocity() != platform::Vec3(0.0f))
            b->SetVelocity(platform::Vec3(0.0f));
        break;
    case Directions::backward:
        break;
    }
}

void MateFollowBehavior::Update() {
    platform::Animation* a = myAnimation.Get();
    if (a && !a->isPlaying())
        CrossFade(idleAnimationName, kFollowFade);
}
