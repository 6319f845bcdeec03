#include "engine/scene/Template.h"

#include <map>

#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

struct Entry {
    TemplateBuilder build;
    Ref<GameObject> held;  // the copy built for reading, once asked for
};

// Ordered by name so that nothing about templates depends on hashing.
std::map<std::string, Entry, std::less<>>& Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

const bool k_ResetRegistered = [] {
    RegisterProcessReset(&Templates::Reset);
    return true;
}();

// Builds under the holding place, where nothing is active, inside a batch so that objects the
// builder makes elsewhere also wait for the whole build.
GameObject& Build(const std::string& name, const Entry& entry) {
    GameObject& root = Scene::CreateObject(name, &Scene::HoldingPlace().GetTransform());
    entry.build(root);
    return root;
}

}  // namespace

void Templates::Register(std::string name, TemplateBuilder build) {
    if (!build) {
        LogError("Template '{}' has no builder; not registered", name);
        return;
    }
    auto& entries = Entries();
    auto found = entries.find(name);
    if (found != entries.end()) {
        LogWarning("Template '{}' registered again; the new builder replaces the old", name);
        if (GameObject* held = found->second.held.Get()) Scene::Destroy(*held);
        found->second = Entry{std::move(build), {}};
        return;
    }
    entries.emplace(std::move(name), Entry{std::move(build), {}});
}

bool Templates::Has(std::string_view name) { return Entries().find(name) != Entries().end(); }

GameObject* Templates::Peek(std::string_view name) {
    auto found = Entries().find(name);
    if (found == Entries().end()) return nullptr;
    Entry& entry = found->second;
    if (GameObject* held = entry.held.Get(); held && !held->IsDestroying()) return held;
    Scene::Batch batch;
    GameObject& held = Build(found->first, entry);
    entry.held = Ref<GameObject>(held);
    return &held;
}

GameObject* Templates::Instantiate(std::string_view name, Vec3 position, const Quat& rotation, Transform* parent) {
    auto found = Entries().find(name);
    if (found == Entries().end()) {
        LogError("No template named '{}' to instantiate", name);
        return nullptr;
    }
    Scene::Batch batch;
    GameObject& root = Build(found->first, found->second);
    Transform& transform = root.GetTransform();
    transform.SetParent(parent, false);
    transform.SetPositionAndRotation(position, rotation);
    return &root;
}

void Templates::Reset() {
    // The held objects belong to the scene, which forgets them on its own reset.
    Entries().clear();
}

}  // namespace eng
