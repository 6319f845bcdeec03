// The preview figure of the menu boards: which asset a body type shows, when it is built and when
// it is kept.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RigFixture.h"
#include "content/characters/Characters.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"
#include "game/player/CharacterPreview.h"

namespace qm {
namespace {

// Builds the preview figure in a loaded scene and checks which character mesh it wears after
// requests made before and after its start. The character list is filled while the scene loads,
// and the first step then lets the component start. Meshes are compared by address with the two
// assets of the fixture, which tells the man from the woman without looking at their shape.
class CharacterPreviewTest : public test::RigTest {
protected:
    // With askFirst the request comes inside the load, before the component has started. The list
    // is set ahead of it, and the returned reference belongs to the scene, so it ends when the
    // object is destroyed.
    CharacterPreview& Make(std::vector<std::shared_ptr<const CharacterModel>> characters, bool askFirst) {
        CharacterPreview* made = nullptr;
        eng::Scene::Load([&] {
            made = &eng::GameObject::Create("Preview").AddComponent<CharacterPreview>();
            made->characters = std::move(characters);
            if (askFirst) made->Show(BodyType::Female);
        });
        return *made;
    }
    // Returns the first skinned renderer at or below the preview, or null while there is no body.
    static const eng::SkinnedMeshRenderer* Skin(const CharacterPreview& preview) {
        const auto found = preview.Object().GetComponentsInChildren<eng::SkinnedMeshRenderer>();
        return found.empty() ? nullptr : found.front();
    }

    std::shared_ptr<const CharacterModel> m_Man = MakeCharacterMeshes(BodyType::Male);
    std::shared_ptr<const CharacterModel> m_Woman = MakeCharacterMeshes(BodyType::Female);
};

TEST_F(CharacterPreviewTest, AskedBeforeItStartsItSkipsTheDefaultAndTheNextRequestBuilds) {
    CharacterPreview& preview = Make({m_Man, m_Woman}, true);
    EXPECT_FALSE(preview.HasBody());
    EXPECT_EQ(preview.Shown(), BodyType::Female);
    Step();
    EXPECT_FALSE(preview.HasBody()) << "the start must not build the man over the recorded choice";
    EXPECT_EQ(preview.Shown(), BodyType::Female);
    // The type is the one already recorded, yet this call has to build: a matching type is a
    // reason to do nothing only if there is a body.
    preview.Show(BodyType::Female);
    ASSERT_TRUE(preview.HasBody());
    EXPECT_EQ(preview.Shown(), BodyType::Female);
    ASSERT_NE(Skin(preview), nullptr);
    EXPECT_EQ(Skin(preview)->SharedMesh().get(), m_Woman->body.get());
    ASSERT_NE(preview.Pivot(), nullptr);
    EXPECT_NE(preview.Pivot()->GetTransform().FindChild("FootR"), nullptr);
}

TEST_F(CharacterPreviewTest, TheSameTypeKeepsTheBodyAndTheOtherRebuildsIt) {
    CharacterPreview& preview = Make({m_Man, m_Woman}, false);
    Step();
    ASSERT_EQ(preview.Shown(), BodyType::Male);
    const eng::SkinnedMeshRenderer* first = Skin(preview);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->SharedMesh().get(), m_Man->body.get());
    preview.Show(BodyType::Male);
    // The same renderer address shows that the body was kept and not replaced by an equal one.
    EXPECT_EQ(Skin(preview), first);
    preview.Show(BodyType::Female);
    // One frame passes after the change, so that the first renderer found below is that of the new
    // body.
    Step();
    EXPECT_EQ(preview.Shown(), BodyType::Female);
    ASSERT_NE(Skin(preview), nullptr);
    EXPECT_EQ(Skin(preview)->SharedMesh().get(), m_Woman->body.get());
}

TEST_F(CharacterPreviewTest, AMissingEntryFallsBackToAnAssetThereIs) {
    struct Case {
        std::vector<std::shared_ptr<const CharacterModel>> characters;
        const CharacterModel* shown;
    };
    const Case cases[] = {
        {{m_Man}, m_Man.get()},           // a type beyond the list: the last
        {{m_Man, nullptr}, m_Man.get()},  // an empty entry: the first
    };
    for (const Case& c : cases) {
        CharacterPreview& preview = Make(c.characters, false);
        Step();
        preview.Show(BodyType::Female);
        ASSERT_TRUE(preview.HasBody());
        // The type reported is the one asked for, although the mesh on show is the man's; the
        // fallback changes the asset and not the choice.
        ASSERT_EQ(preview.Shown(), BodyType::Female);
        const eng::SkinnedMeshRenderer* skin = Skin(preview);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->SharedMesh().get(), c.shown->body.get());
        // The preview is destroyed and a frame run before the next case, so that each case starts
        // without the figure of the one before.
        eng::Scene::Destroy(preview.Object());
        Step();
    }
}

}  // namespace
}  // namespace qm
