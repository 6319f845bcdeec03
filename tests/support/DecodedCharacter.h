#pragma once
// A generated character's meshes decoded as the skinned body reads them: bind-space arrays, the
// dominant game bone of each vertex, the skin bone layout and the bind matrices each way.
// Header-only, for tests that measure or draw on a character without a skinned body component.

#include <glm/gtc/matrix_inverse.hpp>

#include <vector>

#include "engine/render/Mesh.h"
#include "game/body/skin/CharacterModel.h"
#include "game/body/skin/SkinMeshData.h"

namespace qm::test {

// The character's meshes as the skinned body decodes them: bind-space arrays, the dominant game
// bone of each vertex, and the bind matrices each way.
struct DecodedCharacter {
    std::vector<SkinPart> parts;
    std::vector<eng::Mat4> bind, bindWorld;
    SkinBoneLayout layout;
    AvatarConfig cfg;

    explicit DecodedCharacter(const CharacterModel& model) {
        for (const FingerBone& f : model.fingers)
            layout.fingerHand.push_back(f.hand == Hand::Left ? Bone::HandL : Bone::HandR);
        for (const TwistBone& t : model.twists) {
            const auto b = static_cast<size_t>(t.bone);
            if (layout.twistCount[b] == 0) layout.twistFirst[b] = static_cast<int>(layout.twistBone.size());
            ++layout.twistCount[b];
            layout.twistBone.push_back(t.bone);
        }
        layout.faceCount = static_cast<int>(model.face.size());
        bind = model.body->BindPoses();
        for (const eng::Mat4& m : bind) bindWorld.push_back(glm::inverse(m));
        Add("Body", *model.body, model.bodySkinSubmesh);
        if (model.head) Add("Head", *model.head, model.headSkinSubmesh);
    }
    void Add(const char* name, const eng::Mesh& mesh, int skinSub) {
        SkinPart part;
        part.name = name;
        part.pos = mesh.Vertices();
        part.nrm = mesh.Normals();
        part.bw = mesh.BoneWeights();
        for (const eng::BoneWeight& w : part.bw) part.dom.push_back(DominantBone(w, layout));
        for (int s = 0; s < mesh.SubMeshCount(); ++s) part.tris.push_back(mesh.GetSubMesh(s).indices);
        part.skinSub = skinSub;
        parts.push_back(std::move(part));
    }
    SkinBodyView View() const {
        SkinBodyView view;
        view.parts = parts;
        view.bind = bind;
        view.bindWorld = bindWorld;
        view.cfg = &cfg;
        view.layout = &layout;
        return view;
    }
};

}  // namespace qm::test
