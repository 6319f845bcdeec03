#pragma once
// Templates: named functions that build an object. A template's components can be read without
// placing it: it is built once into the scene's inactive holding place and kept there, where no
// callback of it ever runs. Instantiating builds a fresh copy at a pose, and only when the whole
// object is built do its creation and enable callbacks run.

#include <functional>
#include <string>
#include <string_view>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace eng {

class GameObject;
class Transform;

// Fills in the root object (already named after the template): components, children, settings.
using TemplateBuilder = std::function<void(GameObject& root)>;

class Templates {
public:
    // A second registration under a name replaces the first, with a warning.
    static void Register(std::string name, TemplateBuilder build);
    static bool Has(std::string_view name);
    // The template's object as built into the holding place, or nullptr for an unknown name.
    static GameObject* Peek(std::string_view name);
    // A new copy at the world pose, at the scene root or under `parent`; nullptr (with an error)
    // for an unknown name.
    static GameObject* Instantiate(std::string_view name, Vec3 position, const Quat& rotation,
                                   Transform* parent = nullptr);
    // Forgets every template and the objects held for reading. For tests.
    static void Reset();
};

// A template named in settings (an item, a projectile...). Empty names none.
struct Template {
    std::string name;

    explicit operator bool() const { return !name.empty() && Templates::Has(name); }
    GameObject* Peek() const { return Templates::Peek(name); }
    GameObject* Instantiate(Vec3 position, const Quat& rotation, Transform* parent = nullptr) const {
        return Templates::Instantiate(name, position, rotation, parent);
    }
};

}  // namespace eng
