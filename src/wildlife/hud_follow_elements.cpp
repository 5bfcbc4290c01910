/*
 * Tells whether a panel can be borrowed; one without a follow widget does not count as free.
 */
#include "wildlife/hud_follow_elements.h"

#include "platform/hud/follow_widget.h"

bool HUDFollowElements::IsFree() const {
    platform::FollowWidget* f = followScript.Get();
    return f && !f->hasTarget();
}
