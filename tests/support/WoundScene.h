#pragma once
// The shared gore scene with a wound material on its hub and a standing avatar whose procedural
// mannequin is built: the stage for the tests of wounds, cuts and hit feedback. Header-only.

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "support/GoreScene.h"
#include "support/MannequinFixture.h"

namespace qm::test {

class WoundScene : public GoreTest {
protected:
    // The hub of the shared scene, with the material wound marks are drawn in.
    GoreFX& MakeWoundHub() {
        GoreFX& fx = MakeHub();
        fx.woundMaterial = eng::Material::Create(eng::Shader::FromSource("Plain", ""), "TestWound");
        return fx;
    }

    // A standing avatar with its procedural body built.
    StandingAvatar& MakeAvatar() {
        avatar = std::make_unique<StandingAvatar>(GameConfig::Instance().avatar);
        avatar->view->mannequin = *avatar->body;
        GiveMaterials(*avatar->body);
        avatar->body->Build(GameConfig::Instance().avatar);
        return *avatar;
    }

    int DropCount() const { return Drops().ParticleCount(); }
    int SparkCount() const { return Child("Sparks").ParticleCount(); }

    std::unique_ptr<StandingAvatar> avatar;
};

}  // namespace qm::test
