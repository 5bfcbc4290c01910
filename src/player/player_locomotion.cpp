// The horse under the stick: input sampling, the ground probe and gait clips every frame, the velocity
// every physics step, running, jumping, wading and swimming, camera styles and resting.
#include <algorithm>
#include <cmath>

#include "core/save_keys.h"
#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_system.h"
#include "player/chase_camera.h"
#include "player/player_controller.h"
#include "player/skill_button.h"
#include "player/ui_joystick.h"

namespace {

namespace m = platform::math;

// Stick y of 40 gives 40 / 20 = 2, exactly kMaxForward, and 20 gives 1. The gait thresholds in
// ChooseLocomotionClip are set on this scaled range, so changing the divisor shifts every gait.
constexpr float kStickUnitsPerInput = 20.0f; // the stick reads about ±40 at its rim
constexpr float kMaxForward = 2.0f;
// Reached at 38 stick units (38 / 20), just short of the rim.
constexpr float kMaxTurn = 1.9f;
constexpr float kProbeLength = 0.7f;
constexpr float kRunMultiplier = 4.2f;
constexpr float kJumpSpeed = 6.0f;
// Longer than the 0.5 s after which CanJumpAgain lifts its lock, so with a jump button wired the
// button decides when the next jump may come.
constexpr float kJumpCooldown = 0.8f;
// Limits downward speed only in the airborne part of ChooseLocomotionClip: a fall of -25 is
// written back as -20.
constexpr float kMaxFallSpeed = 20.0f;
constexpr float kSplashFallSpeed = -1.0f;
constexpr float kLayDownDelay = 5.0f;
constexpr float kRunFieldOfView = 65.0f;
constexpr float kWalkFieldOfView = 50.0f;
// The eye point's rig axes: the camera sits on it turned this way.
const platform::Vec3 kEyeRotation{0.0f, 270.0f, 180.0f};

// Walls and enemies count, so the horse can stand on them and jump off. A probe hit on anything
// else neither grounds the horse nor lifts it off the ground.
bool IsGroundTag(const platform::GameObject& o) {
    return o.CompareTag("Ground") || o.CompareTag("OasisGround") || o.CompareTag("Wall") ||
           o.CompareTag("Enemy");
}

// May be null, so callers test it: Run and Jump refuse without a manager, the others skip only the
// manager's part.
SimManager* Manager() {
    return SimManager::instance;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Small helpers

void PlayerController::CrossFade(const std::string& clip, float fade) {
    if (platform::Animation* anim = animationBody.Get())
        anim->CrossFade(clip, fade);
}

// A null effect counts as not playing, so the start and stop helpers below work unchanged when no
// effect is wired.
bool PlayerController::Playing(const platform::ParticleSystem* effect) const {
    return effect && effect->isPlaying();
}

void PlayerController::Play(platform::ParticleSystem* effect) {
    if (effect)
        effect->Play();
}

void PlayerController::Stop(platform::ParticleSystem* effect) {
    if (effect)
        effect->Stop();
}

// Called on every running frame by ChooseLocomotionClip; the test keeps an effect that is already
// going from being started again.
void PlayerController::StartRunDust() {
    if (!Playing(runDustParticles.Get()))
        Play(runDustParticles.Get());
}

void PlayerController::StopRunDust() {
    if (Playing(runDustParticles.Get()))
        Stop(runDustParticles.Get());
}

void PlayerController::StartRunWaterParticles() {
    if (!Playing(runWaterParticles.Get()))
        Play(runWaterParticles.Get());
}

void PlayerController::StopRunWaterParticles() {
    if (Playing(runWaterParticles.Get()))
        Stop(runWaterParticles.Get());
}

void PlayerController::ChangeCameraFOV(float newValue) {
    if (platform::Camera* cam = playerCamera.Get())
        cam->fieldOfView = newValue;
}

// Starts from the camera's present value rather than from a fixed one, so a run stopped halfway
// through its widening narrows from where it stands, without a jump.
void PlayerController::TweenFieldOfView(float to, float duration) {
    platform::Camera* cam = playerCamera.Get();
    if (!cam)
        return;
    platform::TweenSystem& tweens = platform::TweenSystem::Of(scene());
    // Starting and stopping a run in quick succession must not leave the longer tween writing last.
    tweens.Cancel(platform::TweenId{fovTween_});
    fovTween_ =
        tweens.ValueTo(gameObject(), cam->fieldOfView, to, duration, [this](float v) { ChangeCameraFOV(v); })
            .value;
}

// ---------------------------------------------------------------------------------------------------------
// Every frame

void PlayerController::Update() {
    // The order matters: the clip choice reads the amounts sampled and the ground state probed in
    // this same frame.
    SampleInput();
    ProbeGround();
    ChooseLocomotionClip();
}

// Turns the stick into forceAmount and rotateAmount, then lets the keys overwrite them, and last
// applies the limits of the locked camera. FixedUpdate and ChooseLocomotionClip read only the
// results, so both devices move the horse alike.
void PlayerController::SampleInput() {
    // Cleared before the alive test, so a horse that dies in mid-stride doesn't keep its last
    // input.
    forceAmount = 0.0f;
    rotateAmount = 0.0f;
    if (!isAlive)
        return;
    platform::Vec2 stick = fullJoystick ? fullJoystick->position : platform::Vec2(0.0f);
    // Under the locked camera a negative amount means backing up, held to -1. Under the free
    // camera it means heading toward the viewer, which deserves the full range: stick y of -40
    // gives -1 locked and -2 free.
    float low = cameraIsLocked ? -1.0f : -2.0f;
    forceAmount = m::Clamp(stick.y / kStickUnitsPerInput, low, kMaxForward);
    // Must run before joystickCurX is overwritten. The result trails the new reading by a tenth of
    // the change: from 0 to 20 it becomes 18, and FixedUpdate adds the difference of 2 to the turn
    // as an extra kick.
    joystickPrevX = m::Lerp(joystickCurX, stick.x, 0.9f);
    joystickCurX = stick.x;
    rotateAmount = m::Clamp(stick.x / kStickUnitsPerInput, -kMaxTurn, kMaxTurn);

    const platform::Input& input = scene().input();
    // Keys replace the stick instead of adding to it, and W wins over S as A wins over D.
    if (input.GetKey(platform::KeyCode::W))
        forceAmount = kMaxForward;
    else if (input.GetKey(platform::KeyCode::S))
        forceAmount = -1.0f;
    if (input.GetKey(platform::KeyCode::A))
        rotateAmount = -kMaxTurn;
    else if (input.GetKey(platform::KeyCode::D))
        rotateAmount = kMaxTurn;

    if (cameraIsLocked) {
        // Backing up during a run is cut to a third, so -1 becomes about -0.33 before the run's
        // larger forceMultiplier is applied.
        if (isRunning && forceAmount < 0.0f)
            forceAmount /= 3.0f;
        // Something dragged can only be pulled backward here, so forward input becomes 0. The
        // lower bound doesn't bite, as the amount is already at least -1.
        if (isDragging)
            forceAmount = m::Clamp(forceAmount, -5.0f, 0.0f);
    }
}

// Casts a short ray along the horse's own down axis and keeps isGrounded from it. While grounded
// it also tilts modelHolder to the slope; the body itself stays level.
void PlayerController::ProbeGround() {
    platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>();
    if (!physics || !rayPosition)
        return;
    platform::RaycastHit hit;
    bool found = physics->Raycast(rayPosition->transform().position(), -transform().up(), kProbeLength, hit,
                                  groundLayers);
    if (found) {
        // A hit that fails one of these tests changes nothing. In particular, canJump is false
        // just after takeoff, so ground still within reach of the ray can't count as a landing.
        if (hit.gameObject && IsGroundTag(*hit.gameObject) && canJump && !isSwimming) {
            if (modelHolder) {
                // Flattening the heading onto the surface keeps it at right angles to the normal,
                // so the model faces where the horse faces while standing square to the slope.
                platform::Vec3 forward = m::ProjectOnPlane(transform().forward(), hit.normal);
                platform::Quat slope = m::LookRotation(forward, hit.normal);
                platform::Transform& holder = modelHolder->transform();
                // Covers a fifth of the remaining tilt per frame at normal time scale and none at
                // a time scale of 0, so the model holds still during a pause.
                holder.SetRotation(m::Lerp(holder.rotation(), slope, scene().time().timeScale * 0.2f));
            }
            // Read before isGrounded is set, as it marks the one frame of touchdown. EnterWading
            // refuses a horse in the air, so water entered during a fall is taken up here, with
            // the speed saved by OnTriggerEnter.
            bool landed = !isGrounded;
            isGrounded = true;
            if (landed)
                EnterWading(std::min(waterEntryFallSpeed_, myRigidbody ? myRigidbody->velocity().y : 0.0f));
        }
    } else if (isGrounded) {
        // Runs once on leaving the ground, since isGrounded is cleared right after: the slope tilt
        // goes and the step sound stops.
        if (modelHolder)
            modelHolder->transform().SetLocalRotation(m::kIdentity);
        isGrounded = false;
        if (myAudioSource)
            myAudioSource->Stop();
    }
}

// Picks clip, sound and particles from the sampled input and the ground state. It steps aside
// while an action or attack holds its flag, so their clips aren't overwritten, and while swimming,
// where EnterWater has set clip and sound.
void PlayerController::ChooseLocomotionClip() {
    if (!canAct || !canAttack || !canAttack2)
        return;
    if (isSwimming)
        return;
    platform::Animation* anim = animationBody.Get();
    platform::AudioSource* audio = myAudioSource.Get();

    if (isGrounded && canJump) {
        // An exact test: the slightest stick value counts as moving.
        if (forceAmount == 0.0f && rotateAmount == 0.0f) {
            // Returns before the block that ends walking, so isWalking stays set and that block
            // still runs if the prey is let go while standing.
            if (isDragging) {
                CrossFade(dragIdleClipName, 0.3f);
                return;
            }
            // Covers a landing with no walking before it: the block below wouldn't run, and the
            // airborne loop would go on playing on the ground.
            if (anim && anim->IsPlaying(jumpingLoopClipName) && !isWalking && !idleClipNames.empty())
                CrossFade(idleClipNames.front(), 0.3f);
            if (isWalking) {
                if (lockedOnEnemy) {
                    CrossFade(battleIdleClipName, 0.3f);
                } else if (!idleClipNames.empty()) {
                    platform::Random& rng = scene().random();
                    // One stop in ten draws from the whole list, the others take the first clip.
                    // With two clips the second therefore comes up about once in twenty stops.
                    if (rng.Range(0, 10) == 0)
                        CrossFade(idleClipNames[static_cast<size_t>(
                                      rng.Range(0, static_cast<int>(idleClipNames.size())))],
                                  0.6f);
                    else
                        CrossFade(idleClipNames.front(), 0.6f);
                }
                // Cancelled first so that repeated stops leave a single timer, counted from the
                // latest one.
                WM_CANCEL_INVOKE(LayDown);
                WM_INVOKE(LayDown, kLayDownDelay);
                isWalking = false;
            }
            // Only the effects stop; isRunning stays set, so moving the stick again resumes the
            // run.
            if (isRunning) {
                if (isInWater)
                    StopRunWaterParticles();
                else
                    StopRunDust();
            }
            Stop(pawPrintEffects.Get());
            if (audio)
                audio->Stop();
            return;
        }

        if (lockedOnEnemy && std::fabs(rotateAmount) > std::fabs(forceAmount)) {
            CrossFade(rotateAmount < 0.0f ? strafeLeftClipName : strafeRightClipName, 0.2f);
        } else if (isRunning && (forceAmount >= 0.5f || !cameraIsLocked)) {
            // Only selects the clip. Starting it is left to the shared step at the end of this
            // branch.
            if (audio && (!(audio->clip == runSoundClip) || !audio->isPlaying()))
                audio->clip = runSoundClip;
            if (isInWater)
                StartRunWaterParticles();
            else
                StartRunDust();
            // The free camera goes by the average of both amounts, since there a sideways push is
            // full running too: 0 forward and 1.9 sideways gives 0.95 and counts as fast.
            bool fast = forceAmount > 1.8f ||
                        (!cameraIsLocked && (std::fabs(forceAmount) + std::fabs(rotateAmount)) / 2.0f > 0.9f);
            CrossFade(fast ? runFastClipName : runClipName, 0.2f);
        } else {
            // Swaps the clip only while the source is silent, so a step sound under way plays out.
            // The calls in the gait branches come after the stealth choice and so have the last
            // word.
            auto soundIfSilent = [audio](const platform::AudioClip& clip) {
                if (audio && !audio->isPlaying() && !(audio->clip == clip))
                    audio->clip = clip;
            };
            soundIfSilent(isStealthed ? creepSoundClip : walkSoundClip);
            if (forceAmount < 0.0f && cameraIsLocked) {
                CrossFade(isDragging ? dragWalkClipName : walkBackwardsClipName, isDragging ? 0.3f : 0.5f);
            } else if (isDragging) {
                CrossFade(dragWalkClipName, 0.3f);
            } else if (!isSniffing) {
                // For a straight push both camera modes agree: a forward amount of 1.2 passes the
                // first test, and its average of 0.6 passes the second. A run too slow for the
                // running branch still walks rather than creeps.
                bool brisk =
                    forceAmount > 1.0f ||
                    (!cameraIsLocked && (std::fabs(forceAmount) + std::fabs(rotateAmount)) / 2.0f > 0.5f) ||
                    isRunning;
                if (brisk) {
                    CrossFade(walkClipName, 0.5f);
                    soundIfSilent(walkSoundClip);
                } else {
                    CrossFade(creepClipName, 0.5f);
                    soundIfSilent(creepSoundClip);
                }
            } else if (!isSwimming) {
                CrossFade(trackClipName, 0.5f);
            }
        }

        if (audio && !audio->isPlaying()) {
            audio->Play();
            WM_CANCEL_INVOKE(LayDown);
        }
        // Remembered so that the next frame without input fades to idle and starts the lie-down
        // timer once.
        isWalking = true;
        if (platform::ParticleSystem* prints = pawPrintEffects.Get()) {
            Play(prints);
            prints->startRotation = transform().eulerAngles().y * m::kDeg2Rad;
        }
        return;
    }

    StopRunDust();
    Stop(pawPrintEffects.Get());
    if (platform::Rigidbody* body = myRigidbody.Get()) {
        platform::Vec3 v = body->velocity();
        // The upper bound of 0 also ends any climb. A jump still gets its rise because Jump clears
        // canAct, which keeps this method from coming this far for half a second.
        v.y = m::Clamp(v.y, -kMaxFallSpeed, 0.0f);
        body->SetVelocity(v);
    }
    CrossFade(jumpingLoopClipName, 0.5f);
}

// ---------------------------------------------------------------------------------------------------------
// Every physics step

void PlayerController::FixedUpdate() {
    if (!isAlive)
        return;
    platform::Rigidbody* body = myRigidbody.Get();
    if (!body)
        return;
    // Taken before any branch below writes the velocity, since the locked-on branch replaces the
    // vertical part. OnTriggerEnter needs the speed the body really fell at.
    stepStartFallSpeed_ = body->velocity().y;
    platform::Transform& t = transform();
    ChaseCamera* cam = myCamController.Get();

    if (cameraIsLocked) {
        if (canMove) {
            platform::GameObject* enemy = curTarget.Get();
            if (lockedOnEnemy && enemy) {
                platform::Vec3 toEnemy = enemy->transform().position() - t.position();
                platform::Quat look = m::LookRotation(toEnemy);
                // Closes a fifth of the remaining angle each physics step. Only the yaw is passed
                // on, so an enemy on higher ground doesn't pitch the horse.
                platform::Quat turned = m::Slerp(t.rotation(), look, 0.2f);
                // The short way round: a heading of 359 against 1 is a turn of 2, not 358.
                if (cam)
                    cam->ExternallyEditRotation(m::DeltaAngle(t.eulerAngles().y, m::ToEuler(turned).y));
                // Replaces the whole velocity, with a steady -1 downward in place of the fall
                // speed. Full input gives 6 forward or 3.8 sideways.
                body->SetVelocity(
                    t.TransformDirection(platform::Vec3(rotateAmount * 2.0f, -1.0f, forceAmount * 3.0f)));
            } else {
                float forward = 0.0f;
                // With a forceMultiplier of 3 and full input, the ground gives 2 / 1.2 * 3 = 5,
                // sniffing 2.5 and the air about 4.6. Sniffing slows only a grounded horse.
                if (isGrounded)
                    forward = (isSniffing ? forceAmount / 2.0f : forceAmount) / 1.2f * forceMultiplier;
                else
                    forward = forceAmount * forceMultiplier / 1.3f;
                // Only the planar part is replaced; keeping v.y leaves falls and jumps to the
                // physics.
                platform::Vec3 v = body->velocity();
                platform::Vec3 planar = t.TransformDirection(platform::Vec3(0.0f, 0.0f, forward));
                body->SetVelocity(platform::Vec3(planar.x, v.y, planar.z));
                if (cam)
                    cam->ExternallyEditRotation(rotateAmount * 1.15f + (joystickCurX - joystickPrevX));
            }
        }
        // POVCamera switches the chase camera off, so the turn is given to the body directly. This
        // sits outside the canMove test, so the view can still turn while walking is locked.
        if (isPOV)
            body->SetAngularVelocity(platform::Vec3(0.0f, rotateAmount * 2.0f, 0.0f));
        return;
    }

    if ((forceAmount != 0.0f || rotateAmount != 0.0f) && canMove) {
        // Full forward alone gives 1, full sideways 0.95. A full diagonal would give 1.95 and is
        // held to 1.2.
        float mag = m::Clamp((std::fabs(forceAmount) + std::fabs(rotateAmount)) / 2.0f, 0.0f, 1.2f);
        if (isStealthed)
            mag /= 2.0f;
        float cameraYaw = camTransform ? camTransform->transform().eulerAngles().y : 0.0f;
        // Forward is 0 degrees and right is 90, measured from the camera: a push to the right with
        // the camera at yaw 90 heads the horse to 180.
        float heading = std::atan2(rotateAmount, forceAmount) * m::kRad2Deg + cameraYaw;
        if (isDragging) {
            // The heading is reversed and the speed made negative, so the horse still travels
            // where the stick points but walks backward, at half speed, facing what it drags.
            heading = std::atan2(-rotateAmount, -forceAmount) * m::kRad2Deg + cameraYaw;
            mag *= -0.5f;
        }
        t.SetRotation(m::Euler(0.0f, heading, 0.0f));
        platform::Vec3 v = body->velocity();
        platform::Vec3 planar =
            t.TransformDirection(platform::Vec3(0.0f, 0.0f, mag * (forceMultiplier + 1.0f)));
        body->SetVelocity(platform::Vec3(planar.x, v.y, planar.z));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Running

void PlayerController::Run() {
    // A toggle: a second call ends the run. The energy test comes before the toggle, so without
    // energy the call changes nothing either way.
    if (!isAlive || isSwimming)
        return;
    SimManager* manager = Manager();
    if (!manager || !manager->HasEnergy())
        return;
    if (isRunning) {
        StopRunning();
        return;
    }
    isRunning = true;
    // Multiplies the current value, so it must happen once per run; the isRunning test above sees
    // to that.
    forceMultiplier = forceMultiplier * runSpeedModifier * kRunMultiplier;
    manager->Run(3.0f);
    TweenFieldOfView(kRunFieldOfView, 0.7f);
    // Forced, so it lets go of whatever enemy is targeted. The locked-on branch of FixedUpdate
    // ignores forceMultiplier and would otherwise swallow the run.
    UnlockFromEnemy(nullptr, true);
    if (isInWater)
        StartRunWaterParticles();
    else
        StartRunDust();
    ReleasePrey();
}

// Also called when no run is on, by PauseMovement for instance, so no step here depends on
// isRunning.
void PlayerController::StopRunning() {
    CalculateRunSpeed();
    isRunning = false;
    TweenFieldOfView(kWalkFieldOfView, 0.3f);
    StopRunDust();
    StopRunWaterParticles();
    if (SimManager* manager = Manager())
        manager->StopRunning();
}

void PlayerController::OutOfEnergy() {
    StopRunning();
    // A stop still scheduled from earlier could otherwise cut short a run begun after this one.
    WM_CANCEL_INVOKE(StopRunning);
}

// ---------------------------------------------------------------------------------------------------------
// Jumping

void PlayerController::Jump() {
    if (!canJump || !canAct || !canAttack || !isAlive)
        return;
    if (jumpCooldownSprite && jumpCooldownSprite->isCooling)
        return;
    // A swimming horse may leap without ground under it.
    if (!isGrounded && !isSwimming)
        return;
    // Asked last: a refusal shakes the energy panel, which should only happen when energy is the reason.
    SimManager* manager = Manager();
    if (!manager || !manager->HasEnergy())
        return;

    // Both flags stay down until CanJumpAgain. The first keeps ProbeGround from calling a landing,
    // the second keeps ChooseLocomotionClip from replacing the jump clip.
    canJump = false;
    canAct = false;
    if (platform::Animation* anim = animationBody.Get())
        anim->Play(jumpClipName);
    if (myAudioSource)
        myAudioSource->Stop();
    platform::PlayClipAtPoint(scene(), jumpSoundClip, transform().position());
    StopRunDust();
    StopRunWaterParticles();

    if (platform::Rigidbody* body = myRigidbody.Get()) {
        platform::Vec3 v = body->velocity();
        // Sets the upward speed instead of adding to it, so a jump taken while running downhill
        // starts as fast as one from standing.
        body->SetVelocity(platform::Vec3(v.x, kJumpSpeed, v.z));
    }

    WM_INVOKE(CheckIfGrounded, 0.2f);
    WM_INVOKE(CanJumpAgain, 0.5f);
    if (jumpCooldownSprite)
        jumpCooldownSprite->Fire(kJumpCooldown);

    Stop(pawPrintEffects.Get());
    if (isStealthed)
        ToggleStealthMode();
    UnlockFromEnemy(nullptr, true);
    ReleasePrey();
    if (isInWater || isSwimming)
        Play(splashParticles.Get());
}

// Fades into the airborne loop without looking at the ground; ProbeGround alone settles
// isGrounded.
void PlayerController::CheckIfGrounded() {
    CrossFade(jumpingLoopClipName, 0.1f);
}

void PlayerController::CanJumpAgain() {
    canJump = true;
    canAct = true;
    // Jump stopped the effects but left isRunning set, so they are started again to match the
    // surface.
    if (isRunning) {
        if (isInWater)
            StartRunWaterParticles();
        else
            StartRunDust();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Water

void PlayerController::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag("Water"))
        return;
    // Counts volumes, as several may overlap the horse at once.
    ++waterOverlaps_;
    // Volumes are reported after the step that found them, when a landing may already have stopped the
    // fall: the speed the step began with is the one the body reached the water at.
    waterEntryFallSpeed_ = std::min(stepStartFallSpeed_, myRigidbody ? myRigidbody->velocity().y : 0.0f);
    // Does nothing if the horse is still in the air; ProbeGround then calls it again at touchdown.
    EnterWading(waterEntryFallSpeed_);
}

// Reached both on touching water and on landing, in either order. Wading begins at whichever comes
// last, and the isInWater test keeps the second call from splashing again.
void PlayerController::EnterWading(float fallSpeed) {
    if (waterOverlaps_ <= 0 || isInWater || isSwimming || !isGrounded)
        return;
    if (SimManager* manager = Manager())
        manager->ShowDrinkButton(true);
    isInWater = true;
    platform::PlayClipAtPoint(scene(), splashSoundClip, transform().position());
    if (fallSpeed < kSplashFallSpeed)
        Play(splashParticles.Get());
    if (isRunning && Playing(runDustParticles.Get())) {
        StopRunDust();
        StartRunWaterParticles();
    }
}

void PlayerController::OnTriggerExit(platform::Collider& other) {
    if (!other.gameObject().CompareTag("Water"))
        return;
    // Held at 0 so that an exit without a counted entry can't make later entries come out short.
    waterOverlaps_ = std::max(0, waterOverlaps_ - 1);
    if (SimManager* manager = Manager())
        manager->ShowDrinkButton(false);
    isInWater = false;
    if (isRunning && Playing(runWaterParticles.Get())) {
        StopRunWaterParticles();
        StartRunDust();
    }
}

void PlayerController::EnterWater() {
    if (isRunning) {
        StopRunning();
        StopRunDust();
        StopRunWaterParticles();
    }
    if (SimManager* manager = Manager())
        manager->ShowDrinkButton(false);
    if (!isSwimming)
        scene().LogEvent("the horse started swimming");
    isSwimming = true;
    if (modelHolder)
        modelHolder->transform().SetLocalRotation(m::kIdentity);
    platform::PlayClipAtPoint(scene(), splashSoundClip, transform().position());
    if (platform::Rigidbody* body = myRigidbody.Get()) {
        // Without gravity and with the vertical speed cleared, the horse keeps the height at which
        // swimming began.
        body->SetUseGravity(false);
        platform::Vec3 v = body->velocity();
        body->SetVelocity(platform::Vec3(v.x, 0.0f, v.z));
    }
    Play(splashParticles.Get());
    CrossFade(swimClipName, 0.5f);
    if (platform::AudioSource* audio = myAudioSource.Get()) {
        audio->clip = swimSoundClip;
        // Looping keeps the source busy. LeaveWater must end it, since step sounds are chosen and
        // started only once the source falls silent.
        audio->loop = true;
        audio->Play();
    }
    Stop(pawPrintEffects.Get());
}

void PlayerController::LeaveWater() {
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetUseGravity(true);
    isSwimming = false;
    if (myAudioSource)
        myAudioSource->loop = false;
    if (isRunning && Playing(runWaterParticles.Get())) {
        StopRunWaterParticles();
        StartRunDust();
    }
    // Swimming leaves isInWater untouched, so a horse that comes back to its feet in the shallows
    // gets its drink button back.
    if (isInWater)
        if (SimManager* manager = Manager())
            manager->ShowDrinkButton(true);
}

// ---------------------------------------------------------------------------------------------------------
// Camera styles

void PlayerController::LockCamera() {
    // Detached first, as the camera may still hang on the eye point from POVCamera.
    if (camTransform)
        camTransform->transform().SetParent(nullptr);
    cameraIsLocked = true;
    isPOV = false;
    if (ChaseCamera* cam = myCamController.Get())
        cam->SetEnabled(true);
    ShowRenderers(true);
}

void PlayerController::FreeCamera() {
    if (camTransform)
        camTransform->transform().SetParent(nullptr);
    cameraIsLocked = false;
    isPOV = false;
    if (ChaseCamera* cam = myCamController.Get())
        cam->SetEnabled(true);
    ShowRenderers(true);
}

void PlayerController::POVCamera() {
    // Must come first: it clears isPOV, enables the chase camera and shows the renderers, all of
    // which the lines below reverse for this view.
    LockCamera();
    if (ChaseCamera* cam = myCamController.Get())
        cam->LockCamera();
    isPOV = true;
    if (scene().hasStore())
        scene().store().SetInt(SaveKeys::CameraStyle(), 2);
    if (ChaseCamera* cam = myCamController.Get())
        cam->SetEnabled(false);
    ParentCameraToEye();
    ShowRenderers(false);
}

void PlayerController::ParentCameraToEye() {
    if (!camTransform || !animal.povTransform)
        return;
    platform::Transform& cam = camTransform->transform();
    cam.SetParent(&animal.povTransform->transform(), false);
    cam.SetLocalPosition(platform::Vec3(0.0f));
    cam.SetLocalEulerAngles(kEyeRotation);
}

// ---------------------------------------------------------------------------------------------------------
// Rest and lock-outs

void PlayerController::LayDown() {
    // Tested again because a timer calls this, and the horse may have started to act, swim or walk
    // since it was set.
    if (!canAct || isSwimming || isCarryingPassenger || forceAmount != 0.0f)
        return;
    if (!layDownClipNames.empty()) {
        int pick = scene().random().Range(0, static_cast<int>(layDownClipNames.size()));
        CrossFade(layDownClipNames[static_cast<size_t>(pick)], 0.8f);
    }
    if (platform::Animation* anim = animationBody.Get()) {
        // Queued behind the lie-down clip, so the horse goes down, settles and then stays in the
        // loop.
        anim->CrossFadeQueued(restClipName, 0.6f);
        anim->CrossFadeQueued(restLoopClipName, 0.6f);
    }
}

void PlayerController::PlayIdle() {
    if (!idleClipNames.empty()) {
        int pick = scene().random().Range(0, static_cast<int>(idleClipNames.size()));
        CrossFade(idleClipNames[static_cast<size_t>(pick)], 0.5f);
    }
    WM_CANCEL_INVOKE(LayDown);
    WM_INVOKE(LayDown, kLayDownDelay);
}

// Holds the horse in place for pauseTime. With canAct down ChooseLocomotionClip stays out, so the
// battle idle isn't replaced, and AllowAct lifts both locks at the end.
void PlayerController::PauseMovement(float pauseTime) {
    StopRunning();
    canMove = false;
    canAct = false;
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetVelocity(platform::Vec3(0.0f));
    CrossFade(battleIdleClipName, 0.3f);
    WM_INVOKE(AllowAct, pauseTime);
}

void PlayerController::AllowAct() {
    canMove = true;
    canAct = true;
    WM_CANCEL_INVOKE(LayDown);
    WM_INVOKE(LayDown, kLayDownDelay);
}

// Gives back movement alone; canAct stays as it was, unlike in AllowAct.
void PlayerController::AllowMove() {
    canMove = true;
}
