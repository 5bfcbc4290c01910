/*
 * Finds the collision objects whose Bullet bounding volume a ray meets, keeping a tree and a
 * packed list of boxes for each layer. An entry's leaf is meant to contain Bullet's volume for its
 * object, with slack for moving ones, so leaves only narrow the search and Bullet's own volume
 * decides a ray hit. Added and touched objects go on a watch list, and the next query that finds
 * the index stale refits their leaves before reading them. Gather collects the objects near a
 * region once, and RayAmong then tests rays against that list without the trees.
 */
#include "platform/physics/cast_index.h"

#include "platform/physics/layer_mask.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// How far a moving object's leaf reaches past Bullet's volume, so the tree is not rebuilt every step.
constexpr btScalar kMovingSlack = 0.25f;
// Layers with no more objects than this are read as a list.
constexpr size_t kListedLayer = 40;

// The cast holds only for a world whose broadphase is a btDbvtBroadphase, and the object must
// already have its handle; Add checks for the handle.
const btDbvtProxy& ProxyOf(const btCollisionObject& co) {
    return *static_cast<const btDbvtProxy*>(co.getBroadphaseHandle());
}

// Bullet keeps an object's volume exact once it sits in the fixed set; it leaves that set only when Bullet
// bounds it again, which it does while stepping only for active objects.
bool Settled(const btCollisionObject& co) {
    // STAGECOUNT marks the broadphase's fixed set. An active object may be bounded again in the
    // next step, so it does not count as settled even there.
    return ProxyOf(co).stage == btDbvtBroadphase::STAGECOUNT && !co.isActive();
}

// A moving object spanning 0 to 1 on an axis gets a leaf from -0.25 to 1.25, and can shift by up
// to 0.25 before the leaf must be replaced.
btDbvtVolume Grown(const btDbvtVolume& v, bool moving) {
    if (!moving)
        return v;
    const btVector3 slack(kMovingSlack, kMovingSlack, kMovingSlack);
    return btDbvtVolume::FromMM(v.Mins() - slack, v.Maxs() + slack);
}

} // namespace

// The ray as Bullet's world query sets it up, and its test of a leaf, on Bullet's volume for the object.
struct CastIndex::RayTest : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    const std::vector<Entry>* entries = nullptr;
    std::vector<uint32_t>* out = nullptr;
    btVector3 from, inverse;
    unsigned int signs[3];
    btScalar lambdaMax;

    // The arithmetic follows Bullet's so that both agree on borderline boxes. For a ray from the
    // origin to (0, 0, -10) the direction is (0, 0, -1), the inverse is large, large and -1, signs
    // are 0, 0, 1 and lambdaMax is the length, 10.
    RayTest(const btVector3& rayFrom, const btVector3& rayTo) : from(rayFrom) {
        btVector3 dir = rayTo - rayFrom;
        dir.normalize();
        inverse.setValue(dir[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[0],
                         dir[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[1],
                         dir[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[2]);
        signs[0] = inverse[0] < 0.0;
        signs[1] = inverse[1] < 0.0;
        signs[2] = inverse[2] < 0.0;
        lambdaMax = dir.dot(rayTo - rayFrom);
    }

    // Bullet's own walk passes no box for a ray; its bounds are the volume less nothing.
    bool Meets(const btDbvtVolume& v) const {
        const btVector3 none(0, 0, 0);
        btVector3 bounds[2] = {v.Mins() - none, v.Maxs() - none};
        btScalar tmin = 1.f, lambdaMin = 0.f;
        return btRayAabb2(from, inverse, signs, bounds, tmin, lambdaMin, lambdaMax);
    }

    // The tree walk calls this for leaves the ray meets. A leaf may be larger than the object's
    // real bounds, so the test is repeated on Bullet's volume; without it the slack would add
    // hits.
    void Process(const btDbvtNode* leaf) override {
        auto index = static_cast<uint32_t>(leaf->dataAsInt);
        if (Meets((*entries)[index].proxy->leaf->volume))
            out->push_back(index);
    }
};

namespace {

// The box around the segment, with room for the rounding of Bullet's test, only spares that test.
void RoomBox(const btVector3& from, const btVector3& to, btVector3& low, btVector3& high) {
    low = from;
    high = from;
    low.setMin(to);
    high.setMax(to);
    for (int axis = 0; axis < 3; ++axis) {
        // The room grows with the coordinates, as float rounding does: an axis running from 0 to
        // 100 gets 0.001 + 0.001, so the box spans -0.002 to 100.002.
        btScalar room =
            btScalar(1e-3) + btScalar(1e-5) * std::max(std::fabs(from[axis]), std::fabs(to[axis]));
        low[axis] -= room;
        high[axis] += room;
    }
}

} // namespace

// The index stored on the object is only a hint. It counts when the entry there points back at the
// same object, which rules out unset, foreign and outdated indices. The returned pointer lasts
// until entries_ grows.
CastIndex::Entry* CastIndex::EntryOf(const btCollisionObject& co) {
    int index = co.getUserIndex3();
    if (index < 0 || static_cast<size_t>(index) >= entries_.size() ||
        entries_[static_cast<size_t>(index)].co != &co)
        return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

// Does nothing for an object already indexed, one without a broadphase handle or a layer out of
// range. The entry keeps raw pointers to the object and its proxy, so the object must be removed
// from the index before a query that follows the end of either.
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
    // A reused entry may still have watched set from its former object. It is left as it is,
    // because the index is then still in watch_ and must not be listed twice.
    Entry& e = entries_[index];
    e.co = &co;
    e.proxy = &ProxyOf(co);
    e.order = order;
    e.layer = static_cast<uint8_t>(layer);
    e.moving = moving;
    ++versions_[e.layer];
    movingCount_[e.layer] += moving;
    btDbvt& tree = trees_[e.layer];
    const btDbvtVolume grown = Grown(e.proxy->leaf->volume, moving);
    e.leaf = tree.insert(grown, nullptr);
    e.leaf->dataAsInt = static_cast<int>(index);
    occupied_ |= 1u << e.layer;
    auto& members = members_[e.layer];
    // slot is the entry's place in both members_ and boxes_, which must stay parallel.
    e.slot = static_cast<uint32_t>(members.size());
    members.push_back(index);
    boxes_[e.layer].push_back(Box{grown.Mins(), grown.Maxs()});
    co.setUserIndex3(static_cast<int>(index));
    Watch(index);
}

void CastIndex::Remove(btCollisionObject& co) {
    Entry* e = EntryOf(co);
    if (!e)
        return;
    btDbvt& tree = trees_[e->layer];
    tree.remove(e->leaf);
    ++versions_[e->layer];
    movingCount_[e->layer] -= e->moving;
    if (tree.empty())
        occupied_ &= ~(1u << e->layer);
    auto& members = members_[e->layer];
    auto& boxes = boxes_[e->layer];
    // The last member fills the hole, so removal needs no shifting: taking A out of A, B, C leaves
    // C, B, with C's slot now 0. This upsets the list's order, which is one reason results are
    // sorted. When the entry is itself the last, it is copied onto itself and popped.
    uint32_t moved = members.back();
    members[e->slot] = moved;
    boxes[e->slot] = boxes.back();
    entries_[moved].slot = e->slot;
    members.pop_back();
    boxes.pop_back();
    co.setUserIndex3(-1);
    // A null co marks the entry as free; Refresh and Covers skip such entries before they read the
    // proxy or leaf.
    e->co = nullptr;
    e->proxy = nullptr;
    e->leaf = nullptr;
    // A watched entry stays listed until the next refresh drops it (or its slot's next user keeps it).
    free_.push_back(static_cast<uint32_t>(e - entries_.data()));
}

// Puts a settled object back on the watch list. Refresh has stopped looking at it, so a change to
// its bounds would otherwise go unseen.
void CastIndex::Touch(btCollisionObject& co) {
    if (Entry* e = EntryOf(co))
        Watch(static_cast<uint32_t>(e - entries_.data()));
}

void CastIndex::Watch(uint32_t index) {
    // Set even for an entry already listed, since its bounds may have changed after the last
    // refresh.
    stale_ = true;
    Entry& e = entries_[index];
    if (e.watched)
        return;
    e.watched = true;
    watch_.push_back(index);
}

// The tree, the packed box and the version change together. A box left behind would make the list
// path of Ray miss the object. The copy is there because Bullet's update takes a volume it may
// modify.
void CastIndex::SetLeaf(Entry& e, const btDbvtVolume& v) {
    btDbvtVolume volume = v;
    trees_[e.layer].update(e.leaf, volume);
    boxes_[e.layer][e.slot] = Box{v.Mins(), v.Maxs()};
    ++versions_[e.layer];
}

// Refits the watched leaves and compacts watch_ in place. Moving entries stay watched for good;
// others leave once Bullet's volume for them is settled.
void CastIndex::Refresh() {
    stale_ = false;
    size_t kept = 0;
    for (uint32_t index : watch_) {
        Entry& e = entries_[index];
        if (!e.co) {
            e.watched = false;
            continue;
        }
        const btDbvtVolume& now = e.proxy->leaf->volume;
        // A leaf is replaced only when it no longer contains the object. With a leaf from -0.25 to
        // 1.25, bounds of 0.2 to 1.2 change nothing, while 0.3 to 1.3 give a new leaf from 0.05 to
        // 1.55.
        if (!e.leaf->volume.Contain(now))
            SetLeaf(e, Grown(now, e.moving));
        if (!e.moving && Settled(*e.co)) {
            e.watched = false;
            continue;
        }
        watch_[kept++] = index;
    }
    watch_.resize(kept);
}

// Checks the rule Ray depends on, over every live entry and not just the watched ones: an object
// reaching outside its leaf could be missed.
bool CastIndex::Covers() {
    if (stale_)
        Refresh();
    for (const Entry& e : entries_)
        if (e.co && !e.leaf->volume.Contain(e.proxy->leaf->volume))
            return false;
    return true;
}

// The result is a shared buffer, overwritten by the next Ray or RayAmong.
const std::vector<btCollisionObject*>& CastIndex::Ray(const btVector3& from, const btVector3& to,
                                                      uint32_t mask) {
    if (stale_)
        Refresh();
    hits_.clear();
    uint32_t layers = mask & occupied_;
    if (layers == 0)
        return hits_;
    found_.clear();
    RayTest test(from, to);
    test.entries = &entries_;
    test.out = &found_;
    const btVector3 none(0, 0, 0);
    btVector3 low, high;
    RoomBox(from, to, low, high);
    // rest &= rest - 1 clears the lowest set bit, so a mask of binary 10100 visits layer 2, then
    // layer 4.
    for (uint32_t rest = layers; rest != 0; rest &= rest - 1) {
        auto layer = static_cast<size_t>(__builtin_ctz(rest));
        const auto& members = members_[layer];
        if (members.size() <= kListedLayer) {
            // A leaf holds Bullet's volume, so a leaf clear of the segment's box spares reading Bullet's.
            const Box* boxes = boxes_[layer].data();
            const uint32_t* ids = members.data();
            const size_t count = members.size();
            const btScalar lx = low.x(), ly = low.y(), lz = low.z();
            const btScalar hx = high.x(), hy = high.y(), hz = high.z();
            for (size_t k = 0; k < count; ++k) {
                const Box& b = boxes[k];
                // The packed boxes are read in sequence, and only those that overlap cost a jump
                // through entry and proxy to Bullet's volume.
                if (b.low.x() > hx || b.high.x() < lx || b.low.z() > hz || b.high.z() < lz ||
                    b.low.y() > hy || b.high.y() < ly)
                    continue;
                uint32_t index = ids[k];
                const btDbvtVolume& v = entries_[index].proxy->leaf->volume;
                const btVector3 &lo = v.Mins(), &hi = v.Maxs();
                if (lo.x() > hx || hi.x() < lx || lo.y() > hy || hi.y() < ly || lo.z() > hz || hi.z() < lz)
                    continue;
                if (test.Meets(v))
                    found_.push_back(index);
            }
            continue;
        }
        const btDbvt& tree = trees_[layer];
        // The walk tests nodes against the ray and hands the leaves it meets to test.Process,
        // which fills found_.
        tree.rayTestInternal(tree.m_root, test.from, to, test.inverse, test.signs, test.lambdaMax, none, none,
                             stack_, test);
    }
    // Neither the tree walk nor the member lists keep a fixed order, so sorting by the order given
    // to Add makes the result independent of both.
    if (found_.size() > 1)
        std::sort(found_.begin(), found_.end(),
                  [&](uint32_t a, uint32_t b) { return entries_[a].order < entries_[b].order; });
    for (uint32_t index : found_)
        hits_.push_back(entries_[index].co);
    return hits_;
}

// Refreshes first so that pending leaf changes are counted. An object moving within its slack
// changes no version, so an equal version does not mean that nothing moved; Moves tells whether
// the mask holds moving objects at all.
uint64_t CastIndex::Version(uint32_t mask) {
    if (stale_)
        Refresh();
    return SumOverLayers(versions_, mask);
}

bool CastIndex::Moves(uint32_t mask) const {
    for (uint32_t rest = mask; rest != 0; rest &= rest - 1)
        if (movingCount_[static_cast<size_t>(__builtin_ctz(rest))] != 0)
            return true;
    return false;
}

// Tests the leaves, not Bullet's volumes, so a moving object is included with its slack and the
// list still covers it while it stays inside its leaf. Boxes that only touch count as overlapping.
void CastIndex::Gather(const btVector3& low, const btVector3& high, uint32_t mask,
                       std::vector<btCollisionObject*>& out) {
    if (stale_)
        Refresh();
    out.clear();
    found_.clear();
    for (uint32_t rest = mask & occupied_; rest != 0; rest &= rest - 1) {
        auto layer = static_cast<size_t>(__builtin_ctz(rest));
        for (uint32_t index : members_[layer]) {
            const btDbvtVolume& v = entries_[index].leaf->volume;
            const btVector3 &lo = v.Mins(), &hi = v.Maxs();
            if (lo.x() > high.x() || hi.x() < low.x() || lo.y() > high.y() || hi.y() < low.y() ||
                lo.z() > high.z() || hi.z() < low.z())
                continue;
            found_.push_back(index);
        }
    }
    std::sort(found_.begin(), found_.end(),
              [&](uint32_t a, uint32_t b) { return entries_[a].order < entries_[b].order; });
    for (uint32_t index : found_)
        out.push_back(entries_[index].co);
}

// Agrees with Ray only for segments inside the box given to Gather, with the same mask. It does
// not refresh, the listed objects must still have their proxies, and near must not be the buffer
// returned by Ray, which is cleared first.
const std::vector<btCollisionObject*>& CastIndex::RayAmong(const btVector3& from, const btVector3& to,
                                                           const std::vector<btCollisionObject*>& near) {
    // Bullet's own ray-box test on Bullet's volume, as for a leaf a walk reaches, in the order gathered.
    hits_.clear();
    RayTest test(from, to);
    for (btCollisionObject* co : near)
        if (test.Meets(ProxyOf(*co).leaf->volume))
            hits_.push_back(co);
    return hits_;
}

} // namespace platform
