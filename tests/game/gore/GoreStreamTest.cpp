/*
 * Tests blood streams, launched pieces and tracked stains, and how GoreFX counts, trims, moves and
 * clears them. A stream has two ties: its parent transform decides where it sits and takes it
 * along when destroyed, while its owner is the body it is counted under and may be null. Once
 * made, a stream runs by itself from frame to frame, letting out drops and decaying by its
 * half-life, so the timed tests must call Step. Ninety steps make one second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/gore/BloodStream.h"
#include "game/gore/GoreFX.h"
#include "support/GoreScene.h"

namespace qm::test {
namespace {

class GoreStreamTest : public GoreTest {
protected:
    // All these streams hang on the floor's transform, whatever their owner, so only limits, decay
    // or the calls under test remove them. A half-life of 0 means that the rate does not decay.
    BloodStream* StreamOn(eng::GameObject* owner, float rate = 20.0f, float halfLife = 0.0f, bool pulse = false,
                          float speed = 0.6f) {
        return GoreFX::Stream(owner, &floor->GetTransform(), {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, rate, halfLife,
                              speed, pulse);
    }
    // A piece with one mesh 0.3 long (y), 0.08 by 0.06 across.
    static eng::GameObject& Piece() {
        eng::GameObject& piece = eng::GameObject::Create("Piece");
        eng::GameObject& part = eng::GameObject::Create("Part", &piece.GetTransform());
        // The mesh sits on a child, off the piece's own origin, so a collider fitted to it has to
        // take the child's offset into account; it comes back as a capsule centre at y = 0.1.
        part.GetTransform().SetLocalPosition({0.0f, 0.1f, 0.0f});
        part.AddComponent<eng::MeshFilter>().SetMesh(GibBox({0.04f, 0.15f, 0.03f}));
        part.AddComponent<eng::MeshRenderer>();
        return piece;
    }
};

TEST_F(GoreStreamTest, StreamsAreTrimmedPerBodyOldestFirst) {
    MakeHub();  // maxStreamsPerBody 12
    eng::GameObject& body = eng::GameObject::Create("Body");
    BloodStream* first = StreamOn(&body);
    // Starts at 1 because the first stream is already counted, so the body ends exactly at its
    // limit of 12.
    for (int i = 1; i < 12; ++i) StreamOn(&body);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GoreFX::StreamCount(&body), 12);
    // Streams without an owner are never counted against a body.
    for (int i = 0; i < 5; ++i) ASSERT_NE(StreamOn(nullptr), nullptr);
    // Seventeen streams exist by now, but only twelve belong to the body, so the oldest is still
    // there.
    EXPECT_FALSE(first->Object().IsDestroying());
    BloodStream* thirteenth = StreamOn(&body);
    EXPECT_EQ(GoreFX::StreamCount(&body), 12);
    EXPECT_TRUE(first->Object().IsDestroying());
    EXPECT_EQ(thirteenth->Object().Name(), "BloodStream");
    // A new stream takes its beat from the config's heart rate.
    EXPECT_EQ(thirteenth->beatsPerMinute, GoreConfig{}.heartRate);
}

TEST_F(GoreStreamTest, LimitsOfZeroStopAtAnEmptyList) {
    GoreConfig gore;
    gore.maxStreamsPerBody = 0;
    gore.maxPieces = 0;
    gore.maxStainsPerBody = 0;
    MakeHub(gore);
    eng::GameObject& body = eng::GameObject::Create("Body");
    BloodStream* a = StreamOn(&body);
    BloodStream* b = StreamOn(&body);
    // Each limit of 0 still lets the newest one live: the second stream evicts the first and is
    // returned, not refused. The pieces and stains below behave the same way.
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->Object().IsDestroying());
    EXPECT_EQ(GoreFX::StreamCount(&body), 1);
    ASSERT_NE(GoreFX::LaunchPiece(&body, Piece(), {}, {}, 2.0f, {}, {0, 1, 0}, false), nullptr);
    ASSERT_NE(GoreFX::LaunchPiece(&body, Piece(), {}, {}, 2.0f, {}, {0, 1, 0}, false), nullptr);
    EXPECT_EQ(GoreFX::PieceCount(), 1);
    GoreFX::TrackStain(&body, &eng::GameObject::Create("StainA"));
    GoreFX::TrackStain(&body, &eng::GameObject::Create("StainB"));
    EXPECT_EQ(GoreFX::StainCount(&body), 1);
}

TEST_F(GoreStreamTest, KindAndPulseFollowTheCall) {
    MakeHub();
    struct Case {
        bool pulse;
        BleedKind kind;
        BleedKind expectKind;
        bool expectPulse;
        const char* name;
    };
    // Asking for a pulse turns Capillary into Arterial but leaves Venous as it is, and an Arterial
    // stream pulses even when not asked to. The object's name follows the pulse argument alone,
    // which is why the second row pulses under the plain name.
    const Case cases[] = {
        {true, BleedKind::Capillary, BleedKind::Arterial, true, "ArterialStream"},
        {false, BleedKind::Arterial, BleedKind::Arterial, true, "BloodStream"},
        {true, BleedKind::Venous, BleedKind::Venous, true, "ArterialStream"},
        {false, BleedKind::Venous, BleedKind::Venous, false, "BloodStream"},
    };
    for (const Case& c : cases) {
        BloodStream* s =
            GoreFX::Stream(nullptr, &floor->GetTransform(), {0, 1, 0}, {1, 0, 0}, 10.0f, 0.0f, 0.6f, c.pulse, c.kind);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, c.expectKind) << c.name;
        EXPECT_EQ(s->pulse, c.expectPulse) << c.name;
        EXPECT_EQ(s->Object().Name(), c.name);
        EXPECT_NEAR(eng::Dot(s->GetTransform().Forward(), eng::Vec3(1, 0, 0)), 1.0f, 1e-5f);
    }
    // No direction points the stream down; no parent makes none.
    BloodStream* down = GoreFX::Stream(nullptr, &floor->GetTransform(), {0, 1, 0}, eng::Vec3(0.0f), 10.0f, 0.0f);
    EXPECT_NEAR(down->GetTransform().Forward().y, -1.0f, 1e-5f);
    EXPECT_EQ(GoreFX::Stream(nullptr, nullptr, {0, 1, 0}, {0, -1, 0}, 10.0f, 0.0f), nullptr);
}

TEST_F(GoreStreamTest, StreamDecaysAndRemovesItself) {
    MakeHub();
    // Held by reference because the stream destroys itself during the loop; a raw pointer could
    // not tell when.
    eng::Ref<BloodStream> stream = StreamOn(nullptr, 100.0f, 3.5f);
    // 100 x 2^(-t / 3.5) falls below 1 after 3.5 x log2(100) = 23.25 s.
    double died = -1.0;
    const double start = eng::Time::Now();
    // 26 s is the longest wait. A stream that never ended would leave died at -1 and fail the
    // check, not hang the test.
    for (int i = 0; i < 90 * 26 && died < 0.0; ++i) {
        Step();
        if (!stream.Get()) died = eng::Time::Now() - start;
    }
    // The tolerance of 0.1 s is nine steps.
    EXPECT_NEAR(died, 23.25, 0.1);
}

TEST_F(GoreStreamTest, SteadyStreamLetsOutItsRate) {
    MakeHub();
    // High above the floor, so that no drop lands within the half second.
    GoreFX::Stream(nullptr, &floor->GetTransform(), {0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 45.0f, 0.0f);
    // Without a heart, pressure 1: 0.55 + 0.45 = 1, so 45 drops a second (lives 0.6..1.2 s).
    Step(45);
    // Half a second at 45 drops a second is 22.5, so 22 or 23 whole drops. The shortest life, 0.6
    // s, is longer than the run, so none has expired and the count is all that was let out.
    EXPECT_NEAR(Drops().ParticleCount(), 22, 1);
}

TEST_F(GoreStreamTest, AfterTheHeartStopsAStreamFadesAndWeakens) {
    MakeHub();
    BloodStream* jet = StreamOn(nullptr, 200.0f, 0.0f, true, 1.0f);
    BloodStream* trickle = StreamOn(nullptr, 20.0f, 8.0f, false, 0.2f);
    // Both hearts stop at the same moment. The wait below gives up after 5 s, so a jet that kept
    // its pulse would fail the test and not hang it.
    const double stopped = eng::Time::Now();
    jet->HeartStopped();
    trickle->HeartStopped();
    while (jet->pulse && eng::Time::Now() - stopped < 5.0) Step();
    // The fade takes the three last beats' seconds.
    EXPECT_NEAR(eng::Time::Now() - stopped, BloodStream::k_LastBeats, 2.0 * k_GoreStep);
    EXPECT_FALSE(jet->pulse);
    EXPECT_NEAR(jet->rate, 200.0f * BloodStream::k_DeadRateShare, 1e-3f);
    // The jet was made without decay, so it needs a half-life now, or its reduced rate would run
    // on for ever.
    EXPECT_FLOAT_EQ(jet->halfLife, BloodStream::k_DeadHalfLife);
    EXPECT_LE(jet->speed, BloodStream::k_DeadSpeed);
    // A slow trickle keeps its speed and half-life.
    EXPECT_FLOAT_EQ(trickle->speed, 0.2f);
    EXPECT_FLOAT_EQ(trickle->halfLife, 8.0f);
    // Weakened once: a later frame leaves the rate alone.
    const float rate = jet->rate;
    Step();
    EXPECT_NEAR(jet->rate, rate * std::exp2(-k_GoreStep / BloodStream::k_DeadHalfLife), 1e-3f);
}

TEST_F(GoreStreamTest, StaunchCalmsOnlyStreamsNearThePoint) {
    MakeHub();
    eng::GameObject& body = eng::GameObject::Create("Body");
    BloodStream* near = GoreFX::Stream(&body, &floor->GetTransform(), {0, 1, 0}, {0, -1, 0}, 40.0f, 0.0f, 1.0f, true);
    BloodStream* far = GoreFX::Stream(&body, &floor->GetTransform(), {0, 1.5f, 0}, {0, -1, 0}, 40.0f, 0.0f, 1.0f, true);
    // The point is 0.1 m from the near stream and 0.4 m from the far one, so a radius of 0.15 m
    // reaches only the first.
    GoreFX::Staunch(&body, {0.0f, 1.1f, 0.0f}, 0.15f);
    EXPECT_FALSE(near->pulse);
    // A quarter of the rate is left: 40 x 0.25 = 10. The half-life goes from none to 1.2 s, so
    // what still runs soon dries up.
    EXPECT_FLOAT_EQ(near->rate, 10.0f);
    EXPECT_FLOAT_EQ(near->halfLife, 1.2f);
    EXPECT_FLOAT_EQ(near->speed, 0.2f);
    EXPECT_TRUE(far->pulse);
    EXPECT_FLOAT_EQ(far->rate, 40.0f);
}

TEST_F(GoreStreamTest, StreamDiesWithItsParent) {
    MakeHub();
    eng::GameObject& gib = eng::GameObject::Create("Carrier");
    // The carrier is the parent and there is no owner, so only the loss of the parent can end this
    // stream.
    eng::Ref<BloodStream> s =
        GoreFX::Stream(nullptr, &gib.GetTransform(), {0, 1, 0}, {0, -1, 0}, 20.0f, 0.0f, 0.6f, false);
    eng::Scene::Destroy(gib);
    Step();
    EXPECT_EQ(s.Get(), nullptr);
}

TEST_F(GoreStreamTest, LaunchedPiecesGetABodyShapedToTheirMeshes) {
    MakeHub();
    eng::GameObject& body = eng::GameObject::Create("Body");
    eng::GameObject& limb = Piece();
    eng::Rigidbody* rb = GoreFX::LaunchPiece(&body, limb, {1, 2, 0}, {0, 0, 3}, 2.5f, {0, 0.25f, 0}, {0, 1, 0}, false);
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->Mass(), 2.5f);
    // Exact equality holds because no step has run since the launch, so gravity has not acted yet.
    EXPECT_EQ(rb->Velocity(), eng::Vec3(1, 2, 0));
    const auto* capsule = limb.GetComponent<eng::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->Direction(), 1);
    EXPECT_NEAR(capsule->Center().y, 0.1f, 1e-5f);
    // The radius follows the thinner of the two half widths, 0.03 and not 0.04, while the height
    // is the mesh's full length along y.
    EXPECT_NEAR(capsule->Radius(), 0.8f * 0.03f, 1e-5f);
    EXPECT_NEAR(capsule->Height(), 0.3f, 1e-5f);
    // The cut bleeds: a pulsing stream on the piece and a spurt.
    ASSERT_NE(limb.GetComponentInChildren<BloodStream>(), nullptr);
    EXPECT_TRUE(limb.GetComponentInChildren<BloodStream>()->pulse);
    // 4 is the least a spurt gives on a desktop, so this holds whatever the strength of the cut's
    // spurt.
    EXPECT_GE(Drops().ParticleCount(), 4);

    eng::GameObject& head = Piece();
    // With both flags set the piece gets a sphere in place of a capsule, and its stream runs
    // without a pulse.
    GoreFX::LaunchPiece(&body, head, {}, {}, 4.5f, {}, {0, 1, 0}, true, true);
    const auto* sphere = head.GetComponent<eng::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.06f);  // 1.1 x 0.03 is below the least head radius
    EXPECT_FALSE(head.GetComponentInChildren<BloodStream>()->pulse);
}

TEST_F(GoreStreamTest, TheTwentyFirstPieceEvictsTheOldest) {
    MakeHub();  // maxPieces 20
    eng::GameObject& first = Piece();
    GoreFX::LaunchPiece(nullptr, first, {}, {}, 2.0f, {}, {0, 1, 0}, false);
    // None of these pieces has an owner, yet they count: the limit on pieces is one for the whole
    // scene, unlike the limit on streams, which is kept per body.
    for (int i = 1; i < 20; ++i) GoreFX::LaunchPiece(nullptr, Piece(), {}, {}, 2.0f, {}, {0, 1, 0}, false);
    EXPECT_FALSE(first.IsDestroying());
    GoreFX::LaunchPiece(nullptr, Piece(), {}, {}, 2.0f, {}, {0, 1, 0}, false);
    EXPECT_TRUE(first.IsDestroying());
    EXPECT_EQ(GoreFX::PieceCount(), 20);
}

TEST_F(GoreStreamTest, GoreMovesToTheCorpseAndClearsWithIt) {
    MakeHub();
    eng::GameObject& body = eng::GameObject::Create("Body");
    eng::GameObject& corpse = eng::GameObject::Create("Corpse");
    eng::GameObject& clean = eng::GameObject::Create("Clean");
    eng::GameObject& piece = Piece();
    GoreFX::LaunchPiece(&body, piece, {}, {}, 2.0f, {}, {0, 1, 0}, false);
    BloodStream* stream = StreamOn(&body);
    eng::GameObject& stain = eng::GameObject::Create("Stain");
    GoreFX::TrackStain(&body, &stain);

    // From a body with no gore nothing arrives.
    GoreFX::TransferOwner(&clean, &corpse);
    EXPECT_EQ(GoreFX::StreamCount(&corpse), 0);

    GoreFX::TransferOwner(&body, &corpse);
    // One and not two: the stream that LaunchPiece put on the cut is not counted under the body,
    // only the one made by StreamOn.
    EXPECT_EQ(GoreFX::StreamCount(&corpse), 1);
    EXPECT_EQ(GoreFX::StainCount(&corpse), 1);
    GoreFX::ClearOwner(&body);  // the old body has nothing left to destroy
    EXPECT_FALSE(piece.IsDestroying());
    EXPECT_FALSE(stream->Object().IsDestroying());

    // ForgetOwner does more than drop the lists: it destroys the piece, stream and stain, which
    // shows that all three had moved to the corpse.
    GoreFX::ForgetOwner(&corpse);
    EXPECT_TRUE(piece.IsDestroying());
    EXPECT_TRUE(stream->Object().IsDestroying());
    EXPECT_TRUE(stain.IsDestroying());
    EXPECT_EQ(GoreFX::StreamCount(&corpse), 0);
}

}  // namespace
}  // namespace qm::test
