#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class Camera;

// Keeps its widget's pivot over a 3D node. The Hud places it in the PostLate phase, after the cameras'
// late hooks, through whichever camera is the main one at that moment (it changes with first person and
// the kick). A node behind the camera is flagged and the widget left where it was, since its projection
// would land mirrored on the screen. Only shown widgets are placed.
class FollowWidget : public Component {
public:
    Vec3 worldOffset{0.0f}; // added to the node's world position

    void SetTarget(Transform* node);
    void ClearTarget() { target_.Reset(); }
    // False once the node is gone (or is being destroyed): a pooled panel reads that as free.
    bool hasTarget() const { return target() != nullptr; }
    Transform* target() const;
    bool isBehindCamera() const { return behind_; }
    // The projected point of the last placement, z the distance in front of the camera.
    Vec3 lastScreenPoint() const { return lastScreen_; }

    // Projects now. Returns false when there is no target, no camera, or the node is behind the camera.
    bool Place();
    // The same through a camera the caller already looked up (the Hud finds the main one once a pass).
    bool Place(const Camera* camera);

    void Awake() override;

private:
    ObjectRef target_;
    bool behind_ = false;
    Vec3 lastScreen_{0.0f};
};

} // namespace platform
