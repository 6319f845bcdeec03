#pragma once
// The byte streams behind every wire record. A record has one routine that names its fields in
// order and is called with either stream, so reading and writing cannot drift apart:
//
//     template <class Stream>
//     void NetworkSerialize(Stream& stream) { stream(time, position, rotation); }
//
// Little-endian, no padding, no length prefixes: a vector is three floats, a rotation four
// (x, y, z, w), an enumeration its underlying integer, a boolean one byte. A reader that runs
// short fails and from then on leaves every field as it was; a message with bytes left over after
// its record is refused too, by ReadRecord.

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace eng {

static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

template <class T>
concept Serializable = requires(T& value, class WriteStream& stream) { value.NetworkSerialize(stream); };

template <class T>
concept WireScalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

class WriteStream {
public:
    static constexpr bool k_Reading = false;
    bool IsReading() const { return false; }
    bool Ok() const { return true; }

    template <class... T>
    void operator()(T&... values) {
        (Value(values), ...);
    }

    template <WireScalar T>
    void Value(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            m_Bytes.push_back(value ? 1 : 0);
        } else {
            const size_t at = m_Bytes.size();
            m_Bytes.resize(at + sizeof(T));
            std::memcpy(m_Bytes.data() + at, &value, sizeof(T));
        }
    }
    void Value(const Vec2& v) { (*this)(v.x, v.y); }
    void Value(const Vec3& v) { (*this)(v.x, v.y, v.z); }
    void Value(const Quat& q) { (*this)(q.x, q.y, q.z, q.w); }
    template <class T, size_t N>
    void Value(const std::array<T, N>& values) {
        for (const T& v : values) Value(v);
    }
    template <Serializable T>
    void Value(T& record) {
        record.NetworkSerialize(*this);
    }
    // Text and byte runs carry a 16-bit length; `maxBytes` is what the reader will accept.
    void Text(std::string& text, size_t maxBytes);
    void Bytes(std::vector<uint8_t>& bytes, size_t maxBytes);
    void Raw(std::span<const uint8_t> bytes) { m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end()); }

    const std::vector<uint8_t>& Data() const { return m_Bytes; }
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

class ReadStream {
public:
    static constexpr bool k_Reading = true;
    explicit ReadStream(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

    bool IsReading() const { return true; }
    bool Ok() const { return !m_Failed; }
    bool AtEnd() const { return m_Position == m_Bytes.size(); }
    size_t Remaining() const { return m_Bytes.size() - m_Position; }
    // Marks the message as refused; every later read leaves its field alone.
    void Fail() { m_Failed = true; }

    template <class... T>
    void operator()(T&... values) {
        (Value(values), ...);
    }

    template <WireScalar T>
    void Value(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t byte = 0;
            if (!Take(&byte, 1)) return;
            if (byte > 1) {
                Fail();  // a peer's boolean is 0 or 1, nothing else
                return;
            }
            value = byte == 1;
        } else {
            T read;
            if (Take(&read, sizeof(T))) value = read;
        }
    }
    void Value(Vec2& v) { ReadAll(v.x, v.y); }
    void Value(Vec3& v) { ReadAll(v.x, v.y, v.z); }
    void Value(Quat& q) { ReadAll(q.x, q.y, q.z, q.w); }
    template <class T, size_t N>
    void Value(std::array<T, N>& values) {
        for (T& v : values) Value(v);
    }
    template <Serializable T>
    void Value(T& record) {
        record.NetworkSerialize(*this);
    }
    void Text(std::string& text, size_t maxBytes);
    void Bytes(std::vector<uint8_t>& bytes, size_t maxBytes);

private:
    // A vector or rotation changes whole or not at all.
    template <class... F>
    void ReadAll(F&... fields) {
        constexpr size_t size = (sizeof(F) + ...);
        if (m_Failed || Remaining() < size) {
            m_Failed = true;
            return;
        }
        (Take(&fields, sizeof(F)), ...);
    }
    bool Take(void* out, size_t size);

    std::span<const uint8_t> m_Bytes;
    size_t m_Position = 0;
    bool m_Failed = false;
};

// The bytes of one record.
template <Serializable T>
std::vector<uint8_t> WriteRecord(const T& record) {
    T copy = record;
    WriteStream stream;
    copy.NetworkSerialize(stream);
    return stream.Take();
}

// Reads one whole record: a message that runs short or goes on past the record is refused.
// On refusal `out` is not changed.
template <Serializable T>
bool ReadRecord(std::span<const uint8_t> bytes, T& out) {
    T record = out;
    ReadStream stream(bytes);
    record.NetworkSerialize(stream);
    if (!stream.Ok() || !stream.AtEnd()) return false;
    out = record;
    return true;
}

template <Serializable T>
std::optional<T> ReadRecord(std::span<const uint8_t> bytes) {
    T record{};
    if (!ReadRecord(bytes, record)) return std::nullopt;
    return record;
}

}  // namespace eng
