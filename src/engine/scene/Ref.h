#pragma once
// A reference to an object or component that knows when its target is gone: once the target has
// been destroyed, Get() gives nullptr. The id stays as it was, so a Ref keeps its place as a map key
// (ordering and hash follow the id) after its target has died.

#include <compare>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/scene/SceneItem.h"

namespace eng {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* target) : m_Id(target ? static_cast<const SceneItem*>(target)->HandleId() : 0) {}  // NOLINT
    Ref(T& target) : Ref(&target) {}                                                          // NOLINT
    // A reference to a derived type converts to one of its base.
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : m_Id(other.Id()) {}  // NOLINT(google-explicit-constructor)

    T* Get() const {
        // The id was taken from a T, so the live item under it is that T.
        return static_cast<T*>(SceneItem::Find(m_Id));
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The target's id, kept after its death; 0 for a reference that never had a target.
    uint64_t Id() const { return m_Id; }
    bool IsEmpty() const { return m_Id == 0; }
    void Reset() { m_Id = 0; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_Id == b.m_Id; }
    friend auto operator<=>(const Ref& a, const Ref& b) { return a.m_Id <=> b.m_Id; }

private:
    uint64_t m_Id = 0;
};

}  // namespace eng

template <class T>
struct std::hash<eng::Ref<T>> {
    size_t operator()(const eng::Ref<T>& ref) const noexcept { return std::hash<uint64_t>{}(ref.Id()); }
};
