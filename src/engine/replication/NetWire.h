#pragma once
// How one argument of a remote call, or one network variable, goes onto the wire: anything the wire
// streams know (numbers, enumerations, vectors, rotations, arrays, records with NetworkSerialize),
// plus text and byte runs with their bounded 16-bit length.

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/replication/NetTypes.h"
#include "engine/system/Stream.h"

namespace eng {

template <class Stream, class T>
void WireValue(Stream& stream, T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        stream.Text(value, k_MaxTextBytes);
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        stream.Bytes(value, k_MaxMessageBytes);
    } else {
        stream.Value(value);
    }
}

// Writing takes a copy: a record's one serialise routine works on a mutable value.
template <class T>
void WireWrite(WriteStream& stream, const T& value) {
    T copy = value;
    WireValue(stream, copy);
}

// Whether a value goes whole onto the wire; a longer text or byte run would arrive cut short, so it
// is refused at the writer instead.
template <class T>
bool WireFits(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return value.size() <= k_MaxTextBytes;
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        return value.size() <= k_MaxMessageBytes;
    } else {
        return true;
    }
}

template <class T>
concept WireType = std::copyable<T> && std::default_initializable<T> &&
    requires(T& value, WriteStream& w, ReadStream& r) {
    WireValue(w, value);
    WireValue(r, value);
};

}  // namespace eng
