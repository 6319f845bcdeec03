#pragma once
// Named shader values: floats, vectors, colours, matrices and textures, looked up by a property id
// (the interned name). Materials, property blocks and the global values all store them this way.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace eng {

// The id of a property name, the same for the whole process.
int PropertyToId(std::string_view name);
const std::string& PropertyName(int id);

enum class PropertyType : uint8_t { Float, Vector, Color, Matrix, Texture };

struct PropertyValue {
    int id = -1;
    PropertyType type = PropertyType::Float;
    Vec4 vector{0.0f};  // a float sits in x; a colour as given (sRGB)
    Mat4 matrix{1.0f};
    std::shared_ptr<Texture> texture;

    // The value as a shader reads it: colours in linear light, a float widened to a vector.
    Vec4 ShaderVector() const;
    bool SameValue(const PropertyValue& other) const;
};

class PropertySet {
public:
    void SetFloat(int id, float value);
    void SetVector(int id, Vec4 value);
    void SetColor(int id, Color value);
    void SetMatrix(int id, const Mat4& value);
    void SetTexture(int id, std::shared_ptr<Texture> texture);
    void SetFloat(std::string_view name, float value) { SetFloat(PropertyToId(name), value); }
    void SetVector(std::string_view name, Vec4 value) { SetVector(PropertyToId(name), value); }
    void SetColor(std::string_view name, Color value) { SetColor(PropertyToId(name), value); }
    void SetMatrix(std::string_view name, const Mat4& value) { SetMatrix(PropertyToId(name), value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        SetTexture(PropertyToId(name), std::move(texture));
    }

    // Zero (or an empty colour or no texture) for a property that is not set.
    float GetFloat(int id) const;
    Vec4 GetVector(int id) const;
    Color GetColor(int id) const;
    Mat4 GetMatrix(int id) const;
    std::shared_ptr<Texture> GetTexture(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(PropertyToId(name)); }
    Color GetColor(std::string_view name) const { return GetColor(PropertyToId(name)); }
    Vec4 GetVector(std::string_view name) const { return GetVector(PropertyToId(name)); }

    bool Has(int id) const { return Find(id) != nullptr; }
    bool Has(std::string_view name) const { return Has(PropertyToId(name)); }
    const PropertyValue* Find(int id) const;
    bool Empty() const { return m_Values.empty(); }
    void Clear() { m_Values.clear(); }
    const std::vector<PropertyValue>& Values() const { return m_Values; }
    // Counts every change, so that users can tell a set changed without comparing it.
    uint64_t Version() const { return m_Version; }

    friend bool operator==(const PropertySet& a, const PropertySet& b);

private:
    PropertyValue& Slot(int id, PropertyType type);
    std::vector<PropertyValue> m_Values;  // few entries: a flat list beats a map
    uint64_t m_Version = 0;
};

// Values that override a material's for one renderer (or one material slot of it) without making a
// new material. A renderer keeps a copy of the block it is given, so one block can be filled, handed
// to many renderers and cleared again.
class MaterialPropertyBlock : public PropertySet {};

}  // namespace eng
