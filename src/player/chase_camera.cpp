/*
 * Places a camera behind a followed object once per frame. Update finds the target and fades
 * objects as the camera nears; LateUpdate does the rest in a fixed order: sort the fingers, pinch,
 * drag, smooth the angles, check for obstacles, then set the transform. Input and the public
 * setters write the wanted values, originRotation and _wanted_distance, and the shown ones,
 * _input_rotation and distance, ease after them. Pinch runs before Drag because it sets the
 * _zooming flag that makes Drag stand aside.
 */
#include "player/chase_camera.h"

#include <algorithm>
#include <cmath>

#include "core/save_keys.h"
#include "platform/hud/hud.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/store/key_value_store.h"

namespace {

bool Began(const platform::Touch& t) {
    return t.phase == platform::TouchPhase::Began;
}
bool Moved(const platform::Touch& t) {
    return t.phase == platform::TouchPhase::Moved;
}
bool Ended(const platform::Touch& t) {
    return t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Canceled;
}
float ScreenDistance(const platform::Touch& a, const platform::Touch& b) {
    platform::Vec2 d = a.position - b.position;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

} // namespace

// A stored style of 1 means free; with another value or no store, lockedCamera keeps its set
// value. The shown values start equal to the wanted ones, so the camera does not glide in at the
// start.
void ChaseCamera::Awake() {
    _wanted_distance = distance;
    _input_rotation = originRotation;
    if (scene().hasStore() && scene().store().GetInt(SaveKeys::CameraStyle()) == 1)
        lockedCamera = false;
}

void ChaseCamera::Update() {
    if (target && !_invisibleTarget) {
        platform::GameObject& pivot = scene().CreateObject("ChaseCameraPivot");
        pivot.transform().SetPosition(target->transform().position());
        _invisibleTarget = &pivot;
    }
    if (target) {
        // Opaque from fadeDistance + 1 outwards and clear at fadeDistance: with 1.5, a distance of
        // 2.0 gives 0.5. With fading off, alpha is still written as 1.
        float alpha = fadeObjects ? platform::math::Clamp(distance - fadeDistance, 0.0f, 1.0f) : 1.0f;
        for (const platform::Ref<platform::Renderer>& r : objectsToFade) {
            platform::Renderer* renderer = r.Get();
            if (!renderer)
                continue;
            // The shared material: the horse's own, which its coat colour and tint also edit.
            for (int slot = 0; slot < renderer->materialCount(); ++slot)
                if (platform::Material* m = renderer->sharedMaterial(slot))
                    m->color.a = alpha;
        }
    }
    if (!target && !targetTag.empty())
        target = scene().FindWithTag(targetTag);
}

// Rebuilds the map from the current touches, so lifted fingers drop out. A finger's answer is
// taken when it begins, or when it is first seen, and carried over after that.
void ChaseCamera::NoteTouches() {
    platform::Hud* hud = scene().GetSystem<platform::Hud>();
    std::map<int, bool> seen;
    for (const platform::Touch& t : scene().input().touches()) {
        auto it = fingerOnHud_.find(t.fingerId);
        bool onHud = it != fingerOnHud_.end() ? it->second : false;
        if (Began(t) || it == fingerOnHud_.end())
            onHud = hud && hud->IsPointOverWidget(t.position);
        seen[t.fingerId] = onHud;
    }
    fingerOnHud_ = std::move(seen);
}

void ChaseCamera::Pinch(const std::vector<const platform::Touch*>& free, bool anyOnHud) {
    if (scene().input().touchCount() <= 1) {
        _zooming = false;
        return;
    }
    // Leaves _zooming as it was, so a pinch in progress still blocks dragging until one finger at
    // most is down.
    if (anyOnHud || free.size() < 2 || Ended(*free[0]) || Ended(*free[1]))
        return;
    _zooming = true;
    float d = ScreenDistance(*free[0], *free[1]);
    // A new finger just sets the baseline, or the zoom would jump. Later, going from 200 to 300
    // apart at zoomSpeed 0.01 adds 1.0 to the wanted distance.
    if (Began(*free[0]) || Began(*free[1])) {
        _previous_distance = d;
    } else if (Moved(*free[0]) || Moved(*free[1])) {
        float change = (d - _previous_distance) * zoomSpeed;
        _wanted_distance += zoomInvert ? -change : change;
        _previous_distance = d;
    }
}

// Returns whether a touch is holding the camera, which stops the orbit's own turning. That
// includes a finger on the HUD, though it turns nothing.
bool ChaseCamera::Drag(const std::vector<const platform::Touch*>& free) {
    if (!allowRotation || !_controllable || scene().input().touchCount() < 1 || _zooming)
        return false;
    if (free.empty())
        return true;
    const platform::Touch& t = *free.back();
    if (Moved(t)) {
        // Screen y runs down; a finger moving up tilts the view up, as on a y-up screen.
        float upDelta = -t.deltaPosition.y;
        platform::Vec2 turned = originRotation;
        turned.x += t.deltaPosition.x * (invertX ? -kDragYawPerPixel : kDragYawPerPixel);
        turned.y += upDelta * (invertY ? kDragPitchPerPixel : -kDragPitchPerPixel);
        // An infinite turn would leave the camera, and the horse it steers, facing NaN for good.
        if (std::isfinite(turned.x) && std::isfinite(turned.y))
            originRotation = turned;
    }
    originRotation.y = platform::math::Clamp(originRotation.y, minAngle, maxAngle);
    return true;
}

void ChaseCamera::LateUpdate() {
    platform::GameObject* followed = target.Get();
    if (!followed)
        return;
    platform::GameObject* pivot = allowPanning && _invisibleTarget ? _invisibleTarget.Get() : followed;
    platform::Transform& p = pivot->transform();
    float dt = scene().time().deltaTime;

    // Must come first: the loop below reads this frame's answer for each finger.
    NoteTouches();
    std::vector<const platform::Touch*> free;
    bool anyOnHud = false;
    for (const platform::Touch& t : scene().input().touches()) {
        if (fingerOnHud_[t.fingerId])
            anyOnHud = true;
        else
            free.push_back(&t);
    }

    if (_controllable)
        Pinch(free, anyOnHud);
    _wanted_distance = platform::math::Clamp(_wanted_distance, minDistance, maxDistance);

    // Drag stands first in the condition so that it runs in both modes.
    if (!Drag(free) && isOrbiting)
        originRotation.x -= kOrbitTurnPerFrame;

    if (lockedCamera && !isOrbiting)
        p.SetRotation(platform::math::Euler(0.0f, originRotation.x, 0.0f));

    // One long drag can turn many times round in a frame.
    if (std::fabs(originRotation.x) > 180.0f)
        originRotation.x = std::remainder(originRotation.x, 360.0f);
    // Keeps the easing on the short way round. Shown 170 and wanted 181, wrapped to -179, differ
    // by 349; shown becomes -190 and has 11 degrees to go.
    if (_input_rotation.x - originRotation.x > 180.0f)
        _input_rotation.x -= 360.0f;
    else if (_input_rotation.x - originRotation.x < -180.0f)
        _input_rotation.x += 360.0f;

    returnSmoothing = platform::math::Clamp(returnSmoothing, 1.0f, 9999.0f);
    // At 3.0 and a 0.02 s frame, 6% of the gap is closed; the clamp stops a long frame from
    // overshooting.
    float follow = platform::math::Clamp01(returnSmoothing * dt);
    _input_rotation += (originRotation - _input_rotation) * follow;
    _rotation = platform::math::Euler(_input_rotation.y, _input_rotation.x, 0.0f);

    platform::Vec2 o = targetOffset;
    if (isOrbiting) {
        platform::Vec3 turned = transform().rotation() * platform::Vec3(targetOffset.x, targetOffset.y, 0.0f);
        o = platform::Vec2(turned.x, turned.y);
    }

    distance = platform::math::Clamp(platform::math::Lerp(distance, _wanted_distance, dt * zoomSmoothing),
                                     minDistance, maxDistance);

    platform::Vec3 pivotPos = p.position();
    platform::Quat pivotRot = p.rotation();
    if (!isOrbiting) {
        // The line runs 0.2 past the wanted distance, not the current one. A hit pulls the camera
        // in at once, 0.5 short of it: a hit 4.0 away gives 3.5. Once the way is clear, the Lerp
        // above eases it back out.
        if (platform::PhysicsWorld* physics = scene().GetSystem<platform::PhysicsWorld>()) {
            platform::Vec3 start = pivotPos + pivotRot * platform::Vec3(targetOffset.x, targetOffset.y, 0.0f);
            platform::Vec3 end = start + _rotation * platform::Vec3(0.0f, 0.0f, -0.2f - _wanted_distance);
            platform::RaycastHit hit;
            if (physics->Linecast(start, end, hit, collisionLayers))
                distance =
                    platform::math::Clamp(platform::math::Distance(start, hit.point) - 0.5f, 0.7f, 10.0f);
        }
    }

    transform().SetPositionAndRotation(pivotPos + pivotRot * platform::Vec3(o.x, o.y, 0.0f) +
                                           _rotation * platform::Vec3(0.0f, 0.0f, -distance),
                                       _rotation);
}

void ChaseCamera::LockCamera() {
    lockedCamera = true;
    if (scene().hasStore())
        scene().store().SetInt(SaveKeys::CameraStyle(), 0);
    platform::PlayClipAtPoint(scene(), volumeUpSoundClip, platform::Vec3(0.0f));
}

void ChaseCamera::FreeCamera() {
    lockedCamera = false;
    if (scene().hasStore())
        scene().store().SetInt(SaveKeys::CameraStyle(), 1);
    platform::PlayClipAtPoint(scene(), volumeDownSoundClip, platform::Vec3(0.0f));
}

// Leaving orbit restores the height from SetYOffset, while the wanted distance stays at its last
// value.
void ChaseCamera::SetOrbitMode(bool isInOrbit) {
    isOrbiting = isInOrbit;
    if (isInOrbit) {
        _wanted_distance = kOrbitDistance;
        targetOffset.y = kOrbitYOffset;
    } else {
        targetOffset.y = curYOffset;
    }
}

void ChaseCamera::SetYOffset(float newOffset) {
    curYOffset = newOffset;
    targetOffset.y = newOffset;
}

void ChaseCamera::ExternallyEditRotation(float rotationToAdd) {
    originRotation.x += rotationToAdd;
}

void ChaseCamera::SetNewRotation(float newRotY) {
    originRotation.x = newRotY;
}

// Blocks drags but not pinches, so zooming still works.
void ChaseCamera::SetIsLockedOn(bool isLockedOn) {
    allowRotation = !isLockedOn;
}
