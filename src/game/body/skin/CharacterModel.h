#pragma once
// The asset of one skinned character, one per body type: its body and head meshes with their
// materials, the bones the skinned body adds under the 16 game bones (finger, twist and face bones)
// and its skin tone. The meshes are bound to the skin bone order: the 16 game bones in `Bone`
// order, then the finger bones, the twist bones and the face bones, each in list order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "game/core/Enums.h"

namespace eng {
class Material;
class Mesh;
}  // namespace eng

namespace qm {

enum class BodyType : uint8_t { Male = 0, Female = 1 };

struct FingerBone {
    std::string name;        // the created bone's name
    Hand hand = Hand::None;  // Left for the left hand, anything else the right
    int finger = 0;          // 0 the thumb .. 4 the little finger; larger ones are made but not rigged
    int segment = 0;         // 0 or 1 hangs from the hand bone, larger from the entry before it
    eng::Vec3 localPosition{0.0f};
    eng::Quat localRotation = eng::Quat::Identity();
    float maxCurl = 0.0f;  // degrees, the segment's largest curl
};

struct TwistBone {
    std::string name;
    Bone bone = Bone::Pelvis;  // the game bone it hangs from
    float t = 0.0f;            // its share of that bone's twist
};

struct FaceBone {
    std::string name;
    eng::Vec3 localPosition{0.0f};  // under the Head game bone
    eng::Vec3 axis{0.0f};           // its turning axis
    // Degrees at full weight with which the face expression turns it.
    float open = 0.0f, close = 0.0f, wide = 0.0f, pain = 0.0f, raise = 0.0f, stretch = 0.0f, purse = 0.0f;
};

struct CharacterModel {
    static constexpr int GameBoneCount = 16;

    BodyType type = BodyType::Male;
    std::shared_ptr<eng::Mesh> body;
    std::shared_ptr<eng::Mesh> head;                            // may be absent
    std::vector<std::shared_ptr<eng::Material>> bodyMaterials;  // one per body submesh
    std::vector<std::shared_ptr<eng::Material>> headMaterials;  // one per head submesh
    int bodySkinSubmesh = 0;
    int headSkinSubmesh = 0;
    std::vector<std::string> boneNames;  // authoring data; not read at run time
    std::vector<FingerBone> fingers;
    std::vector<TwistBone> twists;
    std::vector<FaceBone> face;
    eng::Color skinTone{0.86f, 0.68f, 0.58f, 1.0f};
    std::vector<float> boneFractions;  // authoring data; not read at run time
};

}  // namespace qm
