#pragma once
// An object of the scene: a name, a layer, a tag, an active switch, a transform and its components.
// Objects are made and destroyed through the scene, which owns them; hold them by Ref.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace eng {

class GameObject final : public SceneItem {
    struct Key {
        explicit Key() = default;
    };

public:
    // Made only by the scene (the key is private to it).
    GameObject(Key, std::string name) : m_Name(std::move(name)), m_Transform(*this) {}

    // A new object at the scene root or under `parent`, active, on layer 0, untagged.
    static GameObject& Create(std::string name, Transform* parent = nullptr);

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    int Layer() const { return m_Layer; }
    // Layers run from 0 to 31; anything else is refused with a warning.
    bool SetLayer(int layer);
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    // Active itself and every parent active.
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);
    bool IsDestroying() const { return m_Destroying; }

    Transform& GetTransform() { return m_Transform; }
    const Transform& GetTransform() const { return m_Transform; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    template <class T>
    T* GetComponent() const {
        for (const auto& component : m_Components) {
            if (T* found = dynamic_cast<T*>(component.get())) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        CollectOwn(found);
        return found;
    }
    // This object first, then each parent in turn. Inactive objects count only on request.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* at = &m_Transform; at; at = at->Parent()) {
            const GameObject& object = at->Object();
            if (!includeInactive && !object.ActiveInHierarchy()) continue;
            if (T* found = object.GetComponent<T>()) return found;
        }
        return nullptr;
    }
    // This object and everything below it, depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        std::vector<T*> found = GetComponentsInChildren<T>(includeInactive);
        return found.empty() ? nullptr : found.front();
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectBelow(found, includeInactive);
        return found;
    }

private:
    friend class Scene;

    void Attach(std::unique_ptr<Component> component);

    template <class T>
    void CollectOwn(std::vector<T*>& found) const {
        for (const auto& component : m_Components) {
            if (T* match = dynamic_cast<T*>(component.get())) found.push_back(match);
        }
    }
    template <class T>
    void CollectBelow(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        CollectOwn(found);
        for (const Transform* child : m_Transform.Children()) child->Object().CollectBelow(found, includeInactive);
    }

    std::string m_Name;
    std::string m_Tag;
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_Holding = false;  // the templates' holding place: never active
    bool m_Destroying = false;
    bool m_Retired = false;  // its destroy callbacks have run; it is freed at the end of this flush
    uint64_t m_Sequence = 0;
    Transform m_Transform;
    std::vector<std::unique_ptr<Component>> m_Components;
};

template <class T>
T* Component::GetComponent() const {
    return m_Object->GetComponent<T>();
}

}  // namespace eng
