#pragma once
// The one scene of the process: it owns every object, brings the components' callbacks in line with
// what is active, runs the phases of the frame in execution order and carries out destruction at the
// end of the frame. Iteration everywhere follows creation order, so runs repeat exactly.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace eng {

enum class Phase : uint8_t { PhysicsStep, Frame, LateFrame, EndOfFrame };

class Scene {
public:
    static GameObject& CreateObject(std::string name, Transform* parent = nullptr);

    // Destruction happens at the end of the frame and takes the object's children along, those
    // added meanwhile included (and those moved away meanwhile too). From then on every Ref to them
    // reads as none. Asking twice is harmless.
    static void Destroy(GameObject& object);
    static void Destroy(Component& component);

    // While a batch is open, creation and enable callbacks wait; when the outermost batch closes
    // they run for everything touched: first every creation callback, then every enable. Loading a
    // scene and instantiating a template use one, so a component sees its whole object built.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Builds objects under a batch, as the loading of a scene.
    static void Load(const std::function<void()>& build);

    // Root objects in creation order (the templates' holding place is not among them).
    static std::vector<GameObject*> Roots();
    static int ObjectCount();
    // Every component of a type on objects not being destroyed: roots in creation order, each with
    // everything below it, depth first.
    template <class T>
    static std::vector<T*> FindAll(bool includeInactive = false) {
        std::vector<T*> found;
        for (GameObject* root : Roots()) {
            for (T* match : root->GetComponentsInChildren<T>(includeInactive)) {
                if (!match->IsDestroying()) found.push_back(match);
            }
        }
        return found;
    }

    // The frame loop's side.
    // Start callbacks for components that are enabled and have not started; repeated while those
    // callbacks add more.
    static void StartPending();
    static void RunPhase(Phase phase);
    static void FlushDestroyed();
    // Destroys every object with its callbacks, as at shutdown.
    static void UnloadAll();
    // Forgets everything without callbacks. For tests (a registered process reset).
    static void Reset();

    // The inactive place that holds template objects that are read but never run.
    static GameObject& HoldingPlace();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    static void Attach(GameObject& object, std::unique_ptr<Component> component);
    static void SetActive(GameObject& object, bool active);
    static void SetEnabled(Component& component, bool enabled);
    static void Reparent(Transform& transform, Transform* parent);
    static void FollowRetiredParent(GameObject& object);
    static void Touch(GameObject& object);
    static void Sync(GameObject& root);
    static void SyncEnable(Component& component);
    static void RefreshActive(GameObject& root);
    static void MergeAdded();
    static void CloseBatch();
    static bool RunsBefore(const Component* a, const Component* b);
};

}  // namespace eng
