/*
 * Turns the baked arrays of the man and the woman into character models that the engine can skin
 * and draw. Make does the work: it has ToMesh build the body and the head, copies the finger,
 * twist and face bones, lists the bone names and, if asked, adds materials. Much of this is tied
 * together by position alone: bone names to the bone indices in the weights, and materials to
 * submeshes. Changing an order here means changing it in the baked data as well.
 */
#include "content/characters/Characters.h"

#include <string>
#include <vector>

#include "content/characters/BakedCharacters.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {
namespace {

// What each submesh of the two meshes is drawn with, in the baker's order.
struct Look {
    const char* name;
    eng::Color color;
    float smoothness;
};

constexpr Look k_Linen{"Linen", {0.78f, 0.74f, 0.64f, 1.0f}, 0.12f};
constexpr Look k_DyedLinen{"DyedLinen", {0.45f, 0.22f, 0.18f, 1.0f}, 0.12f};
constexpr Look k_Wool{"Wool", {0.22f, 0.2f, 0.19f, 1.0f}, 0.08f};
constexpr Look k_WoolBlue{"WoolBlue", {0.17f, 0.2f, 0.28f, 1.0f}, 0.08f};
constexpr Look k_Leather{"Leather", {0.3f, 0.19f, 0.11f, 1.0f}, 0.35f};
constexpr Look k_DarkHair{"Hair", {0.16f, 0.11f, 0.08f, 1.0f}, 0.25f};
constexpr Look k_BrownHair{"Hair", {0.33f, 0.2f, 0.11f, 1.0f}, 0.25f};
constexpr Look k_EyeWhite{"EyeWhite", {0.9f, 0.88f, 0.84f, 1.0f}, 0.7f};
constexpr Look k_Iris{"Iris", {0.12f, 0.09f, 0.07f, 1.0f}, 0.8f};
constexpr Look k_MouthInside{"Mouth", {0.32f, 0.1f, 0.1f, 1.0f}, 0.4f};

// Copies one baked part into an engine mesh. Body and head both receive the character's full set
// of bind poses, so a bone index means the same bone in either mesh.
std::shared_ptr<eng::Mesh> ToMesh(const baked::Mesh& m, const std::string& name, const baked::Character& c) {
    auto mesh = eng::Mesh::Create(name);
    const size_t n = static_cast<size_t>(m.vertexCount);
    std::vector<eng::Vec3> pos(n), nrm(n);
    std::vector<eng::Vec2> uv(n);
    std::vector<eng::BoneWeight> bw(n);
    for (size_t i = 0; i < n; ++i) {
        pos[i] = {m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]};
        nrm[i] = {m.normals[i * 3], m.normals[i * 3 + 1], m.normals[i * 3 + 2]};
        uv[i] = {m.uvs[i * 2], m.uvs[i * 2 + 1]};
        for (int k = 0; k < 4; ++k) {
            bw[i].index[k] = m.bones[i * 4 + static_cast<size_t>(k)];
            bw[i].weight[k] = m.weights[i * 4 + static_cast<size_t>(k)];
        }
    }
    // Chosen before the triangles are set. With 65535 vertices the highest index is 65534, which
    // fits 16 bits; one vertex more switches to 32.
    if (n > 65535) mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    mesh->SetVertices(pos);
    mesh->SetNormals(nrm);
    mesh->SetUVs(uv);
    mesh->SetBoneWeights(bw);
    std::vector<eng::Mat4> bind(static_cast<size_t>(c.boneCount));
    // Sixteen floats per bone, column after column: the x of the translation (column 3, row 0) is
    // at offset 12 of its bone.
    for (size_t b = 0; b < bind.size(); ++b) {
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                bind[b][col][row] = c.bindPoses[b * 16 + static_cast<size_t>(col * 4 + row)];
    }
    mesh->SetBindPoses(bind);
    mesh->SetSubMeshCount(m.subMeshCount);
    // The starts hold one entry more than there are submeshes, so s + 1 is valid for the last one
    // too. Two equal starts give an empty submesh, which keeps its place so that the materials
    // after it still match.
    for (int s = 0; s < m.subMeshCount; ++s) {
        const uint32_t from = m.subMeshStarts[s];
        const uint32_t to = m.subMeshStarts[s + 1];
        mesh->SetTriangles(std::span<const uint32_t>(m.indices + from, to - from), s);
    }
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<eng::Material> MaterialFor(const Look& look) {
    auto material = eng::Material::Create("Lit");
    material->SetColor("_BaseColor", look.color);
    material->SetFloat("_Smoothness", look.smoothness);
    return material;
}

std::shared_ptr<CharacterModel> Make(BodyType type, bool withMaterials) {
    // Any type other than Female is made as the man, and the model's type is set to agree.
    const bool female = type == BodyType::Female;
    const baked::Character& c = baked::BakedCharacter(female ? 1 : 0);
    auto model = std::make_shared<CharacterModel>();
    model->type = female ? BodyType::Female : BodyType::Male;
    const std::string who = female ? "Woman" : "Man";
    model->body = ToMesh(c.body, who + "Body", c);
    model->head = ToMesh(c.head, who + "Head", c);
    // Skin comes first in both meshes, as it does in both material lists below.
    model->bodySkinSubmesh = 0;
    model->headSkinSubmesh = 0;
    model->skinTone = {c.skinTone[0], c.skinTone[1], c.skinTone[2], c.skinTone[3]};
    for (int i = 0; i < c.fingerCount; ++i) {
        const baked::Finger& f = c.fingers[i];
        FingerBone bone;
        bone.name = f.name;
        bone.hand = f.left ? Hand::Left : Hand::Right;
        bone.finger = f.finger;
        bone.segment = f.segment;
        bone.localPosition = {f.position[0], f.position[1], f.position[2]};
        bone.localRotation = eng::Quat(f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3]);
        bone.maxCurl = f.maxCurl;
        model->fingers.push_back(bone);
    }
    for (int i = 0; i < c.twistCount; ++i) {
        // The baked number is cast straight to Bone, so renumbering that enum requires baking
        // again.
        model->twists.push_back({c.twists[i].name, static_cast<Bone>(c.twists[i].bone), c.twists[i].t});
    }
    for (int i = 0; i < c.faceCount; ++i) {
        const baked::Face& f = c.faces[i];
        FaceBone bone;
        bone.name = f.name;
        bone.localPosition = {f.position[0], f.position[1], f.position[2]};
        bone.axis = {f.axis[0], f.axis[1], f.axis[2]};
        bone.open = f.open;
        bone.close = f.close;
        bone.wide = f.wide;
        bone.pain = f.pain;
        bone.raise = f.raise;
        bone.stretch = f.stretch;
        bone.purse = f.purse;
        model->face.push_back(bone);
    }
    // The order is that of the rig's bone indices: skeleton, fingers, twists, faces. With 30
    // finger bones and 12 twist bones, the first twist is k_BoneCount + 30 and the first face bone
    // k_BoneCount + 42.
    for (int b = 0; b < k_BoneCount; ++b)
        model->boneNames.push_back(std::string(CombatNames::Of(static_cast<Bone>(b))));
    for (const FingerBone& f : model->fingers) model->boneNames.push_back(f.name);
    for (const TwistBone& t : model->twists) model->boneNames.push_back(t.name);
    for (const FaceBone& f : model->face) model->boneNames.push_back(f.name);
    if (withMaterials) {
        const Look skin{"Skin", model->skinTone, 0.3f};
        const Look shirt = female ? k_DyedLinen : k_Linen;
        const Look trousers = female ? k_WoolBlue : k_Wool;
        // One material per body submesh, in the order of k_BodyStuffs: skin, shirt, trousers,
        // leather.
        for (const Look& look : {skin, shirt, trousers, k_Leather}) model->bodyMaterials.push_back(MaterialFor(look));
        // The lips are the skin tone darkened, green and blue more than red, so they follow the
        // figure: a skin of (0.86, 0.68, 0.58) gives about (0.76, 0.45, 0.37).
        const Look lips{
            "Lips", {model->skinTone.r * 0.88f, model->skinTone.g * 0.66f, model->skinTone.b * 0.64f, 1.0f}, 0.4f};
        // The order of k_HeadStuffs: skin, hair, eye white, iris, lips, mouth.
        for (const Look& look : {skin, female ? k_BrownHair : k_DarkHair, k_EyeWhite, k_Iris, lips, k_MouthInside}) {
            model->headMaterials.push_back(MaterialFor(look));
        }
    }
    return model;
}

}  // namespace

std::shared_ptr<CharacterModel> MakeCharacter(BodyType type) { return Make(type, true); }
// Leaves both material lists empty, for callers that need only the shapes and bones.
std::shared_ptr<CharacterModel> MakeCharacterMeshes(BodyType type) { return Make(type, false); }

// Builds both models at the first call and keeps them until the program ends, the man at 0 and the
// woman at 1. The list is constant but the models are not: a change made through one pointer shows
// wherever the shared model is used.
const std::vector<std::shared_ptr<CharacterModel>>& SharedCharacters() {
    static const std::vector<std::shared_ptr<CharacterModel>> s_Characters = {MakeCharacter(BodyType::Male),
                                                                              MakeCharacter(BodyType::Female)};
    return s_Characters;
}

}  // namespace qm
