#pragma once
// The tag of a severed limb piece or a corpse bone: whose body it came from, in which life, and
// which chain or bone it is. Its four values are those of the carry record, so another peer can
// find the same piece when a player picks it up. Enabled tags are kept in one registry.
//
// Sources: GorePiece.cpp.

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class GameObject;
}  // namespace eng

namespace qm {

struct GoreCarry;

class GorePiece final : public eng::Component {
public:
    static constexpr uint8_t k_Limb = 0;
    static constexpr uint8_t k_CorpseBone = 1;

    // Leaves the registry however it goes, also when a scene is dropped without its callbacks:
    // a later carry must never find a tag that is gone.
    ~GorePiece() override;

    uint64_t victim = 0;  // the player's network object
    uint16_t life = 0;    // that player's life when the piece was made
    uint8_t kind = k_Limb;
    uint8_t index = 0;  // the LimbChain of a limb piece, the Bone of a corpse bone

    // Writes the four values into the object's tag (added when missing); none for no object.
    static GorePiece* Tag(eng::GameObject* object, uint64_t victim, uint16_t life, uint8_t kind, uint8_t index);
    // The enabled tag with all four values, the last registered of several; none without one.
    static GorePiece* Find(uint64_t victim, uint16_t life, uint8_t kind, uint8_t index);
    static GorePiece* Find(const GoreCarry& carry);
    static const std::vector<GorePiece*>& All() { return s_All; }

protected:
    // An enabled tag is in the registry, a disabled or destroyed one is not.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static inline std::vector<GorePiece*> s_All;
};

}  // namespace qm
