/*
 * Make builds a character and View hands it to the cut code. Make fills the bone layout before it
 * decodes the body and the optional head, because the dominant bone of a vertex is looked up
 * through that layout. The struct owns the arrays, and a view points back into it.
 */
#pragma once
// A generated character's meshes decoded into the data the cuts work on, as the skinned body
// decodes them: the bind matrices of the skin bones, which game bone each skin bone moves with,
// and per part the vertex arrays, submeshes and dominant bones.

#include <memory>
#include <vector>

#include "content/characters/Characters.h"
#include "engine/render/Mesh.h"
#include "game/body/skin/SkinMeshData.h"

namespace qm::test {

struct CharacterBody {
    AvatarConfig cfg;
    SkinBoneLayout layout;
    std::vector<eng::Mat4> bind;
    std::vector<eng::Mat4> bindWorld;
    std::vector<SkinPart> parts;
    std::vector<SkinHole> holes;
    std::shared_ptr<CharacterModel> model;

    static CharacterBody Make(BodyType type) {
        CharacterBody c;
        c.model = MakeCharacterMeshes(type);
        for (const FingerBone& f : c.model->fingers)
            c.layout.fingerHand.push_back(f.hand == Hand::Left ? Bone::HandL : Bone::HandR);
        for (size_t i = 0; i < c.model->twists.size(); ++i) {
            const auto b = static_cast<size_t>(c.model->twists[i].bone);
            // A bone's twists are kept as a first index and a count, so the model must list them
            // side by side. Twists on bones A, A, B give A first 0 and count 2, and B first 2 and
            // count 1.
            if (c.layout.twistCount[b] == 0) c.layout.twistFirst[b] = static_cast<int>(i);
            ++c.layout.twistCount[b];
            c.layout.twistBone.push_back(c.model->twists[i].bone);
        }
        c.layout.faceCount = static_cast<int>(c.model->face.size());
        c.bind = c.model->body->BindPoses();
        for (const eng::Mat4& m : c.bind) c.bindWorld.push_back(glm::inverse(m));
        Decode(c, "Body", c.model->body, c.model->bodySkinSubmesh);
        if (c.model->head) Decode(c, "Head", c.model->head, c.model->headSkinSubmesh);
        return c;
    }

    // The view holds the addresses of cfg and layout, so this object must outlive it and stay
    // where it is.
    SkinBodyView View() const {
        SkinBodyView v;
        v.parts = parts;
        v.bind = bind;
        v.bindWorld = bindWorld;
        v.cfg = &cfg;
        v.layout = &layout;
        v.holes = holes;
        return v;
    }

    // The bone's number indexes bindWorld directly. Only side.x and side.z count, since along
    // takes the y place.
    eng::Vec3 OnBone(Bone bone, float along, eng::Vec3 side = eng::Vec3(0.0f)) const {
        return eng::Vec3(bindWorld[static_cast<size_t>(bone)] * eng::Vec4(side.x, along, side.z, 1.0f));
    }
    // Identity matrices, one per skin bone, leave the vertices where the bind pose has them.
    std::vector<eng::Mat4> RestSkin() const { return std::vector<eng::Mat4>(bindWorld.size(), eng::Mat4(1.0f)); }

private:
    static void Decode(CharacterBody& c, const char* name, const std::shared_ptr<eng::Mesh>& mesh, int skinSub) {
        SkinPart p;
        p.name = name;
        p.intact = mesh;
        p.pos = mesh->Vertices();
        p.nrm = mesh->Normals();
        p.uv = mesh->UVs();
        p.bw = mesh->BoneWeights();
        // One index list per submesh, in mesh order, so that skinSub can pick the skin's list.
        for (int s = 0; s < mesh->SubMeshCount(); ++s) p.tris.push_back(mesh->GetSubMesh(s).indices);
        p.skinSub = skinSub;
        for (const eng::BoneWeight& w : p.bw) p.dom.push_back(DominantBone(w, c.layout));
        c.parts.push_back(std::move(p));
    }
};

}  // namespace qm::test
