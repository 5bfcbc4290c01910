/*
 * Drives an animal through a fight, from approach and attack to status effects, defeat and return
 * to the pool. While it is enabled, a repeating UpdateReactions sorts the target's distance into a
 * band, and ReactToPlayer picks an attack or a movement state that FixedUpdate carries out.
 * Attacks and most moves need canDoAction, which comes back through a delayed AllowAction or when
 * Update finds no clip playing. Bites and poison lower curHealth and lead to the same Killed. The
 * flags dead, stunned and lockedOn hold back the reaction loop, and OnDisable undoes effects still
 * running when combat ends.
 */
#include "wildlife/enemy_aggressive_script.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/hud/floating_text.h"
#include "platform/hud/follow_widget.h"
#include "platform/hud/widget.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween_system.h"
#include "player/player_controller.h"
#include "wildlife/enemy_behavior_controller.h"
#include "wildlife/enemy_evasive_behavior.h"
#include "wildlife/enemy_idle_behavior.h"
#include "wildlife/hud_follow_elements.h"
#include "wildlife/proximity_enemy_spawner.h"
#include "world/smooth_look_at.h"

using platform::GameObject;
using platform::Vec3;

namespace {

constexpr float kBossFirstReaction = 2.0f;
constexpr float kBossEntranceSeconds = 2.5f;
// Both reaches are added to attackDistance: with an attackDistance of 3, an ordinary animal gives
// up beyond 13 and a boss beyond 18.
constexpr float kGiveUpReach = 10.0f;
constexpr float kBossGiveUpReach = 15.0f;
constexpr float kFarGiveUpSeconds = 10.0f;
constexpr float kBaseGiveUpSeconds = 4.0f;
constexpr float kHitCheckDelay = 0.5f;
constexpr float kHitAnimationChance = 0.2f;
constexpr float kWeakFraction = 0.1f;
constexpr float kSlowSeconds = 3.0f;
constexpr float kStunSeconds = 1.0f;
constexpr float kPoisonPeriod = 0.4f;
constexpr float kPoisonSeconds = 4.0f;
constexpr float kAirborneSeconds = 3.0f;
constexpr float kBeatenRunSeconds = 10.0f;
constexpr float kDisappearDistance = 20.0f;
constexpr float kDisappearRetrySeconds = 30.0f;
constexpr float kSinkSeconds = 2.0f;
constexpr float kSinkDepth = 2.0f;
// Slightly longer than kSinkSeconds, so the sinking tween has finished before the animal goes back
// to the pool.
constexpr float kReturnToPoolDelay = 2.1f;
constexpr float kLoseTargetDelay = 0.2f;
constexpr float kTextSeconds = 0.5f;
constexpr float kBackwardSpeed = -1.2f;

// A herd member's slot is where the roster holds it; that is the member controller's order index.
int HerdSlotOf(const GameObject& member) {
    // Returns -1 when there is no manager or the object belongs to no slot. A child of a herd
    // member counts as that member.
    SimManager* sm = SimManager::instance;
    if (!sm)
        return -1;
    for (int k = 0; k < SimManager::kHerdSlots; ++k) {
        GameObject* m = sm->mateAnimals[static_cast<size_t>(k)].Get();
        if (m && (m == &member || member.transform().IsChildOf(m->transform())))
            return k;
    }
    return -1;
}

// The list must not be empty, so callers check first. The upper bound passed to Range is the size,
// which relies on Range leaving that bound out.
template <class T> const T& Pick(platform::Random& rnd, const std::vector<T>& from) {
    return from[static_cast<size_t>(rnd.Range(0, static_cast<int>(from.size())))];
}

} // namespace

// ---------------------------------------------------------------- formulas

int EnemyAggressiveScript::ScaledHealth(int level, int baseHealth) {
    // Level 1 keeps the base and each further level adds a sixth, rounded up: base 100 at level 7
    // gives (6 / 6 + 1) * 100 = 200, and base 10 at level 2 gives 12.
    return static_cast<int>(
        std::ceil((static_cast<float>(level - 1) / 6.0f + 1.0f) * static_cast<float>(baseHealth)));
}

// Each level above 1 adds a quarter of the base, rounded up: base 10 gives 13 at level 2 and 20 at
// level 5.
int EnemyAggressiveScript::ScaledDamage(int level, int baseDamage) {
    return static_cast<int>(
        std::ceil((static_cast<float>(level - 1) * 0.25f + 1.0f) * static_cast<float>(baseDamage)));
}

// Each level above 1 adds a hundredth of the base, rounded up: base 20 at level 51 gives 1.5 * 20
// = 30.
int EnemyAggressiveScript::ScaledExperience(int level, int baseExperience) {
    return static_cast<int>(
        std::ceil((static_cast<float>(level - 1) / 100.0f + 1.0f) * static_cast<float>(baseExperience)));
}

// d is the distance and a the attack distance. With a = 3, above 8 is far, above 4 medium, above 3
// close, and 3 or less too close; exactly 8 is still medium.
EnemyAggressiveScript::Distance EnemyAggressiveScript::BandFor(float d, float a) {
    if (d > a + 5.0f)
        return Distance::far;
    if (d > a + 1.0f)
        return Distance::medium;
    if (d > a)
        return Distance::close;
    return Distance::tooclose;
}

// One hundredth of the hit, cut to a whole number: 250 gives 2, while 99 gives 0 and is raised to
// 1 so that poison still hurts.
int EnemyAggressiveScript::PoisonTick(int playersAttackDamage) {
    int tick = static_cast<int>(static_cast<float>(playersAttackDamage) / 100.0f);
    return std::clamp(tick, 1, 200);
}

// ---------------------------------------------------------------- lifecycle

void EnemyAggressiveScript::Awake() {
    controller_ = gameObject().GetComponent<EnemyBehaviorController>();
    animation_ = gameObject().GetComponentInChildren<platform::Animation>(true);
    body_ = gameObject().GetComponent<platform::Rigidbody>();
    audio_ = gameObject().GetComponent<platform::AudioSource>();
    // Unscaled health and experience are kept aside, so scaling a reused animal starts from the
    // same base instead of compounding earlier levels.
    initHealth = maxHealth;
    curHealth = maxHealth;
    initAttack = attackDamage;
    initExperience = myExperience;
    curAttackDamage = attackDamage;
    SetClipSpeed(walkBackwardAnimationName, kBackwardSpeed);
    if (isBoss) {
        SetClipSpeed(deathAnimationName, 0.5f);
        for (const std::string& clip : attackAnimationNames)
            SetClipSpeed(clip, attackAnimationSpeed);
    }
    EnemyBehaviorController* c = controller_.Get();
    isEvasiveAnimal = c && c->myBehavior == EnemyBehaviorController::BehaveType::Evasive;
}

void EnemyAggressiveScript::OnEnable() {
    firstApproach = true;
    canDoAction = true;
    lockedOn = false;
    stunned = false;
    curFightState = FightState::moving;
    targetIsPlayer = true;
    curHealth = maxHealth;
    // Forgetting the band lets a fight that begins in the far band start the give-up clock, even
    // if the last fight ended there too.
    bandKnown_ = false;
    if (audio_)
        audio_->Stop();
    if (auto* e = gameObject().GetComponent<EnemyEvasiveBehavior>())
        e->SetEnabled(false);
    if (auto* i = gameObject().GetComponent<EnemyIdleBehavior>())
        i->SetEnabled(false);
    if (!isBoss) {
        WM_INVOKE_REPEATING(UpdateReactions, kReactionPeriod, kReactionPeriod);
        return;
    }
    if (SimManager* sm = SimManager::instance)
        sm->StartBattleMusic();
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(startAnimationName, 0.3f);
    if (audio_ && !startSoundClip.empty())
        audio_->PlayOneShot(startSoundClip);
    // The boss's reactions start after 2 seconds but its actions are held for 2.5, so it may walk
    // before it can strike. If the start clip ends sooner, Update releases it earlier.
    canDoAction = false;
    WM_INVOKE(AllowAction, kBossEntranceSeconds);
    if (ProximityEnemySpawner* s = mySpawner.Get())
        s->ActivateAllBosses();
    WM_INVOKE_REPEATING(UpdateReactions, kBossFirstReaction, kReactionPeriod);
}

// Effects are ended here by hand because ReturnToIdle cancels the pending calls that would have
// ended them. Otherwise slowed clips or a poisoned flag would carry over into the animal's next
// fight.
void EnemyAggressiveScript::OnDisable() {
    WM_CANCEL_INVOKE(UpdateReactions);
    WM_CANCEL_INVOKE(AttackHitCheck);
    LoseHealthPanel();
    if (isSlowed)
        EndSlowEffect();
    WM_CANCEL_INVOKE(EndSlowEffect);
    if (isPoisoned)
        EndPoison();
    // A stun that the end of combat cancelled must not leave the idle clip frozen.
    if (stunned && !dead) {
        WM_CANCEL_INVOKE(UnstunEnemy);
        UnstunEnemy();
    }
    if (gameObject().isDestroyed() || !isBoss)
        return;
    // With a spawner, the music lasts until all of its bosses are dead; a boss without one ends it
    // by its own death.
    ProximityEnemySpawner* s = mySpawner.Get();
    if (SimManager* sm = SimManager::instance; sm && (s ? s->CheckIfAllBosssesDead() : dead))
        sm->EndBattleMusic();
}

// Catches the moment when the last clip has run out: the animal may act again and fades to idle.
// Dead and stunned animals are left out, as their state is ended elsewhere.
void EnemyAggressiveScript::Update() {
    platform::Animation* a = animation_.Get();
    if (!a || a->isPlaying() || dead || stunned)
        return;
    canDoAction = true;
    a->CrossFade(idleAnimationName, 1.0f);
}

void EnemyAggressiveScript::FixedUpdate() {
    if (stunned)
        return;
    float step = scene().time().fixedDeltaTime;
    platform::Animation* a = animation_.Get();
    switch (enemyMovementState) {
    case Directions::forward:
        if (a)
            a->CrossFade(walkForwardAnimationName, 0.2f);
        // A launched animal is moved by physics, so walking is held back. A beaten one runs off at
        // double speed.
        if (!isLaunchedInAir)
            transform().Translate(Vec3(0.0f, 0.0f, movementSpeed * step * (dead ? 2.0f : 1.0f)));
        break;
    case Directions::backward:
        if (a)
            a->CrossFade(walkBackwardAnimationName, 0.2f);
        transform().Translate(Vec3(0.0f, 0.0f, -0.5f * movementSpeed * step));
        break;
    case Directions::still:
        // Stops sideways sliding but keeps v.y, so the animal can still fall. Kinematic bodies are
        // left alone.
        if (platform::Rigidbody* b = body_.Get(); b && !b->isKinematic()) {
            Vec3 v = b->velocity();
            if (v.x != 0.0f || v.z != 0.0f)
                b->SetVelocity(Vec3(0.0f, v.y, 0.0f));
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- helpers

EnemyBehaviorController* EnemyAggressiveScript::Controller() const {
    return controller_.Get();
}

SmoothLookAt* EnemyAggressiveScript::LookAt() const {
    EnemyBehaviorController* c = controller_.Get();
    return c ? c->lookAt() : gameObject().GetComponent<SmoothLookAt>();
}

// Without a player the distance is infinite, so Dissappear treats the animal as far enough away to
// be removed.
float EnemyAggressiveScript::DistanceToPlayer() {
    EnemyBehaviorController* c = controller_.Get();
    GameObject* p = c ? c->Player() : scene().FindWithTag("Player");
    if (!p)
        return INFINITY;
    return platform::math::Distance(p->transform().position(), transform().position());
}

void EnemyAggressiveScript::SetClipSpeed(const std::string& clip, float speed) {
    if (platform::Animation* a = animation_.Get())
        if (platform::AnimationState* s = a->GetState(clip))
            s->speed = speed;
}

// Kinematic limbs are not pushed by physics, which leaves the pose to the animation; passing false
// lets the body go limp.
void EnemyAggressiveScript::SetLimbsKinematic(bool kinematic) {
    for (auto& limb : ragdollRigidbodies)
        if (platform::Rigidbody* b = limb.Get())
            b->SetIsKinematic(kinematic);
}

void EnemyAggressiveScript::ShowDamage(const std::string& text, const platform::Color& color) {
    HUDFollowElements* panel = myElements.Get();
    if (!panel)
        return;
    if (platform::FloatingText* t = panel->damageLabel.Get())
        t->Add(text, color, kTextSeconds);
}

void EnemyAggressiveScript::UpdateHealthSlider() {
    HUDFollowElements* panel = myElements.Get();
    if (!panel)
        return;
    if (platform::Slider* s = panel->healthSlider.Get())
        s->SetValue(GetCurHealthPercentage());
}

float EnemyAggressiveScript::GetCurHealthPercentage() const {
    return maxHealth != 0 ? static_cast<float>(curHealth) / static_cast<float>(maxHealth) : 0.0f;
}

// ---------------------------------------------------------------- level and target

void EnemyAggressiveScript::UpdateStatsForLevel(int playerLevel) {
    platform::Random& rnd = scene().random();
    pLevel = playerLevel;
    // The result is held within 1 to 200: at player level 2, a draw of -4 would give -2 and
    // becomes 1.
    myLevel = std::clamp(playerLevel + rnd.Range(-4, 3), 1, 200);
    maxHealth = ScaledHealth(myLevel, initHealth);
    // An animal already fighting keeps its current health and portions; one outside combat starts
    // full.
    if (!enabled()) {
        curHealth = maxHealth;
        eatenLevel = maxEatLevel;
    }
    curAttackDamage = ScaledDamage(myLevel, attackDamage);
    myExperience = ScaledExperience(myLevel, initExperience);
    if (EnemyBehaviorController* c = controller_.Get(); c && c->ageIndex == 1)
        myLevel = rnd.Range(5, 15);
    dead = false;
    SetLimbsKinematic(true);
}

// A null target counts as the player but leaves targetTransform empty, which makes UpdateReactions
// return early. For a target not tagged as the player, the herd slot is looked up, since MateHit
// needs it.
void EnemyAggressiveScript::SetNewTarget(platform::Transform* newTarget) {
    targetTransform = newTarget ? &newTarget->gameObject() : nullptr;
    if (newTarget && !newTarget->gameObject().CompareTag("Player")) {
        targetIsPlayer = false;
        mateTargetIndex = HerdSlotOf(newTarget->gameObject());
    } else {
        targetIsPlayer = true;
    }
    if (SmoothLookAt* l = LookAt()) {
        l->target = targetTransform;
        l->SetEnabled(true);
    }
}

void EnemyAggressiveScript::SetSpawner(ProximityEnemySpawner* spawner) {
    mySpawner = spawner;
}

// ---------------------------------------------------------------- the reaction loop

void EnemyAggressiveScript::UpdateReactions() {
    GameObject* target = targetTransform.Get();
    if (dead || lockedOn || stunned || !target)
        return;
    float d = platform::math::Distance(target->transform().position(), transform().position());
    float a = attackDistance;
    // Beyond this reach the fight ends at once, and the pending give-up call is dropped so it
    // cannot fire a second time.
    if (d > a + (isBoss ? kBossGiveUpReach : kGiveUpReach)) {
        WM_CANCEL_INVOKE(ReturnToIdle);
        ReturnToIdle();
        return;
    }
    Distance band = BandFor(d, a);
    if (band == Distance::far) {
        // Entering the far band starts the give-up clock; the band an engagement starts in counts as entered.
        if (playerDistance != Distance::far || !bandKnown_) {
            WM_CANCEL_INVOKE(ReturnToIdle);
            WM_INVOKE(ReturnToIdle, kFarGiveUpSeconds);
        }
    } else {
        // Coming nearer stops the clock. An animal has to stay in the far band for the full 10
        // seconds to give up that way.
        WM_CANCEL_INVOKE(ReturnToIdle);
    }
    playerDistance = band;
    bandKnown_ = true;
    ReactToPlayer();
}

void EnemyAggressiveScript::ReactToPlayer() {
    platform::Random& rnd = scene().random();
    // The canDoAction test has to surround both steps: Attack would refuse by itself, but the
    // state would still change to punching.
    auto punch = [this] {
        if (canDoAction) {
            Attack();
            curFightState = FightState::punching;
        }
    };
    switch (playerDistance) {
    case Distance::tooclose:
        punch();
        break;
    case Distance::close:
        // The first time the target comes this close, the animal tries to strike without rolling
        // for it.
        if (firstApproach) {
            Attack();
            firstApproach = false;
            curFightState = FightState::punching;
            break;
        }
        enemyMovementState = Directions::still;
        // One roll decides: up to 0.8 attacks, up to 0.9 takes a one-second step, the rest idles.
        // A second roll sends about a tenth of the steps backward, so about 1 roll in 100.
        if (float r = rnd.Value(); r <= 0.8f) {
            punch();
        } else if (r <= 0.9f) {
            if (canDoAction) {
                curFightState = FightState::moving;
                canDoAction = false;
                enemyMovementState = rnd.Value() > 0.9f ? Directions::backward : Directions::forward;
                WM_INVOKE(AllowAction, 1.0f);
            }
        } else if (canDoAction) {
            // PlayIdle has to come before SetStill, because it does nothing once the state is
            // already still.
            PlayIdle();
            SetStill();
        }
        break;
    case Distance::medium:
        if (firstApproach) {
            enemyMovementState = Directions::forward;
            curFightState = FightState::moving;
            break;
        }
        // Nine rolls in ten walk forward for a second at a time; the tenth stops the animal even
        // if an action is under way.
        if (rnd.Value() <= 0.9f) {
            if (canDoAction) {
                curFightState = FightState::moving;
                enemyMovementState = Directions::forward;
                canDoAction = false;
                WM_INVOKE(AllowAction, 1.0f);
            }
        } else {
            PlayIdle();
            SetStill();
            enemyMovementState = Directions::still;
        }
        break;
    case Distance::far:
        enemyMovementState = Directions::forward;
        curFightState = FightState::moving;
        break;
    }
}

// The body is made non-kinematic because FixedUpdate clears sideways speed just for such bodies.
void EnemyAggressiveScript::SetStill() {
    if (platform::Rigidbody* b = body_.Get())
        b->SetIsKinematic(false);
    curFightState = FightState::still;
}

void EnemyAggressiveScript::PlayIdle() {
    if (curFightState == FightState::still || dead)
        return;
    if (platform::Animation* a = animation_.Get())
        a->CrossFade(idleAnimationName, 0.2f);
}

// This may fire after Killed, which does not cancel it, so a dead animal must be refused here.
void EnemyAggressiveScript::AllowAction() {
    if (!dead)
        canDoAction = true;
}

void EnemyAggressiveScript::Attack() {
    if (!canDoAction)
        return;
    platform::Random& rnd = scene().random();
    if (platform::Animation* a = animation_.Get()) {
        a->Stop();
        if (!attackAnimationNames.empty())
            a->CrossFade(Pick(rnd, attackAnimationNames), 0.2f);
    }
    if (audio_ && !attackSounds.empty())
        audio_->PlayOneShot(Pick(rnd, attackSounds));
    // Damage is decided half a second after the attack starts, which gives the target time to get
    // away.
    WM_INVOKE(AttackHitCheck, kHitCheckDelay);
    canDoAction = false;
    // The pause is 0.8 to 1.5 seconds; a slowed animal has a modifier of 0.5, which stretches it
    // to 1.6 to 3 seconds.
    WM_INVOKE(AllowAction, rnd.Range(0.8f, 1.5f) / attackSpeedModifier);
    enemyMovementState = Directions::still;
}

void EnemyAggressiveScript::AttackHitCheck() {
    GameObject* target = targetTransform.Get();
    if (!target)
        return;
    if (targetIsPlayer && !player_)
        player_ = target->GetComponent<PlayerController>();
    // Uses the band from the last reaction, not a fresh measurement. A target in the far band
    // escapes the hit, while one at medium range is still hurt.
    if (playerDistance == Distance::far)
        return;
    SimManager* sm = SimManager::instance;
    if (targetIsPlayer) {
        if (PlayerController* pc = player_.Get())
            pc->HurtPlayer(curAttackDamage, true);
        return;
    }
    // When MateHit answers true, the animal turns to the nearest pack member, and a hit still
    // pending is dropped so it does not land on the new target.
    if (sm && sm->MateHit(&gameObject(), curAttackDamage, mateTargetIndex)) {
        SetNewTarget(sm->GetClosestPackMember(transform().position()));
        WM_CANCEL_INVOKE(AttackHitCheck);
    }
}

// ---------------------------------------------------------------- hits and effects

bool EnemyAggressiveScript::Bitten(int dmgTaken, bool isCrit, bool isInstaKill, bool getSlowed,
                                   bool getPoisoned) {
    // False means the animal was already dead and the bite had no effect; a killing bite still
    // returns true.
    if (dead)
        return false;
    WM_CANCEL_INVOKE(ReturnToIdle);
    auto weak = [this] {
        return static_cast<float>(curHealth) < static_cast<float>(maxHealth) * kWeakFraction;
    };
    // This comes before health is taken off, because enabling the component refills curHealth and
    // would undo the bite. An evasive animal below a tenth of its health is not turned to fight:
    // with 200 at most, 19 counts as weak and 20 does not.
    if (!enabled() && !(isEvasiveAnimal && weak()))
        if (EnemyBehaviorController* c = controller_.Get())
            c->ActivateAgressiveBehavior(true);
    if (!myElements)
        GetHealthPanel();
    int damage = dmgTaken;
    // Damage becomes the whole remaining health, so the number shown is what was really lost.
    if (isInstaKill || oneHitWonder) {
        damage = curHealth;
        isCrit = true;
    }
    curHealth -= damage;
    if (curHealth <= 0) {
        Killed();
    } else {
        bool hitAnimation = scene().random().Value() < kHitAnimationChance;
        if (hitAnimation && !(isEvasiveAnimal && weak()))
            PlayHitAnimation();
        if (getSlowed)
            SlowEnemy();
        if (getPoisoned)
            PoisonEnemy(damage);
    }
    // Runs after Killed as well, so the last blow shows its number; the panel is given up a little
    // later, in LoseTarget.
    ShowDamage(std::to_string(damage), isCrit ? platform::Color::Yellow() : platform::Color::White());
    UpdateHealthSlider();
    return true;
}

void EnemyAggressiveScript::PlayHitAnimation() {
    platform::Animation* a = animation_.Get();
    if (!a || hitAnimationNames.empty())
        return;
    a->Stop();
    a->Play(Pick(scene().random(), hitAnimationNames));
}

void EnemyAggressiveScript::SlowEnemy() {
    attackSpeedModifier = 0.5f;
    isSlowed = true;
    SetClipSpeed(walkForwardAnimationName, 0.5f);
    SetClipSpeed(idleAnimationName, 0.5f);
    for (const std::string& clip : hitAnimationNames)
        SetClipSpeed(clip, 0.5f);
    for (const std::string& clip : attackAnimationNames)
        SetClipSpeed(clip, 0.5f);
    SetClipSpeed(walkBackwardAnimationName, -0.6f);
    // Dropping the earlier call makes a second slow last its full three seconds instead of ending
    // with the first.
    WM_CANCEL_INVOKE(EndSlowEffect);
    WM_INVOKE(EndSlowEffect, kSlowSeconds);
}

// Writes fixed speeds rather than remembered ones, so running it again gives the same result.
void EnemyAggressiveScript::EndSlowEffect() {
    SetClipSpeed(walkForwardAnimationName, 1.0f);
    SetClipSpeed(idleAnimationName, 1.0f);
    for (const std::string& clip : hitAnimationNames)
        SetClipSpeed(clip, 1.0f);
    for (const std::string& clip : attackAnimationNames)
        SetClipSpeed(clip, attackAnimationSpeed);
    SetClipSpeed(walkBackwardAnimationName, kBackwardSpeed);
    attackSpeedModifier = 1.0f;
    isSlowed = false;
}

void EnemyAggressiveScript::StunEnemy() {
    if (dead || isBoss)
        return;
    stunned = true;
    canDoAction = false;
    SetStill();
    if (platform::Rigidbody* b = body_.Get())
        b->SetVelocity(Vec3(0.0f));
    if (platform::ParticleSystem* p = stunParticles.Get())
        p->Play();
    // At a hundredth of its speed the idle clip looks frozen. UnstunEnemy must set it back to 1.
    SetClipSpeed(idleAnimationName, 0.01f);
    if (platform::Animation* a = animation_.Get())
        a->Play(idleAnimationName);
    WM_CANCEL_INVOKE(UnstunEnemy);
    WM_INVOKE(UnstunEnemy, kStunSeconds);
}

void EnemyAggressiveScript::UnstunEnemy() {
    if (dead)
        return;
    stunned = false;
    canDoAction = true;
    SetClipSpeed(idleAnimationName, 1.0f);
}

// A hit of 500 gives 5 damage every 0.4 seconds, until EndPoison stops it after 4 seconds.
void EnemyAggressiveScript::PoisonEnemy(int playersAttackDamage) {
    isPoisoned = true;
    bleedDamage = PoisonTick(playersAttackDamage);
    WM_INVOKE_REPEATING(DamagedByPoison, kPoisonPeriod, kPoisonPeriod);
    WM_INVOKE(EndPoison, kPoisonSeconds);
}

void EnemyAggressiveScript::DamagedByPoison() {
    // Killed leaves the repeating tick running, so this check keeps a later tick from killing the
    // animal twice.
    if (dead || !isPoisoned)
        return;
    curHealth -= bleedDamage;
    if (!myElements)
        GetHealthPanel();
    ShowDamage("-" + std::to_string(bleedDamage), platform::Color::Red());
    UpdateHealthSlider();
    if (curHealth <= 0)
        Killed();
}

void EnemyAggressiveScript::EndPoison() {
    WM_CANCEL_INVOKE(DamagedByPoison);
    isPoisoned = false;
}

void EnemyAggressiveScript::LaunchIntoTheAir() {
    // Jumps straight to the last pose of the death clip. Played in reverse, a clip ends at time 0;
    // otherwise it ends at its length.
    if (platform::Animation* a = animation_.Get(); a && a->Play(deathAnimationName))
        if (platform::AnimationState* s = a->GetState(deathAnimationName))
            s->time = s->speed < 0.0f ? 0.0f : s->length();
    if (!dead)
        SetLimbsKinematic(false);
    // Both flags are needed: stunned stops reactions and movement, and isLaunchedInAir still
    // blocks walking if a running stun ends in mid-air.
    isLaunchedInAir = true;
    stunned = true;
    if (platform::Rigidbody* b = body_.Get()) {
        b->SetVelocity(transform().InverseTransformDirection(Vec3(0.0f, 15.0f, -15.0f)));
        platform::Random& rnd = scene().random();
        // Drawn into separate variables because C++ does not fix the order in which arguments are
        // evaluated; this keeps the random sequence repeatable.
        float x = rnd.Range(-10.0f, 10.0f);
        float y = rnd.Range(-10.0f, 10.0f);
        float z = rnd.Range(-10.0f, 10.0f);
        b->AddTorque(Vec3(x, y, z));
    }
    WM_CANCEL_INVOKE(RegainFooting);
    WM_INVOKE(RegainFooting, kAirborneSeconds);
}

void EnemyAggressiveScript::RegainFooting() {
    stunned = false;
    SetLimbsKinematic(true);
    isLaunchedInAir = false;
}

// ---------------------------------------------------------------- beaten

void EnemyAggressiveScript::Killed() {
    dead = true;
    if (audio_) {
        audio_->Stop();
        if (!deathSound.empty())
            audio_->PlayOneShot(deathSound);
    }
    // A beaten animal does not drop where it stands: it turns round, so a yaw of 90 becomes 270,
    // and runs off. Pitch and roll are cleared to keep it upright.
    enemyMovementState = Directions::forward;
    curFightState = FightState::moving;
    float yaw = transform().eulerAngles().y;
    transform().SetEulerAngles(Vec3(0.0f, yaw + 180.0f, 0.0f));
    if (platform::Animation* a = animation_.Get())
        a->Play(walkForwardAnimationName);
    WM_INVOKE(Dissappear, kBeatenRunSeconds);
    // Left on, the look-at would turn the fleeing animal back towards its target.
    if (SmoothLookAt* l = LookAt())
        l->SetEnabled(false);
    WM_CANCEL_INVOKE(UpdateReactions);
    WM_CANCEL_INVOKE(UnstunEnemy);
    WM_CANCEL_INVOKE(AttackHitCheck);
    WM_CANCEL_INVOKE(ReturnToIdle);
    stunned = false;
    canDoAction = false;
    SimManager* sm = SimManager::instance;
    if (sm)
        sm->KilledEnemy(myExperience, &gameObject(), enemyName);
    WM_INVOKE(LoseTarget, kLoseTargetDelay);
    // dead is already set above, so this boss counts among the beaten when the spawner is asked.
    if (ProximityEnemySpawner* s = mySpawner.Get(); sm && isBoss && s && s->CheckIfAllBosssesDead())
        sm->DefeatedBoss(enemyName);
}

void EnemyAggressiveScript::LoseTarget() {
    if (SimManager* sm = SimManager::instance)
        sm->LoseTarget();
    LoseHealthPanel();
}

void EnemyAggressiveScript::Dissappear() {
    if (isBoss)
        return;
    // The animal sinks away only when the player is more than 20 units off; otherwise it tries
    // again every 30 seconds, unless it is in a den. Bosses stay.
    if (DistanceToPlayer() > kDisappearDistance) {
        platform::TweenSystem::Of(scene()).MoveAxis(gameObject(), platform::Axis::Y,
                                                    platform::Goal::By(-kSinkDepth), kSinkSeconds);
        WM_INVOKE(ReturnToPool, kReturnToPoolDelay);
        return;
    }
    EnemyBehaviorController* c = controller_.Get();
    if (c && c->isInDen)
        return;
    WM_INVOKE(Dissappear, kDisappearRetrySeconds);
}

void EnemyAggressiveScript::DelayedDissapear() {
    WM_INVOKE(Dissappear, kDisappearRetrySeconds);
}

void EnemyAggressiveScript::ReturnToPool() {
    if (SimManager* sm = SimManager::instance)
        sm->ReturnDinosaur(&gameObject());
}

// ---------------------------------------------------------------- panel and eating

void EnemyAggressiveScript::GetHealthPanel() {
    // A panel already held is kept. If none is free, the fight goes on without one, and later hits
    // ask again.
    if (!myElements)
        if (SimManager* sm = SimManager::instance)
            myElements = sm->GetFreeHealthPanel();
    HUDFollowElements* panel = myElements.Get();
    if (!panel)
        return;
    if (platform::FollowWidget* f = panel->followScript.Get())
        f->SetTarget(&GetDamageTextTransform()->gameObject().transform());
    if (platform::Label* l = panel->levelLabel.Get())
        l->text = std::to_string(myLevel);
    UpdateHealthSlider();
    // With eatenLevel 3, sprites 0 to 2 are lit and the others are not.
    for (int i = static_cast<int>(panel->eatPercentageSprites.size()) - 1; i >= 0; --i)
        if (platform::Sprite* s = panel->eatPercentageSprites[static_cast<size_t>(i)].Get()) {
            s->spriteName = i < eatenLevel ? "toggleLit" : "toggleNormal";
            // Portions mean something only on a beaten animal; a panel lent before keeps none showing.
            s->gameObject().SetActive(dead);
        }
    // Shown last, so the values of the panel's previous animal do not flash up.
    panel->gameObject().SetActive(true);
}

// After the decrement, eatenLevel is the index of the portion just lost: going from 3 to 2 turns
// off sprite 2. With nothing left the animal tries to vanish, still subject to the distance check.
void EnemyAggressiveScript::LoseEatLevel() {
    --eatenLevel;
    if (HUDFollowElements* panel = myElements.Get())
        if (eatenLevel >= 0 && eatenLevel < static_cast<int>(panel->eatPercentageSprites.size()))
            if (platform::Sprite* s = panel->eatPercentageSprites[static_cast<size_t>(eatenLevel)].Get())
                s->spriteName = "toggleNormal";
    if (eatenLevel <= 0)
        WM_INVOKE(Dissappear, 0.5f);
}

void EnemyAggressiveScript::LoseHealthPanel() {
    HUDFollowElements* panel = myElements.Get();
    // Letting go of the reference first means a second call finds no panel and cannot hide one
    // lent to another animal by then.
    myElements.Reset();
    if (!panel)
        return;
    if (platform::FollowWidget* f = panel->followScript.Get())
        f->ClearTarget();
    panel->gameObject().SetActive(false);
}

// ---------------------------------------------------------------- ending combat

void EnemyAggressiveScript::ReturnToIdle() {
    if (dead)
        return;
    lockedOn = false;
    // Cancels every pending call of this component, including the ends of slow, stun and poison.
    // Disabling it below runs OnDisable, which cleans those up.
    CancelInvoke();
    if (SimManager* sm = SimManager::instance)
        sm->LoseTarget();
    firstApproach = true;
    if (auto* i = gameObject().GetComponent<EnemyIdleBehavior>())
        i->SetEnabled(true);
    SetEnabled(false);
    if (SmoothLookAt* l = LookAt())
        l->SetEnabled(false);
}

// lockedOn pauses the reaction loop and the far band makes a pending hit miss, so the animal does
// no more harm until it goes idle 4 seconds later.
void EnemyAggressiveScript::ReturnToBase(platform::Transform* lookTarget) {
    if (dead)
        return;
    playerDistance = Distance::far;
    lockedOn = true;
    if (SmoothLookAt* l = LookAt(); l && lookTarget) {
        l->target = &lookTarget->gameObject();
        l->SetEnabled(true);
    }
    WM_CANCEL_INVOKE(ReturnToIdle);
    WM_INVOKE(ReturnToIdle, kBaseGiveUpSeconds);
}

// Falls back to the animal's own transform, so callers get a usable pointer even without an
// anchor.
platform::Transform* EnemyAggressiveScript::GetDamageTextTransform() {
    GameObject* anchor = myDamageTextPosition.Get();
    return anchor ? &anchor->transform() : &transform();
}

platform::Transform* EnemyAggressiveScript::GetStunTransform() {
    platform::ParticleSystem* p = stunParticles.Get();
    return p ? &p->transform() : &transform();
}
