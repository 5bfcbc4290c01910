/*
 * Exercises the transform hierarchy of a scene: composed poses, reparenting, refused writes,
 * change stamps and active state. The tests build a fresh scene and, where a hierarchy is
 * involved, write at one level and read at another. Reads between writes matter, since they fill
 * the cached values that the next write must invalidate. References to earlier objects stay in use
 * while later ones are created, so the scene must not move its objects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/scene.h"
#include "support/bare_scene.h"

using namespace platform;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

using World = support::BareScene;

TEST(Transform, ChildFollowsParentPoseAndScale) {
    World w;
    Transform& parent = w.scene.CreateObject("p").transform();
    Transform& child = w.scene.CreateObject("c", &parent).transform();
    child.SetLocalPosition({0, 0, 2});
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(math::Euler(0, 90, 0));
    parent.SetLocalScale(Vec3(2.0f));
    // Scale applies first, then rotation, then translation: (0, 0, 2) doubles to (0, 0, 4), the 90
    // degree yaw turns that to (4, 0, 0), and the parent's position brings x to 14.
    ExpectVec(child.position(), {14, 0, 0});
    ExpectVec(child.forward(), {1, 0, 0});
    ExpectVec(parent.InverseTransformPoint(child.position()), {0, 0, 2});
}

TEST(Transform, ReparentingKeepsWorldPoseUnlessAskedNotTo) {
    World w;
    Transform& a = w.scene.CreateObject("a").transform();
    Transform& b = w.scene.CreateObject("b").transform();
    Transform& item = w.scene.CreateObject("item").transform();
    a.SetPosition({5, 0, 0});
    item.SetPosition({1, 2, 3});
    item.SetParent(&a);
    ExpectVec(item.position(), {1, 2, 3});
    // Keeping the world pose rewrites the local one: 1 - 5 = -4 on x.
    ExpectVec(item.localPosition(), {-4, 2, 3});
    item.SetParent(&b, false);
    // With false the local pose is kept instead; b stands at the origin, so the old local (-4, 2,
    // 3) becomes the world position.
    ExpectVec(item.position(), {-4, 2, 3});
    // A cycle is refused.
    b.SetParent(&item);
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(b.childCount(), 1);
    EXPECT_EQ(a.childCount(), 0);
}

TEST(Transform, TranslateRotateAndLookAt) {
    World w;
    Transform& t = w.scene.CreateObject("t").transform();
    t.Rotate(math::kUp, 90.0f);
    // Without a space argument the step follows the object's own axes, so after the yaw local +z
    // points along world +x.
    t.Translate({0, 0, 1});
    ExpectVec(t.position(), {1, 0, 0});
    t.Translate({0, 0, 1}, Space::World);
    ExpectVec(t.position(), {1, 0, 1});
    t.LookAt({1, 0, -5});
    ExpectVec(t.forward(), {0, 0, -1});
    EXPECT_NEAR(t.eulerAngles().y, 180.0f, 1e-3f);
}

TEST(Transform, NonFinitePosesAreRefusedAndTheOldPoseKept) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    World w;
    Transform& parent = w.scene.CreateObject("p").transform();
    parent.SetPosition({0, 1, 0});
    Transform& t = w.scene.CreateObject("t", &parent).transform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalRotation(math::Euler(0, 40, 0));
    t.SetLocalScale(Vec3(2.0f));
    // One table covers world and local setters. Nothing restores the pose between cases, because a
    // refused write must leave position, rotation, scale and stamp as they were for the next one.
    const struct {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"infinite world position",
         [&] {
             t.SetPosition({inf, 0, -inf});
         }},
        {"NaN local position",
         [&] {
             t.SetLocalPosition({0, nan, 0});
         }},
        {"NaN world rotation", [&] { t.SetRotation(Quat(nan, 0, 0, 0)); }},
        {"infinite euler angles",
         [&] {
             t.SetEulerAngles({0, inf, 0});
         }},
        {"infinite scale",
         [&] {
             t.SetLocalScale({1, inf, 1});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t stamp = t.stamp();
        c.set();
        ExpectVec(t.localPosition(), {1, 2, 3});
        EXPECT_NEAR(t.localEulerAngles().y, 40.0f, 1e-3f);
        ExpectVec(t.localScale(), Vec3(2.0f));
        EXPECT_EQ(t.stamp(), stamp) << "a refused write is no write";
    }
}

// Poses read once are cached; each kind of change above a transform must reach every level below it.
TEST(Transform, CachedWorldPosesFollowChangesAboveThem) {
    World w;
    Transform& root = w.scene.CreateObject("root").transform();
    Transform& mid = w.scene.CreateObject("mid", &root).transform();
    Transform& leaf = w.scene.CreateObject("leaf", &mid).transform();
    Transform& other = w.scene.CreateObject("other").transform();
    mid.SetLocalPosition({0, 0, 1});
    leaf.SetLocalPosition({0, 0, 1});
    other.SetPosition({0, 5, 0});
    // This read fills the caches; without it the later checks could pass even if a write failed to
    // invalidate them.
    ExpectVec(leaf.position(), {0, 0, 2});
    uint64_t stamp = leaf.HierarchyStamp();

    root.SetPosition({10, 0, 0});
    ExpectVec(leaf.position(), {10, 0, 2});
    EXPECT_GT(leaf.HierarchyStamp(), stamp);
    root.SetRotation(math::Euler(0, 90, 0));
    // The yaw turns the leaf's offset from root, (0, 0, 2), into (2, 0, 0), giving 10 + 2; the
    // scale of 3 set below stretches it to 6, giving 16.
    ExpectVec(leaf.position(), {12, 0, 0});
    ExpectVec(leaf.forward(), {1, 0, 0});
    root.SetLocalScale(Vec3(3.0f));
    ExpectVec(leaf.position(), {16, 0, 0});
    ExpectVec(leaf.lossyScale(), Vec3(3.0f));

    // Moving the middle after the leaf was read, then reparenting the middle without keeping its pose.
    mid.SetLocalPosition({0, 0, 0});
    // With mid at root's origin only the leaf's own unit offset is left, scaled to 3: 10 + 3 = 13.
    ExpectVec(leaf.position(), {13, 0, 0});
    mid.SetParent(&other, false);
    ExpectVec(leaf.position(), {0, 5, 1});
    ExpectVec(leaf.lossyScale(), Vec3(1.0f));

    // A child taken out of the hierarchy stands at its local pose.
    Transform& loose = w.scene.CreateObject("loose", &leaf).transform();
    loose.SetLocalPosition({1, 0, 0});
    ExpectVec(loose.position(), {1, 5, 1});
    loose.SetParent(nullptr, false);
    ExpectVec(loose.position(), {1, 0, 0});
}

TEST(Transform, StampsReportWritesToAncestors) {
    World w;
    Transform& parent = w.scene.CreateObject("p").transform();
    Transform& child = w.scene.CreateObject("c", &parent).transform();
    uint64_t before = child.HierarchyStamp();
    parent.SetPosition({1, 0, 0});
    EXPECT_GT(child.HierarchyStamp(), before);
    // A parent's write shows in the child's HierarchyStamp but not in the child's own stamp, and
    // stamps of different transforms can be compared for order.
    EXPECT_LT(child.stamp(), parent.stamp());
}

// Activity is cached per object; every change above an object must reach it, however deep.
TEST(Transform, ActivityChangesReachEveryLevelBelowThem) {
    World w;
    GameObject& root = w.scene.CreateObject("root");
    GameObject& mid = w.scene.CreateObject("mid", &root.transform());
    GameObject& leaf = w.scene.CreateObject("leaf", &mid.transform());
    GameObject& off = w.scene.CreateObject("off");
    off.SetActive(false);

    root.SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    // Root comes back on while mid is off, so the leaf's state must take in the whole chain, not
    // just the latest change.
    mid.SetActive(false);
    root.SetActive(true);
    EXPECT_FALSE(leaf.activeInHierarchy()) << "still under an inactive middle";
    mid.SetActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());

    mid.transform().SetParent(&off.transform());
    EXPECT_FALSE(leaf.activeInHierarchy());
    // Nothing above the new object changes between its creation and the check, so its first state
    // must already take in the inactive branch.
    GameObject& born = w.scene.CreateObject("born", &leaf.transform());
    EXPECT_FALSE(born.activeInHierarchy()) << "made under an inactive branch";
    off.SetActive(true);
    EXPECT_TRUE(born.activeInHierarchy());
    mid.transform().SetParent(&root.transform());
    root.SetActive(false);
    EXPECT_FALSE(born.activeInHierarchy());
    EXPECT_TRUE(off.activeInHierarchy());
}

TEST(Transform, ActivityFollowsTheHierarchy) {
    World w;
    GameObject& p = w.scene.CreateObject("p");
    GameObject& c = w.scene.CreateObject("c", &p.transform());
    p.SetActive(false);
    // An inactive parent hides the child without altering the child's own flag, which is why
    // detaching it below is enough to make it active again.
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_EQ(w.scene.Find("c"), nullptr);
    EXPECT_EQ(w.scene.FindIncludingInactive("c"), &c);
    c.transform().SetParent(nullptr);
    EXPECT_TRUE(c.activeInHierarchy());
}

} // namespace
