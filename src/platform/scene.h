#pragma once

// The scene graph: objects with transforms and components, their lifecycle, and the scene's services
// (clock, random generator, input, deferred calls, timed routines, entry points, templates, systems).
// The order of one frame is documented on Scene::Frame.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/time.h"

namespace platform {

class Scene;
class GameObject;
class Component;
class Collider;
struct Collision;
class KeyValueStore;

// Slot plus generation: reads as empty once the object is gone, even if the slot is reused.
struct ObjectId {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

// A weak handle to an object. Never outlives its scene.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* object); // NOLINT: implicit from a pointer reads naturally at call sites
    GameObject* Get() const;
    GameObject* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return scene_ == o.scene_ && id_ == o.id_; }
    void Reset() { *this = ObjectRef(); }

private:
    Scene* scene_ = nullptr;
    ObjectId id_;
};

// A weak handle to a component; empty once its object is gone.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* component); // NOLINT
    T* Get() const { return object_.Get() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    void Reset() { *this = Ref(); }

private:
    ObjectRef object_;
    T* ptr_ = nullptr;
};

enum class Space { Self, World };

// Lets a system that mirrors transforms elsewhere (the physics world) visit only the ones that changed
// instead of reading them all. A transform it watches puts its id into `changed` once an epoch when its world
// pose goes stale (a write to it or to an ancestor, a re-parenting), its object's layer changes or the object
// is being destroyed. The watcher reads the first `count` ids, then sets `count` to 0 and begins a new epoch.
struct TransformWatcher {
    std::vector<uint32_t> changed; // grows as needed; entries past `count` are stale
    size_t count = 0;
    uint64_t epoch = 1;
};

class Transform {
public:
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    // World poses are cached; a write marks the transform and everything under it for recomputation.
    Vec3 position() const {
        Refresh();
        return worldPosition_;
    }
    Quat rotation() const {
        Refresh();
        return worldRotation_;
    }
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    Vec3 lossyScale() const {
        Refresh();
        return worldScale_;
    }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }

    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return math::Inverse(rotation()) * d; }
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void Rotate(const Quat& rotation, Space space = Space::Self);
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, like re-hanging an object in an editor.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    bool IsChildOf(const Transform& other) const;
    Transform* Find(std::string_view childName) const; // direct children only

    GameObject& gameObject() const { return *object_; }

    // Increases on every write to this transform. HierarchyStamp covers the ancestors too, so a
    // physics body can tell whether anything moved it since it last synchronised.
    uint64_t stamp() const { return stamp_; }
    uint64_t HierarchyStamp() const {
        Refresh();
        return worldStamp_;
    }

    // One watcher at a time, which must Unwatch before it goes.
    void Watch(TransformWatcher& watcher, uint32_t id) {
        watcher_ = &watcher;
        watchId_ = id;
        watchedEpoch_ = 0;
    }
    void Unwatch() { watcher_ = nullptr; }
    const TransformWatcher* watcher() const { return watcher_; }
    uint32_t watchId() const { return watchId_; }

private:
    friend class GameObject;
    friend class Scene;
    void Touch();
    // Inline in a write's walk down the hierarchy, with the list's growth kept out of it, so the walk
    // stays about as lean as it is without watchers.
    [[gnu::always_inline]] void TellWatcher() {
        if (watcher_ && watchedEpoch_ != watcher_->epoch) {
            watchedEpoch_ = watcher_->epoch;
            if (watcher_->count < watcher_->changed.size()) [[likely]]
                watcher_->changed[watcher_->count++] = watchId_;
            else
                TellWatcherGrowing();
        }
    }
    [[gnu::noinline]] void TellWatcherGrowing();
    // Marks this transform and its descendants stale. A stale transform's descendants are all stale, so
    // the walk stops at the first one already marked.
    void MarkDirty();
    void Refresh() const {
        if (dirty_)
            Recompute();
    }
    void Recompute() const;

    // What a physics sync reads of every object comes first, next to the object's layer and destroyed flag.
    mutable uint64_t worldStamp_ = 0; // the newest stamp on this transform and its ancestors
    mutable bool dirty_ = true;
    GameObject* object_ = nullptr;
    Transform* parent_ = nullptr;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1.0f};
    std::vector<Transform*> children_;
    // Beside the children, which a write reads anyway on its way down.
    TransformWatcher* watcher_ = nullptr;
    uint64_t watchedEpoch_ = 0; // the watcher's epoch when this last told it
    uint32_t watchId_ = 0;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    uint64_t stamp_ = 0;
};

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) {
        if (l == layer_)
            return;
        layer_ = l;
        transform_.TellWatcher();
    }

    bool activeSelf() const { return activeSelf_; }
    // Kept current by every change of an active flag or a parent, so reading it never walks the hierarchy.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs enable or disable hooks of the affected components before returning.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    ObjectId id() const { return id_; }
    ObjectRef ref() { return ObjectRef(this); }
    // True from Destroy until the object is gone at the end of the frame (and during its disable hooks).
    bool isDestroyed() const { return destroyRequested_; }

    // Adds a component. Outside a build its creation hook (and enable hook, if active) runs at once.
    template <class T, class... Args> T& AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls every exposed operation of that name on this object's components. Returns whether any ran.
    bool SendMessage(std::string_view operation);

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene& scene, ObjectId id, std::string name);
    Component& Attach(std::unique_ptr<Component> c);
    void PropagateActive(bool nowActive);
    // Recomputes the cached activity from the parent's and passes a change down; runs no hooks.
    void RefreshActiveInHierarchy();

    Scene* scene_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool awoken_ = false;
    bool destroyRequested_ = false;
    uint64_t seq_ = 0;      // creation order: the order of every pass
    uint64_t awokenAt_ = 0; // a pass visits only objects awoken before it began
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Base of every behaviour. Hooks run on the main thread only, in the order documented on Scene::Frame.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    Scene& scene() const { return object_->scene(); }
    const std::string& tag() const { return object_->tag(); }

    bool enabled() const { return enabled_; }
    // Runs the enable or disable hook at once when the object is active.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
    bool started() const { return started_; }
    // The component's class name, for dumps and messages.
    virtual std::string TypeName() const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Deferred calls, keyed by the operation's name (use WM_INVOKE and friends to keep names honest).
    // Several may be pending under one name and each fires. They run in scaled time, survive disabling
    // and deactivation, and die with the object.
    void Invoke(std::string_view name, std::function<void()> fn, float delay);
    void InvokeRepeating(std::string_view name, std::function<void()> fn, float delay, float period);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;
    // Calls an exposed operation chosen at run time by name. Returns false if there is none.
    bool InvokeNamed(std::string_view name, float delay);

    // Timed routines. They stop when the object is deactivated or destroyed (not when disabled).
    void StartRoutine(std::string_view name, TimedRoutine routine);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    // Operations callable by name (messages, runtime-chosen deferred calls).
    void ExposeOperation(std::string name, std::function<void()> fn);
    const std::function<void()>* FindOperation(std::string_view name) const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    uint8_t hooks_ = 0;  // the pass hooks its class overrides, as PassBit
    uint8_t listed_ = 0; // the pass lists that hold it
    uint32_t index_ = 0; // its place on its object
    std::vector<std::pair<std::string, std::function<void()>>> operations_;
};

// Which per-frame hooks a component class overrides, so passes skip the classes that have none.
// An override the check cannot see (a private one) counts as present.
enum class Pass : uint8_t { Start, Fixed, Update, Late };
constexpr uint8_t PassBit(Pass p) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(p));
}
template <class T> constexpr uint8_t OverriddenHooks() {
    uint8_t bits = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::Start), void (Component::*)()>; })
        bits |= PassBit(Pass::Start);
    if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; })
        bits |= PassBit(Pass::Fixed);
    if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; })
        bits |= PassBit(Pass::Update);
    if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; })
        bits |= PassBit(Pass::Late);
    return bits;
}

#define WM_INVOKE(Method, delay)                                                                             \
    Invoke(                                                                                                  \
        #Method, [this] { Method(); }, (delay))
#define WM_INVOKE_REPEATING(Method, delay, period)                                                           \
    InvokeRepeating(                                                                                         \
        #Method, [this] { Method(); }, (delay), (period))
#define WM_CANCEL_INVOKE(Method) CancelInvoke(#Method)
#define WM_IS_INVOKING(Method) IsInvoking(#Method)

// An engine service stepped by the scene at fixed points of the frame (physics, tweens, animation...).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // After the fixed hooks of each fixed step.
    virtual void FixedStep(float /*step*/) {}
    // After deferred calls and routines: tweens, animation, particles, audio.
    virtual void Advance(float /*scaledDelta*/, float /*unscaledDelta*/) {}
    // After the late hooks (HUD follow widgets need the camera's final pose).
    virtual void PostLate() {}
    // Just before an object is freed at the end of the frame.
    virtual void OnObjectDestroyed(GameObject& /*object*/) {}
};

// What the host records instead of doing: outside addresses, quit, rating prompts, scene loads.
struct HostRecord {
    // Notable moments of play, in order, with the scaled time they happened at (the host's summary).
    std::vector<std::pair<double, std::string>> events;
    std::vector<std::string> openedUrls;
    int ratingPrompts = 0;
    bool quitRequested = false;
    int pendingSceneLoad = -1;
    int loadedSceneCount = 0;
};

// Parameterless operations by name, for HUD buttons and scenarios.
class EntryPoints {
public:
    // A name is one component's: registering a name another component holds throws std::logic_error (two
    // buttons' worth of behaviour behind one name is a fault to find at load, not a silent rebinding). The
    // same owner registering a name again replaces its entry.
    void Register(std::string name, Component* owner, std::function<void()> fn);
    // An operation of the owner itself.
    template <class C> void Register(std::string name, C* owner, void (C::*op)()) {
        Register(std::move(name), owner, [owner, op] { (owner->*op)(); });
    }
    // One entry per number: prefix + n for n in first..last, each calling fn(n) ("LoadSave1".."LoadSave5").
    void RegisterNumbered(std::string_view prefix, int first, int last, Component* owner,
                          std::function<void(int)> fn);
    bool Has(std::string_view name) const;
    bool Call(std::string_view name) const;
    std::vector<std::string> Names() const;
    void RemoveOwner(const Component* owner);

private:
    struct Entry {
        Component* owner;
        std::function<void()> fn;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

// How scenarios reach HUD buttons without the engine core knowing the HUD toolkit.
class ButtonDriver {
public:
    virtual ~ButtonDriver() = default;
    // Each returns false when no visible, enabled button is bound to the entry point.
    virtual bool Press(std::string_view entry) = 0;
    virtual bool Hold(std::string_view entry) = 0;
    virtual bool Release(std::string_view entry) = 0;
};

using TemplateBuilder = std::function<GameObject&(Scene&)>;
using DumpContributor = std::function<void(nlohmann::json&)>;

class Scene {
public:
    Scene(int index, uint64_t seed, Input& input, HostRecord& host, KeyValueStore* store);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int index() const { return index_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Input& input() { return *input_; }
    HostRecord& host() { return *host_; }
    // The save store; always present in a running game.
    KeyValueStore& store();
    bool hasStore() const { return store_ != nullptr; }
    EntryPoints& entryPoints() { return entryPoints_; }

    // Objects.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Frees the object and its children at the end of the frame; their disable hooks run then.
    void Destroy(GameObject& object);
    GameObject* Resolve(ObjectId id) const;
    GameObject* FindWithTag(std::string_view tag) const; // first active, in creation order
    std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
    GameObject* Find(std::string_view name) const; // first active, in creation order
    GameObject* FindIncludingInactive(std::string_view name) const;
    template <class T> T* FindComponent(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindComponents(bool includeInactive = false) const;
    const std::vector<GameObject*>& objects() const { return order_; }
    size_t objectCount() const { return order_.size(); }
    // Moves on whenever an object's activity in the hierarchy changes, a component is enabled or disabled,
    // or an object is marked destroyed: what was worked out from those alone holds while it stays.
    uint64_t activityStamp() const { return activityStamp_; }

    // Building: objects made between BeginBuild and EndBuild get their creation and enable hooks at
    // EndBuild, in creation order. Builds nest; only the outermost one runs hooks of its objects.
    void BeginBuild();
    void EndBuild();
    bool building() const { return !buildMarks_.empty(); }

    // Templates (prefabs). Spawn builds a copy and runs its hooks before returning.
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    bool HasTemplate(std::string_view name) const;
    GameObject* Spawn(std::string_view templateName, const Vec3& position,
                      const Quat& rotation = math::kIdentity, Transform* parent = nullptr);
    GameObject& Spawn(const TemplateBuilder& builder, const Vec3& position,
                      const Quat& rotation = math::kIdentity, Transform* parent = nullptr);

    // Systems, stepped in the order added.
    template <class T, class... Args> T& AddSystem(Args&&... args);
    template <class T> T* GetSystem() const;

    // Scene control. Loads happen at the end of the frame.
    void LoadScene(int index) { host_->pendingSceneLoad = index; }
    void Quit() { host_->quitRequested = true; }
    void OpenURL(std::string url) { host_->openedUrls.push_back(std::move(url)); }
    void LogEvent(std::string text) { host_->events.emplace_back(time_.time, std::move(text)); }

    ButtonDriver* buttonDriver() const { return buttonDriver_; }
    void SetButtonDriver(ButtonDriver* driver) { buttonDriver_ = driver; }

    // Dumps: contributors fill one JSON object per section ("state", "hud", ...). A component's
    // contributor is dropped with the component, so it may capture `this`; the ownerless form is for
    // scene systems, which live as long as the scene.
    void AddDumpContributor(std::string section, Component* owner, DumpContributor fn);
    void AddDumpContributor(std::string section, DumpContributor fn) {
        AddDumpContributor(std::move(section), nullptr, std::move(fn));
    }
    nlohmann::json Dump(std::string_view section) const;

    // One frame of dt real seconds:
    //   1. input snapshot; pending Start hooks
    //   2. fixed steps from the scaled-time accumulator; each: fixed hooks, then systems' FixedStep
    //      (physics integration, then trigger and collision dispatch)
    //   3. frame hooks (Update)
    //   4. due deferred calls, in due-time order, ties in scheduling order
    //   5. due timed routines, in the same order
    //   6. systems' Advance: tweens, animation, particles, audio
    //   7. late hooks (LateUpdate), then systems' PostLate (HUD follow widgets)
    //   8. end of frame: destroyed objects are freed (a requested scene load is the host's, right after)
    void Frame(float dt);

    // Counters for tests and dumps.
    size_t pendingDeferredCalls() const;
    size_t runningRoutines() const;

private:
    friend class GameObject;
    friend class Component;
    friend class ObjectRef;

    struct Slot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 0;
    };
    struct Deferred {
        Component* owner;
        std::string name;
        std::function<void()> fn;
        double due;
        float period;
        bool repeating;
        uint64_t seq;
        bool cancelled;
    };
    struct Routine {
        Component* owner;
        std::string name;
        TimedRoutine::Handle handle;
        double due;
        uint64_t seq;
        bool stopped;
        bool running;
    };

    // Components a pass may visit, in pass order (object creation, then place on the object). A list may
    // hold components that went inactive since; a pass drops those when it reaches them, and anything
    // that can make a component live lists it again (ListComponent).
    struct PassEntry {
        uint64_t key;
        Component* component;
    };
    struct PassList {
        std::vector<PassEntry> entries;
        uint64_t version = 0; // changes with every insertion or removal
    };

    void RunCreationHooks(GameObject& object);
    void EnsureStarted(Component& c);
    static bool NeedsPass(const Component& c, Pass p);
    static uint64_t PassKey(const Component& c);
    void ListComponent(Component& c);
    void UnlistComponent(Component& c);
    template <class Fn> void RunPass(Pass p, Fn&& fn);
    void RunFixedStep();
    void RunDeferredCalls();
    void RunRoutines();
    void FlushDestroyed();
    void ResumeRoutine(Routine& r);
    void StopRoutinesOf(const Component* owner);
    void DropComponentState(Component* c);
    void OnComponentDisabled(Component& c, bool objectDeactivated);

    int index_;
    Time time_;
    Random random_;
    Input* input_;
    HostRecord* host_;
    KeyValueStore* store_;
    EntryPoints entryPoints_;
    ButtonDriver* buttonDriver_ = nullptr;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> order_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<size_t> buildMarks_;
    std::vector<GameObject*> buildPending_;
    std::map<std::string, TemplateBuilder, std::less<>> templates_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::map<std::type_index, SceneSystem*> systemByType_;
    mutable std::vector<std::pair<const std::type_info*, SceneSystem*>> systemCache_;
    std::vector<std::unique_ptr<Deferred>> deferred_;
    std::vector<std::unique_ptr<Routine>> routines_;
    struct DumpEntry {
        Component* owner;
        DumpContributor fn;
    };
    std::multimap<std::string, DumpEntry, std::less<>> dumps_;
    std::array<PassList, 4> passes_;
    uint64_t nextObjectSeq_ = 0;
    uint64_t awakeCounter_ = 0;
    uint64_t activityStamp_ = 0;
    uint64_t nextSeq_ = 0;
    double fixedAccumulator_ = 0.0;
    bool tearingDown_ = false;
};

// ---- template definitions ----

// The members of a system's registry that a pass steps, in registration order, picked out again only
// after the registry changed (`Changed`) or the scene's activity stamp moved, so a system of many idle
// members does not look at each of them every frame. Only for passes that run no game code: what a member
// does while it is stepped must not activate, enable or destroy anything.
template <class T> class LiveMembers {
public:
    void Changed() { valid_ = false; }
    template <class Pred> const std::vector<T*>& Pick(const std::vector<T*>& all, Pred&& stepped) {
        if (all.empty()) {
            live_.clear();
            return live_;
        }
        const uint64_t stamp = all.front()->scene().activityStamp();
        if (valid_ && stamp == stamp_)
            return live_;
        live_.clear();
        for (T* m : all)
            if (stepped(*m))
                live_.push_back(m);
        valid_ = true;
        stamp_ = stamp;
        return live_;
    }

private:
    std::vector<T*> live_;
    uint64_t stamp_ = 0;
    bool valid_ = false;
};

template <class T> Ref<T>::Ref(T* component) {
    if (component) {
        object_ = ObjectRef(&component->gameObject());
        ptr_ = component;
    }
}

template <class T, class... Args> T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    c->hooks_ = OverriddenHooks<T>();
    Attach(std::move(c));
    return ref;
}

template <class T> T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()))
            return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()))
            out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy())
        return nullptr;
    if (auto* t = GetComponent<T>())
        return t;
    for (Transform* child : transform_.children())
        if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy())
        return out;
    for (T* t : GetComponents<T>())
        out.push_back(t);
    for (Transform* child : transform_.children())
        for (T* t : child->gameObject().GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<T>())
            return c;
    return nullptr;
}

template <class T> T* Scene::FindComponent(bool includeInactive) const {
    for (GameObject* o : order_)
        if (includeInactive || o->activeInHierarchy())
            if (auto* c = o->GetComponent<T>())
                return c;
    return nullptr;
}

template <class T> std::vector<T*> Scene::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* o : order_)
        if (includeInactive || o->activeInHierarchy())
            for (T* c : o->GetComponents<T>())
                out.push_back(c);
    return out;
}

template <class T, class... Args> T& Scene::AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    systemByType_[std::type_index(typeid(T))] = s.get();
    systemCache_.clear();
    systems_.push_back(std::move(s));
    return ref;
}

template <class T> T* Scene::GetSystem() const {
    // Read every frame by many components: the few systems found are remembered by their type's identity,
    // which avoids the map's name compares.
    const std::type_info* key = &typeid(T);
    for (const auto& [type, system] : systemCache_)
        if (type == key)
            return static_cast<T*>(system);
    auto it = systemByType_.find(std::type_index(typeid(T)));
    if (it == systemByType_.end())
        return nullptr;
    systemCache_.emplace_back(key, it->second);
    return static_cast<T*>(it->second);
}

} // namespace platform
