// What a body without entrails answers: none spill. The entrails' own sources replace this file.

#include "game/gore/Entrails.h"

namespace qm {

Entrails* Entrails::Spill(const BoneSet&, const AvatarConfig&, eng::Vec3, eng::Vec3, eng::Vec3, float, int) {
    return nullptr;
}
void Entrails::SetOut(const BoneSet&, float) {}
bool Entrails::Has(const BoneSet&) { return false; }

}  // namespace qm
