#pragma once

// The casts' own view of the broadphase: one tree per layer, so a ray walks only the layers its mask names
// instead of every small trigger in the world.
//
// Each leaf holds at least the volume Bullet's broadphase holds for its object, and a leaf the ray reaches is
// tested again on Bullet's volume with Bullet's own ray-box test, so an object is a candidate exactly when
// Bullet's own walk would have offered it; the narrow test is Bullet's, so a hit is the one Bullet's world
// query finds. Candidates are tested in the order given when they were added (ties in distance go to the
// lower), not in the trees' order, which depends on their history.
//
// A layer with few objects is not walked as a tree but read as a list of its leaves' volumes, kept beside
// it, and Bullet's volume only for the leaves the ray's box meets: a few large walls make every node above
// them as large as the world, so a ray would visit most of the tree anyway.
//
// Bullet changes an object's broadphase volume only while stepping (for objects that are active), in
// updateSingleAabb and when the object enters the world. Objects that can move on their own (bodies and the
// volumes riding on them) are checked after every step, and their leaves reach a little past Bullet's
// volumes so that a walk does not move them every step; a static object is watched from its last Touch until
// Bullet has put it in its fixed set and it has gone to sleep.

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class CastIndex {
public:
    static constexpr int kLayers = 32;

    CastIndex() = default;
    CastIndex(const CastIndex&) = delete;
    CastIndex& operator=(const CastIndex&) = delete;

    // `co` must be in the world (it has its broadphase proxy). `order` ranks it among candidates; `moving`
    // marks an object whose volume Bullet may change while stepping.
    void Add(btCollisionObject& co, int layer, uint32_t order, bool moving);
    // Before `co` leaves the world. Nothing happens for an object that was never added.
    void Remove(btCollisionObject& co);
    // Bullet may have changed the object's volume, or is about to while stepping (it was made active).
    void Touch(btCollisionObject& co);
    // A step ran: volumes of active objects may have changed.
    void Stepped() { stale_ = true; }

    // Collects the objects on the layers of `mask` whose volumes the ray from `from` to `to` meets, by
    // order, using Bullet's own ray-box test. The list is reused by the next call.
    const std::vector<btCollisionObject*>& Ray(const btVector3& from, const btVector3& to, uint32_t mask);

    // For casts kept near one place (an animal's ray each frame): changes whenever an object on one of the
    // mask's layers comes, goes or has its leaf moved; whether one of them may move on its own.
    uint64_t Version(uint32_t mask);
    bool Moves(uint32_t mask) const;
    // The objects on the mask's layers whose leaves meet the box, by order.
    void Gather(const btVector3& low, const btVector3& high, uint32_t mask,
                std::vector<btCollisionObject*>& out);
    // What Ray would collect for a ray within that box, from what Gather gave while the version held.
    const std::vector<btCollisionObject*>& RayAmong(const btVector3& from, const btVector3& to,
                                                    const std::vector<btCollisionObject*>& near);

    size_t size() const { return entries_.size() - free_.size(); }
    // Whether every leaf holds Bullet's volume for its object (for checks; walks everything).
    bool Covers();

private:
    struct RayTest;
    struct Entry {
        btCollisionObject* co = nullptr; // null while free
        const btDbvtProxy* proxy = nullptr;
        btDbvtNode* leaf = nullptr;
        uint32_t order = 0;
        uint32_t slot = 0; // in its layer's list
        uint8_t layer = 0;
        bool moving = false;
        bool watched = false;
    };
    Entry* EntryOf(const btCollisionObject& co);
    void Watch(uint32_t index);
    void Refresh();

    // A leaf's volume, copied beside its layer's list so that reading a listed layer walks one array.
    struct Box {
        btVector3 low, high;
    };
    void SetLeaf(Entry& e, const btDbvtVolume& v);

    std::array<btDbvt, kLayers> trees_;
    std::array<uint64_t, kLayers> versions_{};           // changes to each layer's objects and leaves
    std::array<uint32_t, kLayers> movingCount_{};        // its objects that may move on their own
    std::array<std::vector<uint32_t>, kLayers> members_; // each layer's entries, in no order
    std::array<std::vector<Box>, kLayers> boxes_;        // their leaves' volumes, by the same slots
    uint32_t occupied_ = 0;                              // layers whose trees are not empty
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> watch_;
    bool stale_ = false;

    std::vector<uint32_t> found_;
    std::vector<btCollisionObject*> hits_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
};

} // namespace platform
