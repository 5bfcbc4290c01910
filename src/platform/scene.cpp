/*
 * Runs a tree of game objects and drives their components through a frame: input, Start, fixed
 * steps, Update, deferred calls, routines, systems, late hooks, then the release of destroyed
 * objects. Objects live in generation-counted slots, and ObjectRef and Scene::Resolve turn an id
 * back into a pointer or null. Transforms cache world poses behind a dirty flag, while activity
 * flags are derived down the same tree and hooks follow them. Enabled components sit in sorted
 * pass lists that RunPass walks and tidies lazily. Cancelling, stopping and destroying mostly set
 * flags, and the memory goes in later sweeps, so hooks may change the scene while it is being
 * walked. Objects made between BeginBuild and EndBuild get their hooks when the outermost build
 * ends.
 */
#include "platform/scene.h"

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/store/key_value_store.h"

namespace platform {

namespace {
// Shared by the transforms of every scene, so of two edits the later one carries the larger stamp
// and stamps of different objects can be compared.
uint64_t gTransformStamp = 0;
// Frame times are floats, so 50 frames of 0.02 s add up to a hair under 1 s; a call due at 1 s must still
// fire on the 50th frame. A microsecond is far below any frame.
constexpr double kDueTolerance = 1e-6;
} // namespace

// ---------------------------------------------------------------- handles

ObjectRef::ObjectRef(GameObject* object) {
    if (object) {
        scene_ = &object->scene();
        id_ = object->id();
    }
}

// Looks the id up afresh on each call instead of holding a pointer. A handle to slot 3, generation
// 1, gives null once that object is freed, because the slot has moved on to generation 2. An
// object that is merely marked for destruction still resolves.
GameObject* ObjectRef::Get() const {
    return scene_ ? scene_->Resolve(id_) : nullptr;
}

// ---------------------------------------------------------------- transform

void Transform::Touch() {
    // The stamp rises even if the transform is already dirty, because MarkDirty returns early in
    // that case and would not record the second edit.
    stamp_ = ++gTransformStamp;
    MarkDirty();
}

void Transform::MarkDirty() {
    // Stopping here relies on an invariant: below a dirty transform everything is dirty too. It
    // holds because Recompute refreshes the parent before it cleans a child, and SetParent dirties
    // a child before linking it to its new parent.
    if (dirty_)
        return;
    dirty_ = true;
    TellWatcher();
    for (Transform* c : children_)
        c->MarkDirty();
}

// Needs watcher_ to be set. The count is taken from the vector after the append, so the two agree
// again when this returns.
void Transform::TellWatcherGrowing() {
    watcher_->changed.push_back(watchId_);
    watcher_->count = watcher_->changed.size();
}

// Fills the cached world pose from the local one; it is const because it changes nothing but that
// cache. With a parent at (10,0,0), unrotated and scaled by 2, a local position of (1,0,0) becomes
// (12,0,0).
void Transform::Recompute() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldStamp_ = stamp_;
    } else {
        // The parent's cached fields are read directly below, so they must be brought up to date
        // first; this climbs as far up as is needed.
        parent_->Refresh();
        const Transform& p = *parent_;
        worldPosition_ = p.worldPosition_ + p.worldRotation_ * (p.worldScale_ * localPosition_);
        // Normalised at each level so that rounding errors do not build up into a non-unit
        // rotation down a deep chain.
        worldRotation_ = glm::normalize(p.worldRotation_ * localRotation_);
        worldScale_ = p.worldScale_ * localScale_;
        // A change to an ancestor must show on its descendants as well: with an own stamp of 5 and
        // a parent's world stamp of 9, the result is 9.
        worldStamp_ = std::max(stamp_, p.worldStamp_);
    }
    dirty_ = false;
}

// A pose that is not finite (a scripted teleport to infinity, a zero quaternion, a turn of infinite degrees)
// would poison physics and every later step; it is refused and the old pose kept.
namespace {
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
} // namespace

void Transform::SetLocalPosition(const Vec3& p) {
    if (!Finite(p))
        return;
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quat& q) {
    // The check is made on the normalised value, the one that is stored. A NaN or infinite
    // component survives normalising as NaN and is caught there.
    Quat unit = glm::normalize(q);
    if (!Finite(unit))
        return;
    localRotation_ = unit;
    Touch();
}
// Zero and negative scales are accepted, which is why the code that divides by a scale has to
// guard against zero.
void Transform::SetLocalScale(const Vec3& s) {
    if (!Finite(s))
        return;
    localScale_ = s;
    Touch();
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return position() + rotation() * (lossyScale() * p);
}

// Undoes TransformPoint in reverse order: move, turn, then scale. With position 10 and scale 2 on
// an axis, world 12 gives (12 - 10) / 2 = 1. An axis scaled to zero has no inverse and yields 0.
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    Vec3 s = lossyScale();
    Vec3 local = math::Inverse(rotation()) * (p - position());
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z)};
}

// Stores the target in the parent's space. If the parent is scaled to zero on an axis, the local
// value there becomes 0 and the object stays at the parent's place along it.
void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

// The world rotation is parent times local, so the local one is the parent's inverse times the
// target, in that order.
void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? math::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(const Vec3& delta, Space space) {
    Vec3 world = space == Space::Self ? TransformDirection(delta) : delta;
    SetPosition(position() + world);
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    Rotate(math::Euler(eulerDegrees), space);
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    Rotate(math::AngleAxis(degrees, axis), space);
}

// The side of the multiplication picks the axes: on the right the turn is about the object's own
// axes, on the left about the world's.
void Transform::Rotate(const Quat& q, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 dir = worldPoint - position();
    // With the target practically at our own position there is no direction to face, so the
    // rotation is left alone.
    if (math::Magnitude(dir) < 1e-6f)
        return;
    SetRotation(math::LookRotation(dir, worldUp));
}

// A transform counts as a child of itself. SetParent depends on that to refuse an object as its
// own parent, along with its descendants.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other)
            return true;
    return false;
}

// Searches direct children, not deeper levels, and returns the first match in child order,
// inactive ones included.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == childName)
            return c;
    return nullptr;
}

// Moves the transform under another parent, or makes it a root when newParent is null. Links and
// flags are settled first, the pose next and the hooks last, so a hook sees the finished
// hierarchy.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_)
        return;
    if (newParent && newParent->IsChildOf(*this))
        return; // would make a cycle
    GameObject& obj = *object_;
    // Activity and world pose must be read before parent_ changes, since afterwards they would be
    // worked out from the new parent.
    bool wasActive = obj.activeInHierarchy();
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    // The cached pose still belongs to the old parent. Dirtying it before the link is made also
    // keeps the rule that a dirty parent has dirty children.
    MarkDirty();
    if (parent_)
        parent_->children_.push_back(this);
    obj.RefreshActiveInHierarchy();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // Divides per axis: a world scale of 6 under a parent scale of 2 gives a local 3. Under a
        // zero parent scale the world value is kept as the local one.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // localScale_ was written without its setter, and with worldPositionStays false no setter ran
    // at all, so the new stamp has to come from here.
    Touch();
    bool nowActive = obj.activeInHierarchy();
    // An object still being built has had no hooks yet; RunCreationHooks will look at its final
    // state instead.
    if (wasActive != nowActive && obj.awoken_)
        obj.PropagateActive(nowActive);
}

// ---------------------------------------------------------------- game object

GameObject::GameObject(Scene& scene, ObjectId id, std::string name)
    : scene_(&scene), id_(id), name_(std::move(name)) {
    transform_.object_ = this;
}

GameObject::~GameObject() = default;

// Updates flags only and runs no hooks. The whole subtree therefore has its new flags before
// PropagateActive calls the first hook, and the activity stamp moves once for each object that
// really changed.
void GameObject::RefreshActiveInHierarchy() {
    const Transform* p = transform_.parent();
    bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_)
        return; // the descendants were derived from the same value
    activeInHierarchy_ = now;
    ++scene_->activityStamp_;
    for (Transform* child : transform_.children())
        child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    // Under an inactive parent the effective state is false before and after, so only the object's
    // own flag changes and no hooks are due.
    bool parentActive = !transform_.parent() || transform_.parent()->gameObject().activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    if (parentActive && awoken_)
        PropagateActive(active);
}

// Runs hooks for this object and every descendant whose effective activity follows it.
void GameObject::PropagateActive(bool nowActive) {
    if (!awoken_)
        return;
    // Copy: hooks may add components or reparent children.
    std::vector<Component*> comps;
    comps.reserve(components_.size());
    for (auto& c : components_)
        comps.push_back(c.get());
    for (Component* c : comps) {
        if (!c->awoken_)
            continue;
        if (!c->enabled_) {
            if (!nowActive)
                scene_->StopRoutinesOf(c); // routines stop with the object, enabled or not
            continue;
        }
        if (nowActive) {
            // Listed before OnEnable, so if a pass is running it can still reach this component
            // when its place in the order lies ahead.
            scene_->ListComponent(*c);
            c->OnEnable();
        } else {
            scene_->OnComponentDisabled(*c, true);
        }
        // A hook may have flipped our state back; stop propagating a stale change. Unloading disables
        // everything without touching the active flags, so there is nothing to go stale.
        if (!scene_->tearingDown_ && activeInHierarchy() != nowActive)
            return;
    }
    std::vector<Transform*> kids = transform_.children();
    for (Transform* child : kids) {
        GameObject& g = child->gameObject();
        // A hook may have moved the child elsewhere since the copy was taken. A child that is
        // itself switched off was inactive before and stays so, hence no hooks for it.
        if (g.activeSelf_ && child->parent() == &transform_)
            g.PropagateActive(nowActive);
    }
}

// Takes ownership and records the component's position as index_, which later orders it within its
// object in the pass lists. On an object still being built the hooks wait for RunCreationHooks.
Component& GameObject::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    c->index_ = static_cast<uint32_t>(components_.size());
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (awoken_) {
        // The object is live: the new component is created now.
        ref.awoken_ = true;
        ref.Awake();
        // Tested after Awake because Awake may have disabled the component or deactivated the
        // object.
        if (ref.enabled_ && activeInHierarchy()) {
            scene_->ListComponent(ref);
            ref.OnEnable();
        }
    }
    return ref;
}

// Calls the operation on each component that exposes it, whether or not the object is active, and
// reports whether at least one did.
bool GameObject::SendMessage(std::string_view operation) {
    bool any = false;
    std::vector<Component*> comps;
    for (auto& c : components_)
        comps.push_back(c.get());
    for (Component* c : comps) {
        if (const auto* fn = c->FindOperation(operation)) {
            // Runs a copy because the operation may call ExposeOperation, which can replace or
            // move the stored function while it executes.
            auto copy = *fn;
            copy();
            any = true;
        }
    }
    return any;
}

// ---------------------------------------------------------------- component

Component::~Component() = default;

// Turns the runtime type name into a readable one and drops its scope, so platform::Door gives
// Door. If demangling fails, the mangled name is used.
std::string Component::TypeName() const {
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && demangled) ? demangled : mangled;
    // __cxa_demangle returns a malloc'd buffer that the caller must release; on failure it is
    // null, which free accepts.
    std::free(demangled);
    auto colon = out.rfind("::");
    return colon == std::string::npos ? out : out.substr(colon + 2);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // A component can be switched before Attach has given it an object, for instance in its
    // constructor. The awoken_ test below then returns before object_ is used.
    if (object_)
        ++object_->scene().activityStamp_;
    if (!awoken_ || !object_->activeInHierarchy())
        return;
    if (enabled) {
        scene().ListComponent(*this);
        OnEnable();
    } else {
        // False here means that disabling a single component leaves its routines running;
        // deactivating the whole object is what stops them.
        scene().OnComponentDisabled(*this, false);
    }
}

// Queues a one-shot call on scaled game time, with a negative delay counted as 0. The sequence
// number orders calls due at the same moment. Records are held by pointer so that growing the list
// does not move one that RunDeferredCalls is working on.
void Component::Invoke(std::string_view name, std::function<void()> fn, float delay) {
    Scene& s = scene();
    s.deferred_.push_back(std::make_unique<Scene::Deferred>(
        Scene::Deferred{this, std::string(name), std::move(fn), s.time_.time + std::max(0.0f, delay), 0.0f,
                        false, s.nextSeq_++, false}));
}

// The period has a floor of 0.0001 s, so the due time moves forward after each call even for a
// zero or negative period.
void Component::InvokeRepeating(std::string_view name, std::function<void()> fn, float delay, float period) {
    Scene& s = scene();
    s.deferred_.push_back(std::make_unique<Scene::Deferred>(
        Scene::Deferred{this, std::string(name), std::move(fn), s.time_.time + std::max(0.0f, delay),
                        std::max(period, 0.0001f), true, s.nextSeq_++, false}));
}

// Only sets a flag, since this may be called from inside a deferred call while RunDeferredCalls
// holds pointers into the list. The records are erased in a later sweep.
void Component::CancelInvoke(std::string_view name) {
    for (auto& d : scene().deferred_)
        if (d->owner == this && d->name == name)
            d->cancelled = true;
}

void Component::CancelInvoke() {
    for (auto& d : scene().deferred_)
        if (d->owner == this)
            d->cancelled = true;
}

bool Component::IsInvoking(std::string_view name) const {
    for (auto& d : scene().deferred_)
        if (d->owner == this && !d->cancelled && d->name == name)
            return true;
    return false;
}

bool Component::IsInvoking() const {
    for (auto& d : scene().deferred_)
        if (d->owner == this && !d->cancelled)
            return true;
    return false;
}

// Stores a copy of the operation as it is now, so exposing another function under the same name
// later does not alter the pending call. Returns false if the name is not exposed.
bool Component::InvokeNamed(std::string_view name, float delay) {
    const auto* fn = FindOperation(name);
    if (!fn)
        return false;
    Invoke(name, *fn, delay);
    return true;
}

// Takes the coroutine handle over from the TimedRoutine. From then on it must be destroyed exactly
// once: here if the object cannot run it, otherwise by a sweep, by DropComponentState or by the
// scene's destructor.
void Component::StartRoutine(std::string_view name, TimedRoutine routine) {
    TimedRoutine::Handle h = routine.Release();
    if (!h)
        return;
    Scene& s = scene();
    if (!object_->activeInHierarchy() || object_->isDestroyed()) {
        h.destroy(); // an inactive object cannot run routines
        return;
    }
    s.routines_.push_back(std::make_unique<Scene::Routine>(
        Scene::Routine{this, std::string(name), h, s.time_.time, s.nextSeq_++, false, false}));
    // Runs synchronously up to its first wait.
    Scene::Routine* r = s.routines_.back().get();
    // The record is on the heap, so r stays valid even if the routine starts others and the list
    // grows. An exception thrown before the first wait reaches the caller of StartRoutine.
    s.ResumeRoutine(*r);
}

// Flags each routine of that name. A routine may stop itself this way, and its frame cannot be
// destroyed while it is executing, so destruction is left to the sweep.
void Component::StopRoutine(std::string_view name) {
    for (auto& r : scene().routines_)
        if (r->owner == this && r->name == name)
            r->stopped = true;
}

void Component::StopAllRoutines() {
    scene().StopRoutinesOf(this);
}

bool Component::IsRoutineRunning(std::string_view name) const {
    for (auto& r : scene().routines_)
        if (r->owner == this && !r->stopped && r->name == name)
            return true;
    return false;
}

void Component::ExposeOperation(std::string name, std::function<void()> fn) {
    for (auto& [n, f] : operations_)
        if (n == name) {
            f = std::move(fn);
            return;
        }
    operations_.emplace_back(std::move(name), std::move(fn));
}

// The pointer goes into operations_ and holds only until that list changes, so callers copy the
// function before running or storing it.
const std::function<void()>* Component::FindOperation(std::string_view name) const {
    for (auto& [n, f] : operations_)
        if (n == name)
            return &f;
    return nullptr;
}

// ---------------------------------------------------------------- entry points

void EntryPoints::Register(std::string name, Component* owner, std::function<void()> fn) {
    // Names are unique across owners. The same owner may register again and replaces its function;
    // a different owner gets an exception, and the first entry stays.
    if (auto it = entries_.find(name); it != entries_.end() && it->second.owner != owner)
        throw std::logic_error("entry point '" + name + "' is registered twice");
    entries_[std::move(name)] = Entry{owner, std::move(fn)};
}

// Both ends are included: prefix "door" with 1 to 3 registers door1, door2 and door3, and each
// call passes its own number to fn. If first is above last, nothing is registered.
void EntryPoints::RegisterNumbered(std::string_view prefix, int first, int last, Component* owner,
                                   std::function<void(int)> fn) {
    for (int n = first; n <= last; ++n)
        Register(std::string(prefix) + std::to_string(n), owner, [fn, n] { fn(n); });
}

bool EntryPoints::Has(std::string_view name) const {
    return entries_.find(name) != entries_.end();
}

bool EntryPoints::Call(std::string_view name) const {
    auto it = entries_.find(name);
    if (it == entries_.end())
        return false;
    auto fn = it->second.fn; // the call may re-register entries
    fn();
    return true;
}

std::vector<std::string> EntryPoints::Names() const {
    std::vector<std::string> out;
    for (auto& [n, e] : entries_)
        out.push_back(n);
    return out;
}

// DropComponentState calls this before a component is freed, so that no entry keeps a function
// bound to it. erase returns the next iterator, which keeps the loop valid.
void EntryPoints::RemoveOwner(const Component* owner) {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.owner == owner ? entries_.erase(it) : std::next(it);
}

// ---------------------------------------------------------------- scene

Scene::Scene(int index, uint64_t seed, Input& input, HostRecord& host, KeyValueStore* store)
    : index_(index), random_(seed), input_(&input), host_(&host), store_(store) {}

// The order matters: hooks run while objects, routines and systems all exist, then routine frames
// go, then the systems are told, and the memory is freed last.
Scene::~Scene() {
    // Unload: every live object gets its disable hooks (isDestroyed() tells them apart), then all go.
    tearingDown_ = true;
    for (GameObject* o : order_) {
        // Every object is marked before the first hook runs, so a hook that looks at another
        // object also sees it as destroyed.
        o->destroyRequested_ = true;
        o->transform_.TellWatcher();
    }
    ++activityStamp_;
    std::vector<GameObject*> roots;
    for (GameObject* o : order_)
        if (!o->transform().parent())
            roots.push_back(o);
    // Starting at the roots is enough, because PropagateActive goes down into the active children
    // itself.
    for (GameObject* root : roots)
        if (root->activeInHierarchy() && root->awoken_)
            root->PropagateActive(false);
    for (auto& r : routines_)
        if (r->handle)
            r->handle.destroy();
    routines_.clear();
    deferred_.clear();
    for (GameObject* o : order_)
        for (auto& s : systems_)
            s->OnObjectDestroyed(*o);
    // Components may refer to systems in their destructors; free objects before systems.
    for (PassList& list : passes_)
        list.entries.clear();
    order_.clear();
    slots_.clear();
    systems_.clear();
}

KeyValueStore& Scene::store() {
    // A scene may be built without a store; that becomes an error only when something asks for it.
    if (!store_)
        throw std::logic_error("scene has no save store");
    return *store_;
}

// Freed slots are reused first. The generation was raised when the slot was freed, so slot 4
// released at generation 0 comes back as {4, 1} and old ids do not match the newcomer.
GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object.reset(new GameObject(*this, ObjectId{index, slot.generation}, std::move(name)));
    GameObject& obj = *slot.object;
    // Slot indices are reused but this number is not, so it preserves creation order for the pass
    // lists.
    obj.seq_ = nextObjectSeq_++;
    if (parent)
        obj.transform_.SetParent(parent, false);
    order_.push_back(&obj);
    if (building())
        buildPending_.push_back(&obj);
    else {
        obj.awoken_ = true; // nothing to run yet: components added later are created one by one
        obj.awokenAt_ = awakeCounter_++;
    }
    return obj;
}

// Checks range, generation and occupancy in turn, so a stale id gives null and not the object now
// living in that slot.
GameObject* Scene::Resolve(ObjectId id) const {
    if (id.index >= slots_.size())
        return nullptr;
    const Slot& s = slots_[id.index];
    if (s.generation != id.generation || !s.object)
        return nullptr;
    return s.object.get();
}

// Marks the whole subtree at once but frees nothing; FlushDestroyed does that at the end of the
// frame, so references held by running hooks stay good until then. Repeated requests are ignored,
// as are requests during unload.
void Scene::Destroy(GameObject& object) {
    if (object.destroyRequested_ || tearingDown_)
        return;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroyRequested_)
            continue;
        o->destroyRequested_ = true;
        o->transform_.TellWatcher();
        ++activityStamp_;
        destroyQueue_.push_back(o);
        for (Transform* c : o->transform().children())
            stack.push_back(&c->gameObject());
    }
}

// Walks objects in creation order, so the oldest match wins. Inactive objects and those marked for
// destruction are passed over.
GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (GameObject* o : order_)
        if (!o->destroyRequested_ && o->tag() == tag && o->activeInHierarchy())
            return o;
    return nullptr;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : order_)
        if (!o->destroyRequested_ && o->tag() == tag && o->activeInHierarchy())
            out.push_back(o);
    return out;
}

GameObject* Scene::Find(std::string_view name) const {
    for (GameObject* o : order_)
        if (!o->destroyRequested_ && o->name() == name && o->activeInHierarchy())
            return o;
    return nullptr;
}

GameObject* Scene::FindIncludingInactive(std::string_view name) const {
    for (GameObject* o : order_)
        if (!o->destroyRequested_ && o->name() == name)
            return o;
    return nullptr;
}

// Builds may nest, and each call needs a matching EndBuild; hooks stay pending until the outermost
// one is closed.
void Scene::BeginBuild() {
    buildMarks_.push_back(buildPending_.size());
}

void Scene::EndBuild() {
    if (buildMarks_.empty())
        return;
    buildMarks_.pop_back();
    if (building())
        return; // an enclosing build runs the hooks
    std::vector<GameObject*> batch;
    // Swapped out first because a hook may start a build of its own, which fills and drains
    // buildPending_ while this batch is still being walked.
    batch.swap(buildPending_);
    for (GameObject* o : batch)
        RunCreationHooks(*o);
}

// Runs Awake on the object's components, then OnEnable on the enabled ones, before EndBuild moves
// on to the next object. An object that is inactive by then gets OnEnable later, from
// PropagateActive.
void Scene::RunCreationHooks(GameObject& object) {
    if (object.awoken_)
        return;
    object.awoken_ = true;
    object.awokenAt_ = awakeCounter_++;
    // Components a hook adds from here on get their own hooks at once (Attach), so each pass covers only
    // the ones the build made.
    const size_t built = object.components_.size();
    // Indexed and bounded by the initial count, because a hook may add components and so
    // reallocate the vector.
    for (size_t i = 0; i < built; ++i) {
        Component* c = object.components_[i].get();
        if (c->awoken_)
            continue;
        c->awoken_ = true;
        c->Awake();
    }
    if (!object.activeInHierarchy() || object.destroyRequested_)
        return;
    for (size_t i = 0; i < built; ++i) {
        Component* c = object.components_[i].get();
        // Tested again for each component, since an earlier OnEnable may have disabled this one or
        // deactivated the object.
        if (c->enabled_ && object.activeInHierarchy()) {
            ListComponent(*c);
            c->OnEnable();
        }
    }
}

void Scene::RegisterTemplate(std::string name, TemplateBuilder builder) {
    templates_[std::move(name)] = std::move(builder);
}

bool Scene::HasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
}

GameObject* Scene::Spawn(std::string_view templateName, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
    auto it = templates_.find(templateName);
    if (it == templates_.end())
        return nullptr;
    auto builder = it->second; // registering during a build must not invalidate it
    return &Spawn(builder, position, rotation, parent);
}

// Position and rotation are in world space, even with a parent. They are set before EndBuild, so
// Awake already sees the final place; inside an enclosing build the hooks wait longer still. The
// local scale chosen by the builder is kept.
GameObject& Scene::Spawn(const TemplateBuilder& builder, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
    BeginBuild();
    GameObject& root = builder(*this);
    if (parent)
        root.transform().SetParent(parent, false);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    EndBuild();
    return root;
}

void Scene::AddDumpContributor(std::string section, Component* owner, DumpContributor fn) {
    dumps_.emplace(std::move(section), DumpEntry{owner, std::move(fn)});
}

// Several contributors may share a section, and they all write into the same JSON object. An
// unknown section gives an empty object.
nlohmann::json Scene::Dump(std::string_view section) const {
    nlohmann::json out = nlohmann::json::object();
    auto [lo, hi] = dumps_.equal_range(section);
    for (auto it = lo; it != hi; ++it)
        it->second.fn(out);
    return out;
}

// Cancelled records stay in the list until the next sweep, so they have to be left out of the
// count.
size_t Scene::pendingDeferredCalls() const {
    return static_cast<size_t>(
        std::count_if(deferred_.begin(), deferred_.end(), [](auto& d) { return !d->cancelled; }));
}

size_t Scene::runningRoutines() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->stopped; }));
}

void Scene::OnComponentDisabled(Component& c, bool objectDeactivated) {
    c.OnDisable();
    if (objectDeactivated)
        StopRoutinesOf(&c);
}

void Scene::StopRoutinesOf(const Component* owner) {
    for (auto& r : routines_)
        if (r->owner == owner)
            r->stopped = true;
}

void Scene::EnsureStarted(Component& c) {
    if (c.started_)
        return;
    // Set before the call, so a Start that throws or leads back here is not run a second time.
    c.started_ = true;
    c.Start();
}

// A component with nothing but Start is listed in all four passes; once started, it drops out of
// the other three as RunPass reaches it.
bool Scene::NeedsPass(const Component& c, Pass p) {
    // A Start still to run is due in whichever pass reaches the component first.
    return (c.hooks_ & PassBit(p)) != 0 || ((c.hooks_ & PassBit(Pass::Start)) != 0 && !c.started_);
}

// Sorts by object creation, then by position within the object: object 2, component 1 gives 2 *
// 16777216 + 1 = 33554433. The index must stay below 2^24 or it would run into the object number.
uint64_t Scene::PassKey(const Component& c) {
    return (c.object_->seq_ << 24) | c.index_;
}

// Inserts the component in key order into each pass it needs. The listed_ bits mirror membership
// and prevent duplicates, and the version tells a running RunPass that its index may be out of
// date.
void Scene::ListComponent(Component& c) {
    const uint64_t key = PassKey(c);
    for (Pass p : {Pass::Start, Pass::Fixed, Pass::Update, Pass::Late}) {
        if ((c.listed_ & PassBit(p)) || !NeedsPass(c, p))
            continue;
        PassList& list = passes_[static_cast<size_t>(p)];
        auto at = std::lower_bound(list.entries.begin(), list.entries.end(), key,
                                   [](const PassEntry& e, uint64_t k) { return e.key < k; });
        list.entries.insert(at, PassEntry{key, &c});
        ++list.version;
        c.listed_ |= PassBit(p);
    }
}

// The lists hold raw pointers, so this must run before the component is freed. Elsewhere removal
// is lazy and left to RunPass.
void Scene::UnlistComponent(Component& c) {
    const uint64_t key = PassKey(c);
    for (Pass p : {Pass::Start, Pass::Fixed, Pass::Update, Pass::Late}) {
        if (!(c.listed_ & PassBit(p)))
            continue;
        PassList& list = passes_[static_cast<size_t>(p)];
        auto at = std::lower_bound(list.entries.begin(), list.entries.end(), key,
                                   [](const PassEntry& e, uint64_t k) { return e.key < k; });
        if (at != list.entries.end() && at->component == &c) {
            list.entries.erase(at);
            ++list.version;
        }
        c.listed_ &= static_cast<uint8_t>(~PassBit(p));
    }
}

// Visits, in creation order, the enabled components on active objects that were awoken when the pass
// began and that need this pass. Components listed or made live by a hook during the pass are reached if
// they come later in the order, as a walk over every object would reach them.
template <class Fn> void Scene::RunPass(Pass p, Fn&& fn) {
    PassList& list = passes_[static_cast<size_t>(p)];
    // Objects awoken from here on get this number or a higher one. If the counter stands at 7, an
    // object made by a hook is awoken at 7 and waits for the next pass.
    const uint64_t mark = awakeCounter_;
    uint64_t seen = list.version;
    uint64_t last = 0;
    bool visited = false;
    size_t i = 0;
    for (;;) {
        // The list changed, so the place is found again from the last key visited. With keys 10,
        // 20, 30 and a hook at 20 that inserts 15 and 25, the walk goes on at 25; 15 is already
        // behind it.
        if (list.version != seen) {
            seen = list.version;
            i = visited ? static_cast<size_t>(
                              std::upper_bound(list.entries.begin(), list.entries.end(), last,
                                               [](uint64_t k, const PassEntry& e) { return k < e.key; }) -
                              list.entries.begin())
                        : 0;
        }
        if (i >= list.entries.size())
            break;
        // Copied because the hook may insert into the list and move its storage.
        const PassEntry e = list.entries[i];
        Component& c = *e.component;
        GameObject& o = *c.object_;
        last = e.key;
        visited = true;
        if (o.awokenAt_ >= mark) {
            ++i; // made during this pass: next pass
            continue;
        }
        // Lazy removal: disabling leaves the entry in place and it is dropped here. Clearing the
        // bit lets ListComponent add the component again when it is next enabled. The index stays
        // put, as the next entry has slid into it.
        if (!NeedsPass(c, p) || !c.awoken_ || !c.enabled_ || o.destroyRequested_ || !o.activeInHierarchy()) {
            list.entries.erase(list.entries.begin() + static_cast<std::ptrdiff_t>(i));
            c.listed_ &= static_cast<uint8_t>(~PassBit(p));
            seen = ++list.version;
            continue;
        }
        fn(c);
        if (list.version == seen)
            ++i;
    }
}

void Scene::ResumeRoutine(Routine& r) {
    // While this is set, the sweeps leave the coroutine frame alone, so a routine may stop itself
    // without its frame being destroyed under it.
    r.running = true;
    r.handle.resume();
    r.running = false;
    if (r.handle.promise().error) {
        // The coroutine keeps its exception in the promise. The routine is marked stopped before
        // the rethrow, so it is not resumed again.
        auto err = r.handle.promise().error;
        r.stopped = true;
        std::rethrow_exception(err);
    }
    if (r.handle.done())
        r.stopped = true;
    else
        r.due = time_.time + std::max(0.0f, r.handle.promise().waitSeconds);
}

void Scene::RunFixedStep() {
    time_.inFixedStep = true;
    // Hooks read deltaTime in fixed steps too, so it holds the step length for now; Frame puts its
    // own value back afterwards.
    time_.deltaTime = time_.fixedDeltaTime;
    RunPass(Pass::Fixed, [this](Component& c) {
        EnsureStarted(c);
        // Tested again because Start may just have disabled the component, and because a component
        // can be in this list solely for its pending Start.
        if ((c.hooks_ & PassBit(Pass::Fixed)) && c.enabled_ && c.gameObject().activeInHierarchy())
            c.FixedUpdate();
    });
    // Indexed, so the loop remains valid if a system is added while another one steps.
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->FixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.fixedTime += time_.fixedDeltaTime;
    ++time_.fixedStepCount;
}

// Collects the due calls first and then runs them by due time and sequence. A call scheduled by
// one of them is not in this batch and waits for the next frame, even with no delay.
void Scene::RunDeferredCalls() {
    std::vector<Deferred*> due;
    for (auto& d : deferred_)
        if (!d->cancelled && d->due <= time_.time + kDueTolerance)
            due.push_back(d.get());
    std::sort(due.begin(), due.end(), [](const Deferred* a, const Deferred* b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    for (Deferred* d : due) {
        if (d->cancelled)
            continue;
        // Destruction ends an owner's calls; a disabled component or an inactive object still
        // receives them.
        if (d->owner->object_->destroyRequested_) {
            d->cancelled = true;
            continue;
        }
        if (d->repeating) {
            // Rescheduled before the call, so cancelling from inside it takes effect. With due
            // 1.0, period 0.5 and time 2.2, the next due would be 1.5, already past, so it becomes
            // 2.7 and the missed turns are skipped.
            d->due += d->period;
            if (d->due <= time_.time)
                d->due = time_.time + d->period; // never fire a series twice in one frame
            d->seq = nextSeq_++;
        } else {
            // Marked before the call, so IsInvoking no longer counts it, and the function may
            // schedule itself again under the same name.
            d->cancelled = true;
        }
        auto fn = d->fn; // the call may cancel or schedule, which can reallocate the list
        fn();
    }
    deferred_.erase(std::remove_if(deferred_.begin(), deferred_.end(), [](auto& d) { return d->cancelled; }),
                    deferred_.end());
}

// Resumes each due routine once per frame. One that waits 0 seconds is due again immediately, but
// the batch is already fixed, so it continues in the next frame.
void Scene::RunRoutines() {
    std::vector<Routine*> due;
    for (auto& r : routines_)
        if (!r->stopped && r->due <= time_.time + kDueTolerance)
            due.push_back(r.get());
    std::sort(due.begin(), due.end(), [](const Routine* a, const Routine* b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    for (Routine* r : due) {
        if (r->stopped)
            continue;
        r->seq = nextSeq_++;
        ResumeRoutine(*r);
    }
    for (auto& r : routines_)
        if (r->stopped && !r->running && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    // An empty handle marks a finished record. A stopped routine that is still running keeps its
    // handle and is left for a later sweep.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->handle; }),
                    routines_.end());
}

// Removes what the scene holds for a component: calls, routines, entry points and dump
// contributors. It must run before the component is freed, as these refer to it by address.
void Scene::DropComponentState(Component* c) {
    for (auto& d : deferred_)
        if (d->owner == c)
            d->cancelled = true;
    for (auto& r : routines_)
        if (r->owner == c) {
            r->stopped = true;
            if (!r->running && r->handle) {
                r->handle.destroy();
                r->handle = {};
            }
        }
    entryPoints_.RemoveOwner(c);
    std::erase_if(dumps_, [c](const auto& d) { return d.second.owner == c; });
}

void Scene::FlushDestroyed() {
    // Disable hooks may destroy further objects; those land in the emptied queue and form the next
    // batch.
    while (!destroyQueue_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(destroyQueue_);
        // Disable hooks first, while the whole batch still exists.
        for (GameObject* o : batch) {
            if (!o->awoken_ || !o->activeInHierarchy())
                continue;
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                if (c->enabled_ && c->awoken_)
                    c->OnDisable();
            }
        }
        // Systems are told after the disable hooks have run and before anything is unlinked, so
        // they can still read whole objects.
        for (GameObject* o : batch)
            for (auto& s : systems_)
                s->OnObjectDestroyed(*o);
        for (GameObject* o : batch) {
            for (auto& c : o->components_) {
                DropComponentState(c.get());
                UnlistComponent(*c);
            }
            if (Transform* p = o->transform().parent()) {
                auto& siblings = p->children_;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform()),
                               siblings.end());
                o->transform_.parent_ = nullptr;
                o->transform_.MarkDirty();
                o->RefreshActiveInHierarchy();
            }
            for (Transform* child : o->transform_.children_) {
                // Without this, a child freed in a later batch would point to a parent that is
                // already gone.
                child->parent_ = nullptr; // children are in this batch or a later one
                child->MarkDirty();
                child->gameObject().RefreshActiveInHierarchy();
            }
            o->transform_.children_.clear();
        }
        // Freeing waits until the entire batch is unlinked, since its objects may point to each
        // other as parent and child.
        for (GameObject* o : batch) {
            order_.erase(std::remove(order_.begin(), order_.end(), o), order_.end());
            buildPending_.erase(std::remove(buildPending_.begin(), buildPending_.end(), o),
                                buildPending_.end());
            uint32_t index = o->id().index;
            Slot& slot = slots_[index];
            slot.object.reset();
            // Makes ids still held elsewhere stop resolving before the slot is handed out again.
            ++slot.generation;
            freeSlots_.push_back(index);
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->handle; }),
                    routines_.end());
    deferred_.erase(std::remove_if(deferred_.begin(), deferred_.end(), [](auto& d) { return d->cancelled; }),
                    deferred_.end());
}

void Scene::Frame(float dt) {
    dt = std::max(0.0f, dt);
    float clamped = std::min(dt, time_.maximumDeltaTime);
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.deltaTime = clamped * time_.timeScale;
    time_.time += time_.deltaTime;
    float frameDelta = time_.deltaTime;

    // 1. Input, then pending Start hooks.
    input_->BeginFrame();
    RunPass(Pass::Start, [this](Component& c) { EnsureStarted(c); });

    // 2. Fixed steps. The step length is re-read every step, so a change inside a step applies at once.
    fixedAccumulator_ += static_cast<double>(frameDelta);
    int guard = 0;
    while (guard < 100000) {
        double step = static_cast<double>(time_.fixedDeltaTime);
        // A step length of zero or less would not use up any time, so it ends the loop. The small
        // tolerance lets a step run when rounding has left the sum a hair short.
        if (step <= 0.0 || fixedAccumulator_ + 1e-5 * step < step)
            break;
        fixedAccumulator_ -= step;
        RunFixedStep();
        ++guard;
    }
    // A step taken on that tolerance leaves a tiny negative remainder, which is not carried over
    // as debt.
    if (fixedAccumulator_ < 0.0)
        fixedAccumulator_ = 0.0;
    time_.deltaTime = frameDelta;

    // 3. Frame hooks.
    RunPass(Pass::Update, [this](Component& c) {
        EnsureStarted(c);
        if ((c.hooks_ & PassBit(Pass::Update)) && c.enabled_ && c.gameObject().activeInHierarchy())
            c.Update();
    });

    // 4-5. Deferred calls, then routines.
    RunDeferredCalls();
    // Runs after the deferred calls, so a routine started by one of them with a first wait of 0
    // seconds is resumed again in this same frame.
    RunRoutines();

    // 6. Tweens, animation, particles, audio.
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->Advance(time_.deltaTime, time_.unscaledDeltaTime);

    // 7. Late hooks, then what must follow the cameras' final pose.
    RunPass(Pass::Late, [this](Component& c) {
        EnsureStarted(c);
        if ((c.hooks_ & PassBit(Pass::Late)) && c.enabled_ && c.gameObject().activeInHierarchy())
            c.LateUpdate();
    });
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->PostLate();

    // 8. End of frame.
    FlushDestroyed();
}

} // namespace platform
