#include "platform/physics/cast_index.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <algorithm>

namespace platform {

namespace {

bool SameVolume(const btDbvtVolume& a, const btDbvtVolume& b) {
    const btVector3 &amin = a.Mins(), &amax = a.Maxs(), &bmin = b.Mins(), &bmax = b.Maxs();
    return amin.x() == bmin.x() && amin.y() == bmin.y() && amin.z() == bmin.z() && amax.x() == bmax.x() &&
           amax.y() == bmax.y() && amax.z() == bmax.z();
}

const btDbvtProxy& ProxyOf(const btCollisionObject& co) {
    return *static_cast<const btDbvtProxy*>(co.getBroadphaseHandle());
}

// Bullet keeps an object's volume exact once it sits in the fixed set; it leaves that set only when Bullet
// bounds it again, which it does while stepping only for active objects.
bool Settled(const btCollisionObject& co) {
    return ProxyOf(co).stage == btDbvtBroadphase::STAGECOUNT && !co.isActive();
}

struct Collector : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    std::vector<uint32_t>* out = nullptr;
    void Process(const btDbvtNode* leaf) override { out->push_back(static_cast<uint32_t>(leaf->dataAsInt)); }
};

} // namespace

const btDbvtVolume& CastIndex::BulletVolume(const btCollisionObject& co) {
    return ProxyOf(co).leaf->volume;
}

CastIndex::Entry* CastIndex::EntryOf(const btCollisionObject& co) {
    int index = co.getUserIndex3();
    if (index < 0 || static_cast<size_t>(index) >= entries_.size() ||
        entries_[static_cast<size_t>(index)].co != &co)
        return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

void CastIndex::Add(btCollisionObject& co, int layer, uint32_t order, bool moving) {
    if (EntryOf(co) || !co.getBroadphaseHandle() || layer < 0 || layer >= kLayers)
        return;
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[index];
    e.co = &co;
    e.order = order;
    e.layer = static_cast<uint8_t>(layer);
    e.moving = moving;
    btDbvt& tree = trees_[e.layer];
    e.leaf = tree.insert(BulletVolume(co), nullptr);
    e.leaf->dataAsInt = static_cast<int>(index);
    occupied_ |= 1u << e.layer;
    co.setUserIndex3(static_cast<int>(index));
    Watch(index);
}

void CastIndex::Remove(btCollisionObject& co) {
    Entry* e = EntryOf(co);
    if (!e)
        return;
    btDbvt& tree = trees_[e->layer];
    tree.remove(e->leaf);
    if (tree.empty())
        occupied_ &= ~(1u << e->layer);
    co.setUserIndex3(-1);
    e->co = nullptr;
    e->leaf = nullptr;
    // A watched entry stays listed until the next refresh drops it (or its slot's next user keeps it).
    free_.push_back(static_cast<uint32_t>(e - entries_.data()));
}

void CastIndex::Touch(btCollisionObject& co) {
    if (Entry* e = EntryOf(co))
        Watch(static_cast<uint32_t>(e - entries_.data()));
}

void CastIndex::Watch(uint32_t index) {
    stale_ = true;
    Entry& e = entries_[index];
    if (e.watched)
        return;
    e.watched = true;
    watch_.push_back(index);
}

void CastIndex::Refresh() {
    stale_ = false;
    size_t kept = 0;
    for (uint32_t index : watch_) {
        Entry& e = entries_[index];
        if (!e.co) {
            e.watched = false;
            continue;
        }
        const btDbvtVolume& now = BulletVolume(*e.co);
        if (!SameVolume(now, e.leaf->volume)) {
            btDbvtVolume copy = now;
            trees_[e.layer].update(e.leaf, copy);
        }
        if (!e.moving && Settled(*e.co)) {
            e.watched = false;
            continue;
        }
        watch_[kept++] = index;
    }
    watch_.resize(kept);
}

bool CastIndex::Mirrors() {
    if (stale_)
        Refresh();
    for (const Entry& e : entries_)
        if (e.co && !SameVolume(BulletVolume(*e.co), e.leaf->volume))
            return false;
    return true;
}

const std::vector<btCollisionObject*>& CastIndex::Ray(const btVector3& from, const btVector3& to,
                                                      uint32_t mask) {
    if (stale_)
        Refresh();
    hits_.clear();
    uint32_t layers = mask & occupied_;
    if (layers == 0)
        return hits_;
    // The ray's set-up and box test are Bullet's own (its world ray query), so the same volumes pass.
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inverse(dir[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[0],
                      dir[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[1],
                      dir[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[2]);
    unsigned int signs[3] = {inverse[0] < 0.0, inverse[1] < 0.0, inverse[2] < 0.0};
    btScalar lambdaMax = dir.dot(to - from);
    const btVector3 none(0, 0, 0);

    found_.clear();
    Collector collect;
    collect.out = &found_;
    for (uint32_t rest = layers; rest != 0; rest &= rest - 1) {
        const btDbvt& tree = trees_[static_cast<size_t>(__builtin_ctz(rest))];
        tree.rayTestInternal(tree.m_root, from, to, inverse, signs, lambdaMax, none, none, stack_, collect);
    }
    if (found_.size() > 1)
        std::sort(found_.begin(), found_.end(),
                  [&](uint32_t a, uint32_t b) { return entries_[a].order < entries_[b].order; });
    for (uint32_t index : found_)
        hits_.push_back(entries_[index].co);
    return hits_;
}

} // namespace platform
