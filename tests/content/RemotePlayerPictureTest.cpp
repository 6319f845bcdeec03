// Another player as someone across a duel sees them: the health bar over the head and the name
// above it, turned to the viewer, readable at fighting distance. Set QM_TEST_PICTURES to keep the
// picture.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/PlayerTemplate.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SavePicture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/ui/HealthBar.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

constexpr int k_Size = 512;  // px, square

// Rows (from the top) with pixels of each kind, within the middle half of the picture's width.
struct Rows {
    int firstGreen = -1, lastGreen = -1;  // the bar's fill
    int firstWhite = -1, lastWhite = -1;  // the name
    int whiteWidest = 0;                  // px of the widest white row
};

Rows Measure(const eng::Image& image) {
    Rows rows;
    for (int y = 0; y < image.height; ++y) {
        int whiteFrom = image.width, whiteTo = -1;
        bool green = false;
        for (int x = image.width / 4; x < image.width * 3 / 4; ++x) {
            const eng::Color32 c = image.At(x, y);
            const int spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
            if (c.g > 90 && spread > 50 && c.b < 120) green = true;
            if (c.r > 170 && c.g > 170 && c.b > 170) {
                whiteFrom = std::min(whiteFrom, x);
                whiteTo = std::max(whiteTo, x);
            }
        }
        if (green) {
            if (rows.firstGreen < 0) rows.firstGreen = y;
            rows.lastGreen = y;
        }
        if (whiteTo >= 0) {
            if (rows.firstWhite < 0) rows.firstWhite = y;
            rows.lastWhite = y;
            rows.whiteWidest = std::max(rows.whiteWidest, whiteTo - whiteFrom + 1);
        }
    }
    return rows;
}

class RemotePlayerPictureTest : public eng::test::RenderTest {};

TEST_F(RemotePlayerPictureTest, TheBarAndTheNameStandOverTheHeadFacingTheViewer) {
    eng::Application::StartUp();
    RegisterPlayerTemplate();
    eng::GameObject* root = eng::Templates::Instantiate(k_PlayerTemplate, eng::Vec3(0.0f), eng::Quat::Identity());
    ASSERT_NE(root, nullptr);
    NetworkPlayer& player = *root->GetComponent<NetworkPlayer>();
    // The head turned away from the viewer: the bar and the name must still face them.
    AvatarView& view = *player.avatar.Get();
    view.bones[static_cast<size_t>(Bone::Head)].Get()->GetTransform().SetPositionAndRotation(
        {0.0f, 1.6f, 0.0f}, eng::Euler(0.0f, 70.0f, 0.0f));
    player.overheadBar.Get()->Set(62.0f, 100.0f, 0.0f);
    player.nameLabel.Get()->SetText("Smoke Attacker", eng::Color::White());

    // A fighter's eyes 2.5 m away, a little to the side, and someone across the arena.
    const auto picture = [this](float away, const char* name) {
        const eng::Vec3 eye{0.4f, 1.7f, -away};
        eng::Camera& camera = MakeCamera(eye, k_Size);
        camera.GetTransform().SetRotation(eng::LookRotation(eng::Vec3(0.0f, 1.95f, 0.0f) - eye));
        camera.SetBackgroundColor({0.25f, 0.22f, 0.2f, 1.0f});
        camera.Object().SetTag("MainCamera");
        camera.SetEnabled(true);
        for (int frame = 0; frame < 3; ++frame) eng::Application::StepFrame(1.0 / 90.0);
        camera.SetEnabled(false);
        const eng::Image image = Draw(camera);
        eng::test::SavePicture(image, name);
        eng::Scene::Destroy(camera.Object());
        return Measure(image);
    };
    const Rows near = picture(2.5f, "remote-player-near");
    const Rows far = picture(10.0f, "remote-player-far");
    for (const Rows& rows : {near, far}) {
        ASSERT_GE(rows.firstGreen, 0) << "the bar's fill shows";
        ASSERT_GE(rows.firstWhite, 0) << "the name shows";
        EXPECT_LT(rows.lastWhite, rows.firstGreen) << "the name stands above the bar, clear of it";
    }
    // Close by, letters a player reads at a glance; across the arena they shrink with the distance
    // only down to the size they have at a fighting distance.
    const int nearHeight = near.lastWhite - near.firstWhite + 1;
    const int farHeight = far.lastWhite - far.firstWhite + 1;
    EXPECT_GE(nearHeight, 9);
    EXPECT_GE(farHeight * 2, nearHeight) << nearHeight << " px near, " << farHeight << " px far";
    EXPECT_GE(far.whiteWidest * 2, near.whiteWidest);
    eng::Application::ShutDown();
}

}  // namespace
}  // namespace qm
