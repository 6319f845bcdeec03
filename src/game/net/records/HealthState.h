#pragma once
// A player's health as every peer sees it: points, bleeding, the supplies left and in hand, and how
// badly each limb, the breath, the eyes and the guts are hurt. Written by the server, replicated.

#include <cstddef>
#include <cstdint>

#include "game/core/Enums.h"

namespace qm {

struct HealthState {
    static constexpr float k_ByteScale = 255.0f;  // 0..1 values travel as value x 255
    static constexpr uint8_t k_LeftEyeLost = 1;
    static constexpr uint8_t k_RightEyeLost = 2;

    float health = 0;         // points
    float maxHealth = 0;      // points of a fresh life
    float bleedRate = 0;      // the player's total bleed rate
    uint8_t bandages = 0;     // still to be taken, not counting one in a hand
    uint8_t tourniquets = 0;  // likewise
    uint8_t supplyLeft = 0;   // a Supply held in the left hand
    uint8_t supplyRight = 0;  // and in the right
    uint8_t armLeft = 0;      // impairments, 0..1 x 255
    uint8_t armRight = 0;
    uint8_t legLeft = 0;
    uint8_t legRight = 0;
    uint8_t breath = 0;  // breath loss, 0..1 x 255
    uint8_t eyes = 0;    // k_LeftEyeLost | k_RightEyeLost
    uint8_t guts = 0;    // how far the guts are out, 0..1 x 255

    // The left hand's supply for `Left`, the right hand's for any other value.
    Supply SupplyIn(Hand hand) const;
    // The impairment of a limb index of `Limbs`; 0 for any other index.
    float Impairment(int limb) const;
    float BreathLoss() const { return static_cast<float>(breath) / k_ByteScale; }
    float GutsOut() const { return static_cast<float>(guts) / k_ByteScale; }

    // Floats compare by value, two NaNs counting as equal, so a NaN that stays is not resent.
    bool Equals(const HealthState& o) const;
    bool operator==(const HealthState& o) const { return Equals(o); }
    size_t Hash() const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(health, maxHealth, bleedRate, bandages, tourniquets, supplyLeft, supplyRight, armLeft, armRight, legLeft,
               legRight, breath, eyes, guts);
    }
};

}  // namespace qm
