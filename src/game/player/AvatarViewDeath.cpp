/*
 * Turns a change of dismemberment state into severed limbs and blood, and a death into a corpse
 * that may be cut through the trunk. ApplyDismember compares the previous and current cut of each
 * limb chain, plays effects just for those that changed, then hands the whole new state to the
 * mannequin. BeginRagdoll works in a fixed order: it places the trunk cut, spills the guts from
 * the live bones, sets the face, creates the corpse, moves hanging limbs onto it and last plays
 * the bisection on the corpse's bones. Both paths draw on the shared gore configuration and give
 * up single steps when a bone or body is absent.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "game/body/cut/StumpAnatomy.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/config/GameConfig.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/BloodStream.h"
#include "game/gore/Corpse.h"
#include "game/gore/Entrails.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GorePiece.h"
#include "game/gore/HangingLimb.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/player/AvatarView.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {

constexpr float k_MinFling = 0.00001f;          // m/s below which the fling has no direction
constexpr float k_TearImpulse = 0.3f;           // share of the fling a torn-off limb takes
constexpr float k_TearScatter = 0.4f;           // m/s of random push on it
constexpr float k_PieceFling = 0.25f;           // share of the fling a severed piece takes
constexpr float k_PieceScatter = 0.3f;          // m/s
constexpr float k_PieceSpin = 4.0f;             // rad/s at most
constexpr float k_HingeInset = 0.85f;           // of the limb radius: where the skin flap holds
// With the base below, a 4 kg limb holds up to 4 * 55 + 90 = 310 N before its flap tears.
constexpr float k_BreakPerKg = 55.0f;           // N of joint strength per kg of the limb
constexpr float k_BreakBase = 90.0f;            // N
constexpr float k_StumpHalfLife = 6.0f;         // s
constexpr float k_NeckHalfLife = 9.0f;          // s
constexpr float k_VenousStumpHalfLife = 14.0f;  // s
// Compared with a squared length, so it stands for a push of 0.01 N s.
constexpr float k_ImpulseEpsilon = 0.0001f;     // (N s)^2 below which a death had no push
constexpr float k_MissingCutY = 0.12f;          // m, a torso cut without a usable wound point
constexpr float k_PointEpsilon = 0.000001f;     // m^2: a wound point at the origin is unknown
constexpr float k_BisectGutsForward = 0.09f;    // m in front of the cut
constexpr float k_BisectGashLength = 0.24f;     // m
constexpr eng::Color k_SkinnedCorpseTint{0.72f, 0.7f, 0.7f, 1.0f};

const eng::Vec3 k_Down{0.0f, -1.0f, 0.0f};

eng::Random& DeathRandom() {
    // The generator is fetched on first use and then shared by every avatar in the process.
    static eng::Random& s_Random = eng::ProcessRandom(0xD15E4BE12A7ull);
    return s_Random;
}

float ChainMass(const GoreConfig& cfg, LimbChain chain) {
    switch (chain) {
        case LimbChain::LeftArm:
        case LimbChain::RightArm:
            return cfg.armMass;
        case LimbChain::Neck:
            return cfg.headMass;
        default:
            return cfg.legMass;
    }
}

}  // namespace

// The cut, not the call, triggers effects: a chain whose cut equals the previous one is skipped,
// so passing the same state twice spawns nothing new. Without a built mannequin it returns before
// m_Dismember is written, and the old state stays.
void AvatarView::ApplyDismember(const DismemberState& previous, const DismemberState& current, bool effects,
                                eng::Vec3 fling) {
    Mannequin* body = mannequin.Get();
    if (body == nullptr || !body->Built()) return;
    m_Dismember = current;
    eng::GameObject* owner = &Object();
    const GoreConfig* cfgPtr = GoreFX::Config();
    if (effects && GoreFX::Instance() != nullptr && cfgPtr != nullptr) {
        const GoreConfig& cfg = *cfgPtr;
        const AvatarConfig& avatarCfg = GameConfig::Instance().avatar;
        eng::Random& random = DeathRandom();
        const float flingSpeed = eng::Length(fling);
        // A fling near zero gives a zero direction instead of a division by zero, and the terms
        // that add flingDir below then simply drop out.
        const eng::Vec3 flingDir = flingSpeed > k_MinFling ? fling / flingSpeed : eng::Vec3(0.0f);
        for (int c = 0; c < k_LimbChainCount; ++c) {
            const auto chain = static_cast<LimbChain>(c);
            const LimbCut cur = current.Get(chain);
            const LimbCut prev = previous.Get(chain);
            // A bone code past the body's bones is no cut; a cut on a bone this body lacks is skipped.
            if (!cur.IsCut() || cur.Equals(prev)) continue;
            const Bone bone = cur.Bone();
            eng::Transform* bt = BoneTransform(bone);
            if (bt == nullptr) continue;
            const bool neck = chain == LimbChain::Neck;
            // The cut position is a share of the bone's length along its own y axis: 0.5 on a 0.3
            // m bone lies 0.15 m from the bone's origin.
            const eng::Vec3 cutLocal(0.0f, cur.T() * avatarCfg.BoneLength(bone), 0.0f);

            // Must be tested before the general hanging case. The cut is where it was, so the limb
            // already hanging there is let go, and the continue keeps a second piece, new streams
            // and another wound site from being made for it.
            if (prev.IsHanging() && !cur.IsHanging() && cur.SamePlace(prev)) {
                // The flap gave way: the hanging piece itself flies off.
                const eng::Vec3 point = bt->TransformPoint(cutLocal);
                // A fling of 5 m/s gives the limb 1.5 m/s plus up to 0.4 m/s in a random
                // direction.
                HangingLimb::Release(owner, chain, fling * k_TearImpulse + random.InsideUnitSphere() * k_TearScatter);
                GoreFX::Spurt(point, bt->Up(), 25.0f, 2.5f);
                GoreFX::Mist(point, bt->Up(), 0.6f);
                ImpactAudio::Play(ImpactSound::Squelch, point, 0.9f);
                continue;
            }
            // The new cut replaces the one the old piece hung from, so that piece is removed. It
            // is looked up while still attached, then released without a push and destroyed.
            if (prev.IsHanging()) {
                eng::Rigidbody* hanging = HangingLimb::PieceOf(owner, chain);
                HangingLimb::Release(owner, chain, eng::Vec3(0.0f));
                if (hanging != nullptr) eng::Scene::Destroy(hanging->Object());
            }
            Flinch(1.0f);
            // Only this call opens the jaw to at least 0.8; the eased m_FaceJaw keeps its value.
            if (neck && body->HasFace()) body->SetFace(std::max(m_FaceJaw, 0.8f), -1.0f, 1.0f, 0.0f);

            eng::Vec3 cutPoint(0.0f);
            eng::Vec3 cutNormal(0.0f);
            eng::GameObject* piece = body->CreateSeveredPiece(cur, cutPoint, cutNormal);
            // Without a piece this chain gets no streams, gibs or wound site, but the loop goes on
            // and the new state is still applied after it.
            if (piece == nullptr) continue;
            GorePiece::Tag(piece, ownerId, lifeId, GorePiece::k_Limb, static_cast<uint8_t>(chain));
            const float mass = ChainMass(cfg, chain);
            const eng::Vec3 boneVelocity = BoneVelocity(bone);
            const eng::Vec3 v = boneVelocity + fling * k_PieceFling + random.InsideUnitSphere() * k_PieceScatter;
            // A hanging limb starts with just the bone's velocity and no spin, since it stays
            // joined to the body. A neck cut takes the other branch even if it is marked as
            // hanging, so a head always flies free.
            if (cur.IsHanging() && !neck) {
                eng::Rigidbody* limb = GoreFX::LaunchPiece(owner, *piece, boneVelocity, eng::Vec3(0.0f), mass, cutPoint,
                                                           cutNormal, false, true);
                // Removes the part of the fling along the cut normal, which leaves its direction
                // within the cut plane. For a normal of (0, 1, 0) and a fling of (3, 4, 0) that is
                // (3, 0, 0), so the flap sits on the +x side. A fling along the normal, or none,
                // leaves nothing to normalize, and the bone's right is used.
                eng::Vec3 axis = fling - cutNormal * eng::Dot(fling, cutNormal);
                axis = eng::LengthSquared(axis) > 0.0001f ? eng::Normalized(axis) : bt->Right();
                if (limb != nullptr) {
                    // The hinge sits just inside the skin: with a limb radius of 0.05 m it is
                    // 0.0425 m from the centre of the cut.
                    HangingLimb::Attach(owner, chain, static_cast<uint8_t>(bone), bt,
                                        cutPoint + axis * (LimbRadius(bone) * k_HingeInset), limb, body->flesh,
                                        mass * k_BreakPerKg + k_BreakBase, cfg.pieceLifetime);
                }
            } else {
                GoreFX::LaunchPiece(owner, *piece, v, random.InsideUnitSphere() * k_PieceSpin, mass, cutPoint,
                                    cutNormal, neck, false);
            }

            // An offset from the middle of the cut in the bone's frame, turned to world space so
            // that it can be added to cutPoint.
            const eng::Vec3 arteryLocal = StumpAnatomy::MainArtery(bone);
            const eng::Vec3 artery = bt->TransformVector(arteryLocal);
            const float rate = cfg.stumpStreamRate;
            // The neck has an artery on each side, so the offset is mirrored in x for a second
            // stream. Their rates differ, 1.6 and 1.3 times the stump rate, so the two jets do not
            // look alike.
            if (neck) {
                const eng::Vec3 mirrored = bt->TransformVector(eng::Vec3(-arteryLocal.x, arteryLocal.y, arteryLocal.z));
                GoreFX::Stream(owner, bt, cutPoint + artery, cutNormal, rate * 1.6f, k_NeckHalfLife, 2.4f, true,
                               BleedKind::Arterial, this);
                GoreFX::Stream(owner, bt, cutPoint + mirrored, cutNormal, rate * 1.3f, k_NeckHalfLife, 2.2f, true,
                               BleedKind::Arterial, this);
            } else {
                GoreFX::Stream(owner, bt, cutPoint + artery, cutNormal + k_Down * 0.3f, rate, k_StumpHalfLife, 1.4f,
                               true, BleedKind::Arterial, this);
            }
            // The venous flow leaves on the far side of the cut from the artery, at half the rate
            // and mostly downwards. Its half-life of 14 s lets it ooze on after the arterial jet,
            // at 6 or 9 s, has faded.
            GoreFX::Stream(owner, bt, cutPoint - artery * 0.6f, cutNormal * 0.3f + k_Down, rate * 0.5f,
                           k_VenousStumpHalfLife, 0.25f, false, BleedKind::Venous, this);

            GoreFX::Spurt(cutPoint, cutNormal, neck ? 60.0f : 35.0f, neck ? 4.0f : 3.0f);
            GoreFX::Gout(cutPoint, cutNormal + eng::k_Up * 0.3f + flingDir * 0.4f, neck ? 1.5f : 1.0f);
            GoreFX::Splash(cutPoint, neck ? 0.5f : 0.36f);
            GoreFX::Mist(cutPoint, cutNormal + flingDir * 0.5f, 1.0f);
            GoreFX::Chunks(cutPoint, cutNormal, neck ? 8 : 5);
            GoreFX::Chunks(cutPoint, -cutNormal, 3);

            // Stored in the bone's own space, so the stump can still be found for treatment after
            // the limb moves.
            AddSite(bone, cutLocal);

            const eng::Color skin = SkinColor();
            GibMix stump;
            stump.meat = neck ? 3 : 2;
            stump.bone = 1;
            stump.flap = 1;
            stump.strand = neck ? 2 : 1;
            GoreFX::Gibs(owner, cutPoint, cutNormal + flingDir * 0.4f, boneVelocity * 0.5f, stump, skin, 1.1f);
            GibMix side;
            side.meat = 1;
            side.bone = random.Next01() < 0.5f ? 1 : 0;
            GoreFX::Gibs(owner, cutPoint, -cutNormal, v * 0.5f, side, skin, 0.8f);
        }
    }
    // Runs with or without effects, so a silent call still shows the right limbs.
    body->ApplyState(current);
    ApplyTint();
    // A state with no cuts means a whole body, so gore still tied to this object is cleared.
    if (!current.Any()) GoreFX::ClearOwner(owner);
}

// Chooses where the trunk parts: the chest if it took the wound, the pelvis for any other bone.
// The wound's height in that bone's frame is clamped to a range the cut may use. A wound 0.30 m up
// the pelvis is cut at 0.20 m; an unknown point gives 0.12 m on the pelvis, but 0.05 m on the
// chest, whose range ends there.
TorsoCut AvatarView::TrunkCut(const FatalWound& wound) const {
    TorsoCut cut;
    cut.bone = wound.bone == static_cast<uint8_t>(Bone::Chest) ? Bone::Chest : Bone::Pelvis;
    const eng::Transform* bt = BoneTransform(cut.bone);
    float y = k_MissingCutY;
    if (bt != nullptr && eng::LengthSquared(wound.point) > k_PointEpsilon) y = bt->InverseTransformPoint(wound.point).y;
    cut.y = cut.bone == Bone::Chest ? std::clamp(y, -0.10f, 0.05f) : std::clamp(y, 0.07f, 0.20f);
    return cut;
}

void AvatarView::BeginRagdoll(const FatalWound& wound, const DismemberState& dismember) {
    Mannequin* body = mannequin.Get();
    const eng::Color tint = body != nullptr && body->IsSkinned() ? k_SkinnedCorpseTint : deadColor;

    std::optional<TorsoCut> torso;
    eng::Vec3 at(0.0f);
    // If any condition fails, torso stays empty: the corpse is created whole and BisectEffects is
    // not called.
    if (HasAny(wound.flags, WoundFlags::Bisected) && body != nullptr && body->Built() && !DedicatedServer::Active()) {
        const TorsoCut cut = TrunkCut(wound);
        if (const eng::Transform* bt = BoneTransform(cut.bone)) {
            torso = cut;
            // The cut point lies on the bone's axis at the clamped height, not at the wound
            // itself, so the effects start from the middle of the trunk.
            at = bt->TransformPoint(eng::Vec3(0.0f, cut.y, 0.0f));
            const GoreConfig* cfg = GoreFX::Config();
            if (GoreFX::On() && cfg != nullptr) {
                Entrails* guts =
                    Entrails::Spill(bones, GameConfig::Instance().avatar, at + bt->Forward() * k_BisectGutsForward,
                                    eng::Normalized(bt->Forward() + eng::k_Up * 0.3f), bt->Right(), k_BisectGashLength,
                                    cfg->maxEntrailLoops);
                if (guts != nullptr) GoreFX::TrackStain(&Object(), &guts->Object());
            }
        }
    }
    // Only a death with a real push changes the face; otherwise it keeps its last expression.
    if (eng::LengthSquared(wound.impulse) > k_ImpulseEpsilon && body != nullptr && body->HasFace()) {
        body->SetFace(std::max(m_FaceJaw, 0.85f), -1.0f, 1.0f, 0.0f);
    }
    Corpse* corpse = Corpse::Create(this, Object(), wound, dismember, tint, torso);
    // Runs for a null corpse too, so the avatar never keeps one from an earlier death.
    SetCurrentCorpse(corpse);
    if (corpse == nullptr) return;

    // Slots follow the body's own bone order and stay null where the corpse lacks a bone, so a
    // bone index means the same on both bodies.
    std::array<eng::Transform*, k_BoneCount> corpseBones{};
    for (size_t i = 0; i < k_BoneCount; ++i) {
        eng::GameObject* object = corpse->bones[i].Get();
        corpseBones[i] = object != nullptr ? &object->GetTransform() : nullptr;
    }
    std::vector<eng::Collider*> colliders;
    for (const eng::Ref<eng::Collider>& collider : corpse->Colliders()) {
        if (eng::Collider* c = collider.Get()) colliders.push_back(c);
    }
    // Limbs hanging from the live body are handed over to the matching corpse bones; this has to
    // wait until the corpse exists.
    HangingLimb::Rebind(&Object(), &corpse->Object(), corpseBones, colliders);
    if (torso) BisectEffects(*corpse, at, wound);
}

// Expects the corpse to be in place, because the gibs and streams belong to it and not to the
// avatar. The three sounds play before the gore check, so they are heard even when gore is off.
void AvatarView::BisectEffects(Corpse& corpse, eng::Vec3 at, const FatalWound& wound) {
    ImpactAudio::Play(ImpactSound::Bone, at, 1.0f);
    ImpactAudio::Play(ImpactSound::Guts, at, 1.0f);
    ImpactAudio::Play(ImpactSound::Gush, at, 1.0f);
    const GoreConfig* cfgPtr = GoreFX::Config();
    if (!GoreFX::On() || cfgPtr == nullptr) return;
    eng::GameObject* owner = &corpse.Object();
    const eng::Vec3 up = eng::k_Up;
    // Always of length one, so the push sets the direction of the spray but not its strength. A
    // death without a push sprays along the world's forward axis.
    const eng::Vec3 d =
        eng::LengthSquared(wound.impulse) > k_ImpulseEpsilon ? eng::Normalized(wound.impulse) : eng::k_Forward;

    GoreFX::Spurt(at, up + d * 0.5f, 70.0f, 4.0f);
    GoreFX::Spurt(at, d, 50.0f, 3.5f);
    GoreFX::Gout(at, d + up * 0.6f, 1.6f);
    GoreFX::Gout(at, up * 0.3f - d, 0.8f);
    GoreFX::Splash(at, 0.75f);
    GoreFX::Mist(at, d + up, 1.5f);
    GoreFX::Chunks(at, up, 14);
    GibMix mix;
    mix.meat = 3;
    mix.bone = 2;
    mix.flap = 2;
    mix.strand = 1;
    GoreFX::Gibs(owner, at, eng::Normalized(d + up), d * 1.5f, mix, SkinColor(), 1.2f);

    struct Tissue {
        TissueCell cell;
        int count;
        bool forward;   // thrown along a, else along b
        float inherit;  // share of d inherited
        float size;     // m
        float speed;    // m/s
    };
    // One chest cut throws five chunks, two of them lung; the pelvis table below throws seven.
    static constexpr std::array<Tissue, 4> k_Chest{{
        {TissueCell::Lung, 2, true, 0.5f, 0.075f, 0.45f},
        {TissueCell::Heart, 1, false, 0.0f, 0.06f, 0.3f},
        {TissueCell::Liver, 1, true, 0.3f, 0.08f, 0.35f},
        {TissueCell::Stomach, 1, false, 0.0f, 0.06f, 0.3f},
    }};
    static constexpr std::array<Tissue, 5> k_Pelvis{{
        {TissueCell::Liver, 1, true, 0.5f, 0.085f, 0.4f},
        {TissueCell::Stomach, 1, false, 0.0f, 0.065f, 0.3f},
        {TissueCell::Kidney, 2, true, 0.0f, 0.04f, 0.4f},
        {TissueCell::Spleen, 1, false, 0.0f, 0.04f, 0.35f},
        {TissueCell::Intestine, 2, true, 0.3f, 0.05f, 0.4f},
    }};
    // Two opposite throws, both lifted a little. For a push along +z, a is about (0, 0.24, 0.97)
    // and b about (0, 0.20, -0.98), so the organs land on both sides of the body.
    const eng::Vec3 a = eng::Normalized(d + up * 0.25f);
    const eng::Vec3 b = eng::Normalized(up * 0.2f - d);
    const auto throwAll = [&](const auto& rows) {
        for (const Tissue& row : rows) {
            GoreFX::TissueChunks(owner, at, row.forward ? a : b, d * row.inherit, row.cell, row.count, row.size,
                                 row.speed);
        }
    };
    // The same choice as in TrunkCut, so the organs fit the height of the cut.
    if (wound.bone == static_cast<uint8_t>(Bone::Chest)) {
        throwAll(k_Chest);
    } else {
        throwAll(k_Pelvis);
    }

    // The heart has stopped: these run down instead of pulsing on.
    const float rate = cfgPtr->stumpStreamRate;
    // The lower half bleeds up and forward out of its cut, while the chest below bleeds down out
    // of its own. Each half is looked up by itself, so one missing bone does not stop the other
    // stream.
    if (eng::GameObject* pelvisObject = corpse.bones[static_cast<size_t>(Bone::Pelvis)].Get()) {
        eng::Transform& pelvis = pelvisObject->GetTransform();
        if (BloodStream* s = GoreFX::Stream(owner, &pelvis, at, pelvis.Up() + pelvis.Forward() * 0.3f, rate * 1.5f,
                                            5.0f, 1.5f, true, BleedKind::Arterial, nullptr)) {
            s->HeartStopped();
        }
    }
    if (eng::GameObject* chestObject = corpse.bones[static_cast<size_t>(Bone::Chest)].Get()) {
        eng::Transform& chest = chestObject->GetTransform();
        if (BloodStream* s = GoreFX::Stream(owner, &chest, at, -chest.Up(), rate * 1.6f, 6.0f, 1.1f, true,
                                            BleedKind::Arterial, nullptr)) {
            s->HeartStopped();
        }
        // A slow venous flow 4 cm behind the arterial one; its 16 s half-life outlasts the 6 s of
        // that jet.
        if (BloodStream* s = GoreFX::Stream(owner, &chest, at - chest.Forward() * 0.04f, -chest.Up(), rate * 0.8f,
                                            16.0f, 0.25f, false, BleedKind::Venous, nullptr)) {
            s->HeartStopped();
        }
    }
}

}  // namespace qm
