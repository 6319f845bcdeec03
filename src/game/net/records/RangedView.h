#pragma once
// What every peer needs to draw a bow or crossbow as its owner works it: the weapon's state and the
// bow's draw. The owner writes it; two bytes on the wire, state then draw.

#include <cstddef>
#include <cstdint>

namespace qm {

struct RangedView {
    // state: bow 0 empty, 1 arrow in the free hand, 2 arrow nocked and drawing; crossbow 0 uncocked
    // (the string may be being pulled), 1 bolt in the free hand (cocked), 2 cocked and empty,
    // 3 cocked and loaded.
    uint8_t state = 0;
    uint8_t draw = 0;  // the bow's draw as 0..255 of its maxDraw; 0 for a crossbow

    bool operator==(const RangedView& o) const = default;
    size_t Hash() const { return (static_cast<size_t>(state) << 8) | draw; }

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(state, draw);
    }
};

}  // namespace qm
