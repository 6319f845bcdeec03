/*
 * Writes the identity of gore pieces into their tags and looks them up again by a linear search of
 * the registry, which the enable and teardown callbacks keep current.
 */
#include "game/gore/GorePiece.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "game/net/records/Reports.h"

namespace qm {

// An existing tag is overwritten in place and keeps its position in the registry.
GorePiece* GorePiece::Tag(eng::GameObject* object, uint64_t victim, uint16_t life, uint8_t kind, uint8_t index) {
    if (!object) return nullptr;
    GorePiece* tag = object->GetComponent<GorePiece>();
    if (!tag) tag = &object->AddComponent<GorePiece>();
    tag->victim = victim;
    tag->life = life;
    tag->kind = kind;
    tag->index = index;
    return tag;
}

GorePiece* GorePiece::Find(uint64_t victim, uint16_t life, uint8_t kind, uint8_t index) {
    // The newest registration wins: a piece made again under the same name replaces the old one.
    for (auto it = s_All.rbegin(); it != s_All.rend(); ++it) {
        GorePiece* tag = *it;
        if (tag->victim == victim && tag->life == life && tag->kind == kind && tag->index == index) return tag;
    }
    return nullptr;
}

GorePiece* GorePiece::Find(const GoreCarry& carry) { return Find(carry.victim, carry.life, carry.kind, carry.index); }

// The search prevents a double entry. A tag enabled again goes to the end and so counts as the
// newest.
void GorePiece::OnEnable() {
    if (std::find(s_All.begin(), s_All.end(), this) == s_All.end()) s_All.push_back(this);
}

void GorePiece::OnDisable() { std::erase(s_All, this); }

// Erasing an absent pointer does nothing, so this may follow OnDisable.
void GorePiece::OnDestroy() { std::erase(s_All, this); }

GorePiece::~GorePiece() { std::erase(s_All, this); }

}  // namespace qm
