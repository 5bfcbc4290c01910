/*
 * Small independent components that share no state: some act once in Awake, the others each frame
 * in Update, and those that need another object skip their work while it is missing.
 */
#include "world/visual_effects.h"

#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

void RunTexture::Update() {
    platform::Renderer* r = gameObject().GetComponent<platform::Renderer>();
    if (!r)
        return;
    if (platform::Material* m = r->GetMaterial(0))
        m->mainTextureOffset -= platform::Vec2(offsetSpeedX, offsetSpeed);
}

void SelfDestruct::Awake() {
    WM_INVOKE(DestroySelf, kLifetime);
}

void SelfDestruct::DestroySelf() {
    scene().Destroy(gameObject());
}

// sortingOrder is read once, so changing it later has no effect.
void SetSortingLayer::Awake() {
    if (platform::ParticleSystem* p = _particleSystem.Get()) {
        p->sortingLayerName = "Foreground";
        p->sortingOrder = sortingOrder;
    }
    if (platform::Renderer* r = _Renderer.Get())
        r->sortingOrder = sortingOrder;
}

void Billboard::Update() {
    platform::Camera* cam = camera.Get();
    if (!cam)
        cam = platform::Camera::Main(scene());
    if (!cam)
        return;
    platform::Quat view = cam->transform().rotation();
    platform::Transform& self = transform();
    // The aim point lies one unit from the object against the camera's view direction, not at the
    // camera itself, so billboards under one camera stay parallel wherever they stand.
    self.LookAt(self.position() + view * platform::math::kBack, view * platform::math::kUp);
}

void ParticlesIgnoreTimescale::Update() {
    if (platform::ParticleSystem* p = myParticles.Get())
        p->Simulate(scene().time().unscaledDeltaTime, true, false);
}

void MoveCameraToCharacter::Update() {
    if (platform::GameObject* t = Target.Get())
        transform().SetPosition(t->transform().position());
}
