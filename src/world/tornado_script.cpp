#include "world/tornado_script.h"

#include <algorithm>

#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"
#include "wildlife/enemy_aggressive_script.h"

namespace {

// A tornado's own damage: never a critical, an instant kill, a slow or a poisoning.
void Bite(EnemyAggressiveScript& animal, int damage) {
    animal.Bitten(damage, false, false, false, false);
}

// An animal handed back to its pool leaves no exit behind, so one that is no longer out in the world is
// no longer inside the tornado.
bool StillInside(const platform::Ref<EnemyAggressiveScript>& animal) {
    EnemyAggressiveScript* a = animal.Get();
    return a && a->gameObject().activeInHierarchy();
}

} // namespace

void TornadoScript::Start() {
    if (platform::Rigidbody* body = myRigidbody.Get())
        body->AddForce(transform().forward() * projectileSpeed, platform::ForceMode::VelocityChange);
    WM_INVOKE(StopEffects, kEffectSeconds);
    WM_INVOKE_REPEATING(DamageContents, kDamagePeriod, kDamagePeriod);
}

void TornadoScript::OnTriggerEnter(platform::Collider& other) {
    platform::GameObject& o = other.gameObject();
    if (o.CompareTag("Enemy")) {
        EnemyAggressiveScript* animal = o.GetComponent<EnemyAggressiveScript>();
        if (!animal || animal->dead)
            return;
        std::erase_if(enemyContents, [](const auto& a) { return !StillInside(a); });
        // An animal pooled while inside and sent out again enters anew; it is listed once.
        if (std::find(enemyContents.begin(), enemyContents.end(), platform::Ref(animal)) ==
            enemyContents.end())
            enemyContents.emplace_back(animal);
        Bite(*animal, projectileDamage);
    } else if (o.CompareTag("Player")) {
        hurtPlayer = true;
        myPlayerController = o.GetComponent<PlayerController>();
    }
}

void TornadoScript::OnTriggerExit(platform::Collider& other) {
    platform::GameObject& o = other.gameObject();
    if (o.CompareTag("Enemy")) {
        EnemyAggressiveScript* animal = o.GetComponent<EnemyAggressiveScript>();
        std::erase_if(enemyContents, [animal](const auto& a) { return !a || a.Get() == animal; });
    } else if (o.CompareTag("Player")) {
        hurtPlayer = false;
    }
}

void TornadoScript::DamageContents() {
    std::erase_if(enemyContents, [](const auto& a) { return !StillInside(a); });
    // A bite may beat an animal and send it back to its pool, which changes nothing here until the next
    // tick, but the list is walked over a copy all the same.
    std::vector<platform::Ref<EnemyAggressiveScript>> inside = enemyContents;
    for (const auto& a : inside)
        if (EnemyAggressiveScript* animal = a.Get(); animal && !animal->dead)
            Bite(*animal, projectileDamage);
    if (hurtPlayer)
        if (PlayerController* player = myPlayerController.Get())
            player->HurtPlayer(projectileDamage, true);
}

void TornadoScript::StopEffects() {
    if (platform::ParticleSystem* p = myParticles.Get())
        p->Stop();
    WM_INVOKE(DestroySelf, kFadeSeconds);
}

void TornadoScript::DestroySelf() {
    scene().Destroy(gameObject());
}
