/*
 * Projects a target node through a camera and moves the widget on the same object to that point.
 * The target is looked up again at every placement, so a node that has gone simply stops the
 * widget.
 */
#include "platform/hud/follow_widget.h"

#include "platform/hud/hud.h"
#include "platform/hud/widget.h"
#include "platform/render/camera.h"

namespace platform {

void FollowWidget::SetTarget(Transform* node) {
    target_ = node ? ObjectRef(&node->gameObject()) : ObjectRef();
    behind_ = false;
}

Transform* FollowWidget::target() const {
    GameObject* o = target_.Get();
    return o && !o->isDestroyed() ? &o->transform() : nullptr;
}

bool FollowWidget::Place() {
    return Place(Camera::Main(scene()));
}

bool FollowWidget::Place(const Camera* camera) {
    Transform* node = target();
    Widget* widget = gameObject().GetComponent<Widget>();
    if (!node || !widget || !camera)
        return false;
    lastScreen_ = camera->WorldToScreenPoint(node->position() + worldOffset);
    // Written as a negation so that a NaN depth also counts as behind. lastScreen_ has been
    // updated by then, even when the widget stays put.
    behind_ = !(lastScreen_.z > 0.0f);
    if (behind_)
        return false;
    widget->SetScreenPosition({lastScreen_.x, lastScreen_.y});
    return true;
}

void FollowWidget::Awake() {
    RequireWidget(gameObject());
    if (Hud* hud = scene().GetSystem<Hud>())
        hud->Track(*this);
}

} // namespace platform
