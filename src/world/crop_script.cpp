/*
 * Switches a crop between standing and eaten. CropEaten hides the renderers, turns the collider
 * off, pays the treat and schedules ShowCrop; the travelling sphere's exit, relayed by the sensor
 * on the child, schedules a second call. Whichever comes first restores the crop and clears the
 * flag.
 */
#include "world/crop_script.h"

#include "core/sim_manager.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"

void CropScript::Start() {
    // References wired from the data win; only what is still unset is looked up on the crop's own
    // object.
    if (!myCollider)
        myCollider = gameObject().GetComponent<platform::Collider>();
    if (myRenderers.empty())
        if (auto* own = gameObject().GetComponent<platform::Renderer>())
            myRenderers.emplace_back(own);
}

void CropScript::OnTriggerExit(platform::Collider& other) {
    // Left 30 s after being eaten, the crop is back at 90 s; left at 150 s, the 200 s call comes
    // first.
    if (eaten && other.gameObject().CompareTag("SpawnEnabler"))
        WM_INVOKE(ShowCrop, kRegrowUnwatchedSeconds);
}

void CropScript::CropEaten() {
    ShowRenderers(false);
    if (platform::Collider* c = myCollider.Get())
        c->SetEnabled(false);
    eaten = true;
    if (SimManager* sm = SimManager::instance)
        sm->GainTreat(scene().random().Range(1, 3));
    WM_INVOKE(ShowCrop, kRegrowSeconds);
}

void CropScript::ShowCrop() {
    // Both regrowth calls may be pending; the second finds the crop standing and leaves it.
    if (!eaten)
        return;
    ShowRenderers(true);
    if (platform::Collider* c = myCollider.Get())
        c->SetEnabled(true);
    eaten = false;
}

void CropScript::ShowRenderers(bool shown) {
    for (auto& r : myRenderers)
        if (platform::Renderer* renderer = r.Get())
            renderer->SetEnabled(shown);
}

void CropRegrowSensor::Awake() {
    if (platform::Transform* parent = transform().parent())
        crop_ = parent->gameObject().GetComponent<CropScript>();
}

void CropRegrowSensor::OnTriggerExit(platform::Collider& other) {
    if (CropScript* crop = crop_.Get())
        crop->OnTriggerExit(other);
}
