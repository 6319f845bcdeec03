/*
 * Interns property names into integer ids and stores typed values in a flat list that is searched
 * by id. The setters end in Slot, which finds or adds the entry and moves the version on, and the
 * getters go through Find and fall back to a neutral value. The name table is shared by the whole
 * process, while each set owns its values.
 */
#include "engine/render/ShaderProperties.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

namespace {

struct PropertyNames {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

// Built on the first call, so names can be interned even while other globals are still being
// initialised.
PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

}  // namespace

// An id is the name's index in `names`, so the first name gets 0 and the second 1. Entries are not
// removed or moved to another index, which keeps an id valid for good.
int PropertyToId(std::string_view name) {
    PropertyNames& table = Names();
    const std::string key(name);
    const auto found = table.ids.find(key);
    if (found != table.ids.end()) return found->second;
    const int id = static_cast<int>(table.names.size());
    table.names.push_back(key);
    table.ids.emplace(key, id);
    return id;
}

// The reference points into the table, which may reallocate when a new name is interned, so copy
// the result to keep it. An unknown id, such as the default -1, gives an empty string.
const std::string& PropertyName(int id) {
    static const std::string unknown;
    const PropertyNames& table = Names();
    if (id < 0 || static_cast<size_t>(id) >= table.names.size()) return unknown;
    return table.names[static_cast<size_t>(id)];
}

Vec4 PropertyValue::ShaderVector() const {
    if (type == PropertyType::Color) return Color{vector.x, vector.y, vector.z, vector.w}.Linear().ToVec4();
    return vector;
}

// Compares just the member that the type uses, because Slot leaves the others as they were: an id
// set to a texture and later to a float still holds that texture.
bool PropertyValue::SameValue(const PropertyValue& other) const {
    if (id != other.id || type != other.type) return false;
    switch (type) {
        case PropertyType::Matrix:
            return matrix == other.matrix;
        case PropertyType::Texture:
            return texture == other.texture;
        default:
            return vector == other.vector;
    }
}

const PropertyValue* PropertySet::Find(int id) const {
    for (const PropertyValue& value : m_Values) {
        if (value.id == id) return &value;
    }
    return nullptr;
}

// The version moves on even when the value written equals the old one. The reference holds until
// the list next grows, so the setters write through it at once.
PropertyValue& PropertySet::Slot(int id, PropertyType type) {
    ++m_Version;
    for (PropertyValue& value : m_Values) {
        if (value.id == id) {
            value.type = type;
            return value;
        }
    }
    PropertyValue& added = m_Values.emplace_back();
    added.id = id;
    added.type = type;
    return added;
}

void PropertySet::SetFloat(int id, float value) {
    Slot(id, PropertyType::Float).vector = Vec4(value, 0.0f, 0.0f, 0.0f);
}
void PropertySet::SetVector(int id, Vec4 value) { Slot(id, PropertyType::Vector).vector = value; }
void PropertySet::SetColor(int id, Color value) { Slot(id, PropertyType::Color).vector = value.ToVec4(); }
void PropertySet::SetMatrix(int id, const Mat4& value) { Slot(id, PropertyType::Matrix).matrix = value; }
void PropertySet::SetTexture(int id, std::shared_ptr<Texture> texture) {
    Slot(id, PropertyType::Texture).texture = std::move(texture);
}

float PropertySet::GetFloat(int id) const {
    const PropertyValue* value = Find(id);
    return value ? value->vector.x : 0.0f;
}

Vec4 PropertySet::GetVector(int id) const {
    const PropertyValue* value = Find(id);
    return value ? value->vector : Vec4(0.0f);
}

Color PropertySet::GetColor(int id) const {
    const Vec4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

Mat4 PropertySet::GetMatrix(int id) const {
    const PropertyValue* value = Find(id);
    return value ? value->matrix : Mat4(1.0f);
}

std::shared_ptr<Texture> PropertySet::GetTexture(int id) const {
    const PropertyValue* value = Find(id);
    return value ? value->texture : nullptr;
}

// Slot keeps ids unique within a set, so equal sizes and a match for each entry of `a` are enough.
// Order and version play no part.
bool operator==(const PropertySet& a, const PropertySet& b) {
    if (a.m_Values.size() != b.m_Values.size()) return false;
    return std::all_of(a.m_Values.begin(), a.m_Values.end(), [&b](const PropertyValue& value) {
        const PropertyValue* other = b.Find(value.id);
        return other && other->SameValue(value);
    });
}

}  // namespace eng
