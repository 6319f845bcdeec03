#include "engine/scene/Scene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "engine/scene/Routine.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

constexpr int k_MaxStartRounds = 8;     // components started by start callbacks; the rest next frame
constexpr int k_MaxDestroyRounds = 64;  // destroy callbacks that destroy more; the rest next frame
constexpr int k_MaxUnloadRounds = 8;    // destroy callbacks that make new objects while unloading

struct SceneState {
    // Keyed by creation sequence, so every walk over all objects follows creation order.
    std::map<uint64_t, std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
    std::unique_ptr<GameObject> holder;
    // Components in run order (execution order, then creation); new ones wait in `added` until the
    // next pass begins, so a pass never sees its list change.
    std::vector<Component*> running;
    std::vector<Component*> added;
    std::vector<GameObject*> doomedObjects;
    std::vector<Component*> doomedComponents;
    std::vector<GameObject*> touched;  // objects whose callbacks wait for the open batch to close
    uint64_t nextSequence = 1;
    int batchDepth = 0;
    bool inPhase = false;
    // A component was enabled that has not started since the last search for them; most frames
    // start nothing, and the running list is not walked for it.
    bool startsPending = false;
};

SceneState& State() {
    static SceneState state;
    return state;
}

const bool k_ResetRegistered = [] {
    RegisterProcessReset(&Scene::Reset);
    return true;
}();

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    // Indices, not iterators: the vector we append to is not the one we read, but a child list
    // may still be read while a callback appends to another.
    const auto& children = root.GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) CollectSubtree(children[i]->Object(), out);
}

void Unlink(std::vector<Transform*>& list, Transform* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

bool Scene::RunsBefore(const Component* a, const Component* b) {
    return a->m_Order != b->m_Order ? a->m_Order < b->m_Order : a->m_Sequence < b->m_Sequence;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    SceneState& state = State();
    auto made = std::make_unique<GameObject>(GameObject::Key{}, std::move(name));
    GameObject& object = *made;
    object.m_Sequence = state.nextSequence++;
    state.objects.emplace(object.m_Sequence, std::move(made));
    if (parent) {
        object.m_Transform.m_Parent = parent;
        parent->m_Children.push_back(&object.m_Transform);
    } else {
        state.roots.push_back(&object);
    }
    RefreshActive(object);
    FollowRetiredParent(object);
    return object;
}

void Scene::Destroy(GameObject& object) {
    if (object.m_Destroying || object.m_Holding) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* doomed : subtree) doomed->m_Destroying = true;
    State().doomedObjects.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.IsDestroying()) return;
    component.m_Destroying = true;
    State().doomedComponents.push_back(&component);
}

Scene::Batch::Batch() { ++State().batchDepth; }

Scene::Batch::~Batch() {
    if (--State().batchDepth == 0) CloseBatch();
}

void Scene::CloseBatch() {
    SceneState& state = State();
    std::vector<GameObject*> touched = std::move(state.touched);
    state.touched.clear();
    // One walk for everything touched: every creation callback first, then every enable.
    std::vector<GameObject*> order;
    std::set<const GameObject*> seen;
    for (GameObject* object : touched) {
        std::vector<GameObject*> subtree;
        CollectSubtree(*object, subtree);
        for (GameObject* member : subtree) {
            if (seen.insert(member).second) order.push_back(member);
        }
    }
    for (GameObject* object : order) {
        for (size_t i = 0; i < object->m_Components.size(); ++i) {
            Component& component = *object->m_Components[i];
            if (!object->m_ActiveInHierarchy || object->m_Destroying) break;
            if (component.m_Created || component.m_Destroying) continue;
            component.m_Created = true;
            component.OnCreate();
        }
    }
    for (GameObject* object : order) {
        for (size_t i = 0; i < object->m_Components.size(); ++i) SyncEnable(*object->m_Components[i]);
    }
}

void Scene::Load(const std::function<void()>& build) {
    Batch batch;
    build();
}

std::vector<GameObject*> Scene::Roots() { return State().roots; }

int Scene::ObjectCount() { return static_cast<int>(State().objects.size()); }

GameObject& Scene::HoldingPlace() {
    SceneState& state = State();
    if (!state.holder) {
        state.holder = std::make_unique<GameObject>(GameObject::Key{}, "Templates");
        state.holder->m_Holding = true;
        state.holder->m_ActiveSelf = false;
        state.holder->m_ActiveInHierarchy = false;
    }
    return *state.holder;
}

void Scene::Attach(GameObject& object, std::unique_ptr<Component> component) {
    SceneState& state = State();
    Component& added = *component;
    added.m_Object = &object;
    added.m_Sequence = state.nextSequence++;
    added.m_Order = added.ExecutionOrder();
    object.m_Components.push_back(std::move(component));
    state.added.push_back(&added);
    // A component put on an object that is going away never comes to life.
    if (object.m_Destroying) return;
    if (state.batchDepth > 0) {
        Touch(object);
        return;
    }
    if (!object.m_ActiveInHierarchy) return;
    added.m_Created = true;
    added.OnCreate();
    SyncEnable(added);
}

void Scene::SetActive(GameObject& object, bool active) {
    if (object.m_Holding || object.m_ActiveSelf == active) return;
    object.m_ActiveSelf = active;
    RefreshActive(object);
    Sync(object);
}

void Scene::SetEnabled(Component& component, bool enabled) {
    if (component.m_Enabled == enabled) return;
    component.m_Enabled = enabled;
    if (State().batchDepth > 0) {
        Touch(*component.m_Object);
        return;
    }
    SyncEnable(component);
}

void Scene::Reparent(Transform& transform, Transform* parent) {
    SceneState& state = State();
    if (transform.m_Parent == parent) return;
    if (transform.m_Parent) {
        Unlink(transform.m_Parent->m_Children, &transform);
    } else {
        state.roots.erase(std::remove(state.roots.begin(), state.roots.end(), &transform.Object()), state.roots.end());
    }
    transform.m_Parent = parent;
    transform.Touch();
    // Moved out from under an object that is going: it was doomed with it and still goes.
    if (transform.Object().m_Destroying) state.doomedObjects.push_back(&transform.Object());
    if (parent) {
        parent->m_Children.push_back(&transform);
    } else {
        state.roots.push_back(&transform.Object());
    }
    FollowRetiredParent(transform.Object());
    RefreshActive(transform.Object());
    Sync(transform.Object());
}

void Scene::FollowRetiredParent(GameObject& object) {
    // Put under an object whose destroy callbacks have already run (from one of those callbacks):
    // it goes in the next round of this flush, or it would be left under a freed parent.
    const Transform* parent = object.m_Transform.m_Parent;
    if (parent && parent->Object().m_Retired) Destroy(object);
}

void Scene::Touch(GameObject& object) { State().touched.push_back(&object); }

void Scene::Sync(GameObject& root) {
    // Going through a batch gives one order to every change: creation for the whole subtree, then
    // enable and disable. Inside an open batch this only records the object.
    Batch batch;
    Touch(root);
}

void Scene::SyncEnable(Component& component) {
    const bool wanted = component.m_Created && component.IsActiveAndEnabled();
    if (wanted == component.m_EnableCalled) return;
    // Set first: the callback may change things that bring us back here.
    component.m_EnableCalled = wanted;
    if (wanted && !component.m_Started) State().startsPending = true;
    if (wanted) {
        component.OnEnable();
    } else {
        component.OnDisable();
    }
}

void Scene::RefreshActive(GameObject& root) {
    const Transform* parent = root.m_Transform.m_Parent;
    const bool parentActive = parent ? parent->Object().m_ActiveInHierarchy : true;
    root.m_ActiveInHierarchy = root.m_ActiveSelf && parentActive && !root.m_Holding;
    for (Transform* child : root.m_Transform.m_Children) RefreshActive(child->Object());
}

void Scene::MergeAdded() {
    SceneState& state = State();
    if (state.added.empty()) return;
    std::vector<Component*> added = std::move(state.added);
    state.added.clear();
    std::sort(added.begin(), added.end(), RunsBefore);
    const auto middle = static_cast<std::ptrdiff_t>(state.running.size());
    state.running.insert(state.running.end(), added.begin(), added.end());
    std::inplace_merge(state.running.begin(), state.running.begin() + middle, state.running.end(), RunsBefore);
}

void Scene::StartPending() {
    SceneState& state = State();
    for (int round = 0; round < k_MaxStartRounds; ++round) {
        if (!state.startsPending) break;
        // Enables during the walk below raise it again.
        state.startsPending = false;
        MergeAdded();
        const size_t count = state.running.size();
        for (size_t i = 0; i < count; ++i) {
            Component& component = *state.running[i];
            if (component.m_Started || !component.m_EnableCalled || component.IsDestroying()) continue;
            component.m_Started = true;
            component.OnStart();
        }
        if (state.added.empty()) break;
    }
}

void Scene::RunPhase(Phase phase) {
    SceneState& state = State();
    if (state.inPhase) {
        LogError("A frame phase was started from inside another; ignored");
        return;
    }
    MergeAdded();
    state.inPhase = true;
    const size_t count = state.running.size();
    for (size_t i = 0; i < count; ++i) {
        Component& component = *state.running[i];
        if (!component.m_Started || !component.m_EnableCalled || component.IsDestroying()) continue;
        switch (phase) {
            case Phase::PhysicsStep:
                component.OnPhysicsStep();
                break;
            case Phase::Frame:
                component.OnFrame();
                break;
            case Phase::LateFrame:
                component.OnLateFrame();
                break;
            case Phase::EndOfFrame:
                component.OnEndOfFrame();
                break;
        }
    }
    state.inPhase = false;
}

void Scene::FlushDestroyed() {
    SceneState& state = State();
    std::vector<GameObject*> deadObjects;
    std::vector<Component*> deadComponents;
    for (int round = 0; round < k_MaxDestroyRounds; ++round) {
        if (state.doomedObjects.empty() && state.doomedComponents.empty()) break;
        std::vector<GameObject*> objects = std::move(state.doomedObjects);
        std::vector<Component*> components = std::move(state.doomedComponents);
        state.doomedObjects.clear();
        state.doomedComponents.clear();
        for (Component* component : components) {
            if (component->m_Object->m_Destroying) continue;  // it goes with its object
            SyncEnable(*component);
            if (component->m_Created) component->OnDestroy();
            component->m_Created = false;
            deadComponents.push_back(component);
        }
        for (GameObject* root : objects) {
            if (root->m_Retired) continue;  // already went with a parent
            // Collected again: children may have been added since the destroy was asked for.
            // Members that already went in this flush (a child destroyed on its own before its
            // parent) are left out: their callbacks have run and they are freed only once.
            std::vector<GameObject*> subtree;
            CollectSubtree(*root, subtree);
            std::erase_if(subtree, [](const GameObject* object) { return object->m_Retired; });
            for (GameObject* object : subtree) {
                object->m_Destroying = true;
                object->m_Retired = true;
                for (const auto& component : object->m_Components) component->m_Destroying = true;
            }
            for (GameObject* object : subtree) {
                for (size_t i = 0; i < object->m_Components.size(); ++i) SyncEnable(*object->m_Components[i]);
            }
            for (GameObject* object : subtree) {
                for (size_t i = 0; i < object->m_Components.size(); ++i) {
                    Component& component = *object->m_Components[i];
                    if (component.m_Created) component.OnDestroy();
                    component.m_Created = false;
                }
            }
            deadObjects.insert(deadObjects.end(), subtree.begin(), subtree.end());
        }
    }
    if (!state.doomedObjects.empty() || !state.doomedComponents.empty()) {
        LogWarning("Destroy callbacks kept destroying more; the rest waits for the next frame");
    }
    if (deadObjects.empty() && deadComponents.empty()) return;

    // Their frames go while the owners still exist, so a routine's locals may still look at them.
    Routines::EndOrphans();
    const auto gone = [](const Component* component) { return component->IsDestroying(); };
    std::erase_if(state.running, gone);
    std::erase_if(state.added, gone);

    for (Component* component : deadComponents) {
        GameObject& object = *component->m_Object;
        if (object.m_Destroying) continue;  // its object was destroyed in a later round
        std::erase_if(object.m_Components,
                      [component](const std::unique_ptr<Component>& held) { return held.get() == component; });
    }
    for (GameObject* object : deadObjects) {
        Transform* parent = object->m_Transform.m_Parent;
        if (!parent) {
            state.roots.erase(std::remove(state.roots.begin(), state.roots.end(), object), state.roots.end());
        } else if (!parent->Object().m_Destroying) {
            Unlink(parent->m_Children, &object->m_Transform);
        }
    }
    // Children before parents, so that nothing being freed walks up into a freed parent.
    for (auto it = deadObjects.rbegin(); it != deadObjects.rend(); ++it) state.objects.erase((*it)->m_Sequence);
}

void Scene::UnloadAll() {
    SceneState& state = State();
    for (int round = 0; round < k_MaxUnloadRounds; ++round) {
        for (GameObject* root : Roots()) Destroy(*root);
        if (state.holder) {
            for (Transform* held : std::vector<Transform*>(state.holder->m_Transform.m_Children)) {
                Destroy(held->Object());
            }
        }
        FlushDestroyed();
        if (state.objects.empty()) return;
    }
    LogWarning("Destroy callbacks kept making objects while the scene unloaded; {} left to be forgotten",
               state.objects.size());
    Reset();
}

void Scene::Reset() {
    SceneState& state = State();
    Routines::Reset();
    // Marked first, so that a destructor that asks for a destroy asks for nothing.
    for (auto& entry : state.objects) {
        GameObject* object = entry.second.get();
        object->m_Destroying = true;
        for (const auto& component : object->m_Components) component->m_Destroying = true;
    }
    state.running.clear();
    state.added.clear();
    state.doomedObjects.clear();
    state.doomedComponents.clear();
    state.touched.clear();
    state.roots.clear();
    while (!state.objects.empty()) state.objects.erase(std::prev(state.objects.end()));
    state.holder.reset();
    state.doomedObjects.clear();
    state.doomedComponents.clear();
    state.nextSequence = 1;
    state.batchDepth = 0;
    state.inPhase = false;
    state.startsPending = false;
}

}  // namespace eng
