// Eating whatever the eat detector offers: edible grass, crops and the carcass of a beaten animal. The eat
// button is held down while the progress fills, one step of the physics at a time.
#include <algorithm>

#include "core/sim_manager.h"
#include "platform/animation/animation.h"
#include "platform/hud/widget.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"
#include "wildlife/enemy_aggressive_script.h"
#include "world/crop_script.h"
#include "world/grass_mover.h"

namespace {

constexpr float kEatStep = 0.01f;
constexpr float kEatDecay = 0.001f;
constexpr float kEatColliderOffSeconds = 0.05f;
constexpr const char* kNearMoverTag = "FaunaMoverClose";

SimManager* Manager() {
    return SimManager::instance;
}

EnemyAggressiveScript* AnimalOf(platform::GameObject* o) {
    return o ? o->GetComponentInParent<EnemyAggressiveScript>() : nullptr;
}

} // namespace

void PlayerController::ShowEatAction(platform::GameObject* food) {
    if (!food)
        return;
    curObjectToEat = food;
    // A carcass offered as food lies where it fell instead of running on while it is eaten.
    if (food->CompareTag("Enemy"))
        if (EnemyAggressiveScript* carcass = AnimalOf(food); carcass && carcass->dead)
            carcass->enemyMovementState = EnemyAggressiveScript::Directions::still;
    if (eatButton)
        eatButton->SetActive(true);
}

void PlayerController::HideEatAction(platform::GameObject* food) {
    if (!food || curObjectToEat.Get() != food)
        return;
    eatCompletionAmount = 0.0f;
    if (platform::Slider* slider = eatSlider.Get())
        slider->SetValue(0.0f);
    curObjectToEat.Reset();
    isEating = false;
    canAct = true;
    canMove = true;
    if (eatButton)
        eatButton->SetActive(false);
}

void PlayerController::StartEating() {
    platform::GameObject* food = curObjectToEat.Get();
    if (!food || !isAlive)
        return;
    canAct = false;
    canMove = false;
    isEating = true;
    StopRunning();
    if (platform::AudioSource* loop = eatingLoop.Get())
        loop->Play();
    CrossFade(eatFromFloorClipName, 0.2f);
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->SetVelocity(platform::Vec3(0.0f));
    if (SimManager* sm = Manager())
        sm->MakeFamilyEat(food);
    if (food->CompareTag("Enemy"))
        if (EnemyAggressiveScript* carcass = AnimalOf(food))
            carcass->GetHealthPanel();
    ReleasePrey();
}

// A release that ends no meal (the button was pressed with nothing to eat) leaves the locks alone.
void PlayerController::StopEating() {
    if (!isEating)
        return;
    canAct = true;
    canMove = true;
    isEating = false;
    PlayIdle();
    if (platform::AudioSource* loop = eatingLoop.Get())
        loop->Stop();
}

void PlayerController::EatingStep() {
    if (isEating) {
        if (platform::Rigidbody* body = myRigidbody.Get())
            body->SetVelocity(platform::Vec3(0.0f));
        eatCompletionAmount += kEatStep;
        if (platform::Slider* slider = eatSlider.Get())
            slider->SetValue(eatCompletionAmount);
        if (eatCompletionAmount >= 1.0f)
            EatingComplete();
    } else if (eatCompletionAmount > 0.0f) {
        eatCompletionAmount = std::max(0.0f, eatCompletionAmount - kEatDecay);
        if (platform::Slider* slider = eatSlider.Get())
            slider->SetValue(eatCompletionAmount);
    }
}

void PlayerController::EatingComplete() {
    platform::GameObject* food = curObjectToEat.Get();
    // The food is offered again by the detector when it is still there, so none is kept meanwhile: an
    // eaten crop or moved plant must not stay the food.
    curObjectToEat.Reset();
    eatCompletionAmount = 0.0f;
    isEating = false;
    if (platform::Slider* slider = eatSlider.Get())
        slider->SetValue(0.0f);
    platform::PlayClipAtPoint(scene(), chewSoundClip, transform().position());
    if (platform::AudioSource* loop = eatingLoop.Get())
        loop->Stop();
    SimManager* sm = Manager();
    if (food && sm) {
        if (food->CompareTag("Enemy")) {
            EnemyAggressiveScript* carcass = AnimalOf(food);
            if (carcass && carcass->eatenLevel > 0) {
                carcass->LoseEatLevel();
                sm->EatEnemy(food, false);
            }
        } else if (food->CompareTag("Crop")) {
            curObjectToEat = food;
            EatEgg();
            curObjectToEat.Reset();
        } else if (food->CompareTag("GrassEdible")) {
            sm->EatGrass();
            sm->RepositionGrass(food->GetComponent<GrassMover>(), kNearMoverTag);
        }
    }
    PlayIdle();
    if (eatButton)
        eatButton->SetActive(false);
    ToggleEatCollider();
    canMove = true;
    canAct = true;
}

// Swallowing a crop whole.
void PlayerController::EatEgg() {
    CrossFade(swallowClipName, 0.5f);
    platform::PlayClipAtPoint(scene(), chewSoundClip, transform().position());
    if (SimManager* sm = Manager())
        sm->EatCrop();
    if (platform::GameObject* food = curObjectToEat.Get())
        if (auto* crop = food->GetComponent<CropScript>())
            crop->CropEaten();
}

void PlayerController::CancelEating() {
    isEating = false;
    curObjectToEat.Reset();
    eatCompletionAmount = 0.0f;
    if (platform::Slider* slider = eatSlider.Get())
        slider->SetValue(0.0f);
    if (eatButton)
        eatButton->SetActive(false);
    canMove = true;
    canAct = true;
    if (platform::AudioSource* loop = eatingLoop.Get())
        loop->Stop();
}

// Off and on again, so food still in reach is offered anew.
void PlayerController::ToggleEatCollider() {
    if (platform::Collider* eat = eatCollider.Get())
        eat->SetEnabled(false);
    WM_CANCEL_INVOKE(EatColliderOn);
    WM_INVOKE(EatColliderOn, kEatColliderOffSeconds);
}

void PlayerController::EatColliderOn() {
    if (platform::Collider* eat = eatCollider.Get())
        eat->SetEnabled(true);
}
