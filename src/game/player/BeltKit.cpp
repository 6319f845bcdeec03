/*
 * Builds the belt and hand pieces once, then only switches them on and off. The constructor hangs
 * a root under the pelvis, with the pouch and the strap holder below it, but parents the held
 * pieces straight to the hands so that they follow the hands. References to the pieces that can be
 * toggled are kept, and Set and SetVisible work through them. Because the held pieces lie outside
 * the root's subtree, hiding and destroying have to deal with them separately.
 */
#include "game/player/BeltKit.h"

#include "engine/math/Rotation.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"

namespace qm {

namespace {

// Pouch, flap and rolls, metres in the pouch's frame.
constexpr eng::Vec3 k_PouchAt{0.0f, -0.012f, 0.0f};
constexpr eng::Vec3 k_PouchSize{0.082f, 0.062f, 0.04f};
constexpr eng::Vec3 k_FlapAt{0.0f, 0.026f, -0.016f};
constexpr eng::Vec3 k_FlapTurn{-20.0f, 0.0f, 0.0f};
constexpr eng::Vec3 k_FlapSize{0.086f, 0.03f, 0.008f};
// With k_RollSpacing of 0.018 the four rolls stand at -0.027, -0.009, 0.009 and 0.027, centred in
// the pouch. A change to the count or the spacing needs a new first x.
constexpr float k_RollFirstX = -0.027f;
// The pouch's top edge is at -0.012 + 0.031 = 0.019 and a roll reaches about 0.014 + 0.021 =
// 0.035, so the rolls stick out some 16 mm.
constexpr float k_RollY = 0.014f;
constexpr float k_RollZ = 0.004f;
constexpr float k_RollLeanOdd = -5.0f;  // degrees about z, so the rolls do not stand like soldiers
constexpr float k_RollLeanEven = 4.0f;
// The cylinder mesh is two units tall, so y is half the height: 0.021 makes a roll 42 mm tall,
// while x and z are its full diameter.
constexpr eng::Vec3 k_RollSize{0.017f, 0.021f, 0.017f};
// Tourniquet straps in the holder's frame.
constexpr float k_StrapFirstX = -0.018f;
constexpr float k_StrapY = -0.02f;
constexpr float k_StrapLeanFirst = 3.0f;  // degrees about z
constexpr float k_StrapLeanSecond = -4.0f;
constexpr eng::Vec3 k_StrapSize{0.026f, 0.1f, 0.009f};
// Half the strap's thickness plus the buckle's radius, 0.0045 + 0.0045, gives the z of 0.009, so
// the buckle rests on the strap's face.
constexpr eng::Vec3 k_BuckleAt{0.0f, 0.03f, 0.009f};
constexpr eng::Vec3 k_BuckleTurn{0.0f, 0.0f, 90.0f};
constexpr eng::Vec3 k_BuckleSize{0.009f, 0.028f, 0.009f};
// Held pieces in the hand's frame.
constexpr eng::Vec3 k_HeldRollTurn{90.0f, 0.0f, 0.0f};
constexpr eng::Vec3 k_HeldRollSize{0.03f, 0.024f, 0.03f};
constexpr eng::Vec3 k_HeldStrapTurn{90.0f, 0.0f, 0.0f};
constexpr eng::Vec3 k_HeldStrapSize{0.026f, 0.13f, 0.009f};
constexpr float k_HeldBuckleSide = 0.012f;  // m toward the thumb side
constexpr float k_HeldBuckleFront = 0.03f;  // m

// An empty reference is skipped, which lets Set and SetVisible run over a hand that got no pieces.
void SetShown(const eng::Ref<eng::GameObject>& ref, bool shown) {
    if (eng::GameObject* object = ref.Get()) object->SetActive(shown);
}

// Asks for the state in the hierarchy, so a roll that Set switched on still counts as hidden while
// the root is off.
bool IsShown(const eng::Ref<eng::GameObject>& ref) {
    const eng::GameObject* object = ref.Get();
    return object != nullptr && object->ActiveInHierarchy();
}

// Resetting the reference afterwards makes a second call find nothing to destroy.
void DestroyRef(eng::Ref<eng::GameObject>& ref) {
    if (eng::GameObject* object = ref.Get()) eng::Scene::Destroy(*object);
    ref.Reset();
}

}  // namespace

// The layer and both materials are set in the initialiser list because Piece, Node and BuildHand
// read them while the body runs.
BeltKit::BeltKit(eng::Transform& pelvis, eng::Transform* handL, eng::Transform* handR,
                 std::shared_ptr<eng::Material> leather, std::shared_ptr<eng::Material> linen,
                 const AnatomyConfig& anatomy, const AvatarConfig* avatar, int layer)
    : m_Layer(layer), m_Leather(std::move(leather)), m_Linen(std::move(linen)) {
    const std::shared_ptr<eng::Mesh> cube = UnitCube();
    const std::shared_ptr<eng::Mesh> cylinder = UnitCylinder();

    // The root has no offset or turn of its own, so the anatomy positions used below are in the
    // pelvis's frame.
    eng::GameObject& root = Node(pelvis, "BeltKit", eng::Vec3(0.0f), eng::Vec3(0.0f));
    m_Root = root;

    eng::GameObject& pouch =
        Node(root.GetTransform(), "BandagePouch", anatomy.bandagePouch, eng::Vec3(0.0f, k_PouchYaw, 0.0f));
    Piece(pouch.GetTransform(), cube, m_Leather, k_PouchAt, eng::Vec3(0.0f), k_PouchSize);
    Piece(pouch.GetTransform(), cube, m_Leather, k_FlapAt, k_FlapTurn, k_FlapSize);
    for (int i = 0; i < k_Rolls; ++i) {
        // Rolls 0 and 2 lean 4 degrees, rolls 1 and 3 lean -5.
        const float lean = (i % 2 == 1) ? k_RollLeanOdd : k_RollLeanEven;
        const eng::Vec3 at(k_RollSpacing * static_cast<float>(i) + k_RollFirstX, k_RollY, k_RollZ);
        m_Rolls[static_cast<size_t>(i)] =
            Piece(pouch.GetTransform(), cylinder, m_Linen, at, eng::Vec3(0.0f, 0.0f, lean), k_RollSize);
    }

    eng::GameObject& holder =
        Node(root.GetTransform(), "Tourniquets", anatomy.tourniquetPouch, eng::Vec3(0.0f, k_TourniquetYaw, 0.0f));
    for (int j = 0; j < k_Straps; ++j) {
        const float lean = j == 0 ? k_StrapLeanFirst : k_StrapLeanSecond;
        const eng::Vec3 at(k_StrapSpacing * static_cast<float>(j) + k_StrapFirstX, k_StrapY, 0.0f);
        // An unscaled node groups the strap with its buckle: one switch toggles both, and the
        // strap's size does not stretch the buckle.
        eng::GameObject& strap = Node(holder.GetTransform(), "Strap", at, eng::Vec3(0.0f, 0.0f, lean));
        Piece(strap.GetTransform(), cube, m_Leather, eng::Vec3(0.0f), eng::Vec3(0.0f), k_StrapSize);
        Piece(strap.GetTransform(), cylinder, m_Linen, k_BuckleAt, k_BuckleTurn, k_BuckleSize);
        m_Straps[static_cast<size_t>(j)] = strap;
    }

    const eng::Vec3 wrist = avatar != nullptr ? avatar->wristOffset : eng::Vec3(0.0f);
    BuildHand(handL, 0, wrist);
    BuildHand(handR, 1, wrist);
    // Has to follow both BuildHand calls, which fill the hand references; any earlier, the held
    // pieces would be skipped and not switched off.
    Set(0, 0, Supply::None, Supply::None);
}

void BeltKit::BuildHand(eng::Transform* hand, int index, eng::Vec3 wrist) {
    // The references at this index stay empty, which the helpers that show, query and destroy
    // pieces all accept.
    if (hand == nullptr) return;
    // The held piece sits in the palm: back from the wrist point, a little toward the thumb.
    const float c = index == 0 ? -1.0f : 1.0f;
    // One wrist offset serves both hands by mirroring x. With wrist.x = 0.01 the right hand gets
    // 0.004 - 0.01 = -0.006 and the left gets 0.006; y and z are the same for both.
    const eng::Vec3 p(k_HeldInset * c - c * wrist.x, -wrist.y, -wrist.z);
    m_HandRoll[static_cast<size_t>(index)] = Piece(*hand, UnitCylinder(), m_Linen, p, k_HeldRollTurn, k_HeldRollSize);
    eng::GameObject& strap = Node(*hand, "HeldStrap", p, eng::Vec3(0.0f));
    // The turn is on this piece and not on the node, so the buckle's offset below stays in the
    // hand's own axes.
    Piece(strap.GetTransform(), UnitCube(), m_Leather, eng::Vec3(0.0f), k_HeldStrapTurn, k_HeldStrapSize);
    Piece(strap.GetTransform(), UnitCylinder(), m_Linen, eng::Vec3(k_HeldBuckleSide * c, 0.0f, k_HeldBuckleFront),
          eng::Vec3(0.0f), k_BuckleSize);
    m_HandStrap[static_cast<size_t>(index)] = strap;
}

// Makes a drawn leaf that carries its size as local scale. Anything that needs children goes
// through Node, which sets no scale, so that offsets below it remain in metres.
eng::GameObject& BeltKit::Piece(eng::Transform& parent, const std::shared_ptr<eng::Mesh>& mesh,
                                const std::shared_ptr<eng::Material>& material, eng::Vec3 position, eng::Vec3 euler,
                                eng::Vec3 scale) {
    eng::GameObject& object = eng::GameObject::Create(mesh ? mesh->Name() : "Part", &parent);
    object.SetLayer(m_Layer);
    eng::Transform& t = object.GetTransform();
    t.SetLocalPosition(position);
    t.SetLocalRotation(eng::Euler(euler));
    t.SetLocalScale(scale);
    object.AddComponent<eng::MeshFilter>().SetMesh(mesh);
    auto& renderer = object.AddComponent<eng::MeshRenderer>(material);
    renderer.SetReceiveShadows(true);
    return object;
}

eng::GameObject& BeltKit::Node(eng::Transform& parent, const char* name, eng::Vec3 position, eng::Vec3 euler) {
    eng::GameObject& object = eng::GameObject::Create(name, &parent);
    object.SetLayer(m_Layer);
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalRotation(eng::Euler(euler));
    return object;
}

// Counts need no clamping: 2 shows rolls 0 and 1, 6 shows all four, and a negative count shows
// none. Both held pieces are written for each hand, so changing from a bandage to a tourniquet
// hides the roll in the same call.
void BeltKit::Set(int bandages, int tourniquets, Supply left, Supply right) {
    for (int i = 0; i < k_Rolls; ++i) SetShown(m_Rolls[static_cast<size_t>(i)], i < bandages);
    for (int j = 0; j < k_Straps; ++j) SetShown(m_Straps[static_cast<size_t>(j)], j < tourniquets);
    const std::array<Supply, 2> held = {left, right};
    for (size_t h = 0; h < 2; ++h) {
        SetShown(m_HandRoll[h], held[h] == Supply::Bandage);
        SetShown(m_HandStrap[h], held[h] == Supply::Tourniquet);
    }
}

void BeltKit::SetVisible(bool visible) {
    // The rolls and straps keep their own flags, so showing the root again brings back the counts
    // from the last Set.
    SetShown(m_Root, visible);
    if (visible) return;
    for (size_t h = 0; h < 2; ++h) {
        SetShown(m_HandRoll[h], false);
        SetShown(m_HandStrap[h], false);
    }
}

void BeltKit::Destroy() {
    DestroyRef(m_Root);
    for (size_t h = 0; h < 2; ++h) {
        DestroyRef(m_HandRoll[h]);
        DestroyRef(m_HandStrap[h]);
    }
}

eng::GameObject* BeltKit::Root() const { return m_Root.Get(); }
// The range is checked before the cast, since a negative index would become a huge size_t.
bool BeltKit::RollShown(int i) const { return i >= 0 && i < k_Rolls && IsShown(m_Rolls[static_cast<size_t>(i)]); }
bool BeltKit::StrapShown(int j) const { return j >= 0 && j < k_Straps && IsShown(m_Straps[static_cast<size_t>(j)]); }
// Slot 0 is the left hand, matching the index given to BuildHand and the order of `held` in Set.
bool BeltKit::HandRollShown(Hand hand) const { return IsShown(m_HandRoll[hand == Hand::Left ? 0 : 1]); }
bool BeltKit::HandStrapShown(Hand hand) const { return IsShown(m_HandStrap[hand == Hand::Left ? 0 : 1]); }

}  // namespace qm
