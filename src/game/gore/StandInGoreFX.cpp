// What a scene without a gore hub answers: nothing is shown, nothing is recorded. The hub's own
// sources replace this file.

#include "game/gore/GoreFX.h"

namespace qm {

bool GoreFX::On() { return false; }
std::shared_ptr<eng::Material> GoreFX::WoundMaterial() { return nullptr; }
void GoreFX::Drop(eng::Vec3, eng::Vec3, float, float, eng::Color) {}
void GoreFX::Drop(eng::Vec3, eng::Vec3, float, float) {}
void GoreFX::Mist(eng::Vec3, eng::Vec3, float) {}
float GoreFX::BloodAt(eng::Vec3, float) { return 0.0f; }
void GoreFX::Footprint(eng::Vec3, eng::Vec3, eng::Vec3, bool, float) {}
void GoreFX::TrackStain(eng::GameObject*, eng::GameObject*) {}

}  // namespace qm
