/*
 * Turns an item's or projectile's object into something that shoots or flies. For a bow or
 * crossbow, AddRangedParts hangs two limb points and two cord segments under the root, hands them
 * to a new RangedWeapon and stretches both cords once into their resting shape. AddProjectileParts
 * goes by template name instead and sets up an arrow or bolt. Both return before changing anything
 * when the kind or name is not theirs.
 */
#include "content/items/RangedParts.h"

#include <array>
#include <string>

#include "content/art/Paint.h"
#include "content/art/ShapeBuilder.h"
#include "content/items/ContentTemplates.h"
#include "content/items/ItemModels.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/RangedWeapon.h"

namespace qm {

namespace {

constexpr int k_StringSides = 5;

// One string segment: a cord from -1 to 1 along y that the weapon stretches each frame.
eng::GameObject& StringSegment(const char* name, eng::GameObject& root, float radius) {
    ShapeBuilder b = PaintedBuilder();
    const std::array<eng::Vec3, 2> path = {eng::Vec3(0.0f, -1.0f, 0.0f), eng::Vec3(0.0f, 1.0f, 0.0f)};
    // The radius is built in at its true size, while the 2 m length is only nominal: a 0.7 m span
    // needs a y scale of 0.35.
    const std::array<float, 2> radii = {radius, radius};
    b.Tube(Sub(Paint::Cord), path, radii, k_StringSides);
    return MakePainted(name, &root.GetTransform(), b, false);
}

eng::GameObject& Point(const char* name, eng::GameObject& root, eng::Vec3 local) {
    eng::GameObject& point = eng::GameObject::Create(name, &root.GetTransform());
    point.GetTransform().SetLocalPosition(local);
    return point;
}

}  // namespace

void AddRangedParts(eng::GameObject& root, NetworkSword& item) {
    // Past this line an item that is not a bow is a crossbow, so each choice below has just two
    // cases.
    if (item.kind != ItemKind::Bow && item.kind != ItemKind::Crossbow) return;
    const bool bow = item.kind == ItemKind::Bow;
    RangedWeapon& ranged = root.AddComponent<RangedWeapon>();
    ranged.item = &item;
    ranged.ammoVisual = std::string(bow ? templates::k_ArrowVisual : templates::k_BoltVisual);
    eng::GameObject& top = Point("LimbTop", root, bow ? k_BowLimbTop : k_CrossbowLimbTop);
    eng::GameObject& bottom = Point("LimbBottom", root, bow ? k_BowLimbBottom : k_CrossbowLimbBottom);
    const float radius = bow ? k_BowStringRadius : k_CrossbowStringRadius;
    eng::GameObject& a = StringSegment("StringA", root, radius);
    eng::GameObject& b = StringSegment("StringB", root, radius);
    ranged.limbTop = &top;
    ranged.limbBottom = &bottom;
    ranged.stringA = &a;
    ranged.stringB = &b;
    // At rest until the weapon first draws itself: the string meets at the nock (a bow braced, a
    // crossbow unspanned), which is where a shop's or a holster's copy shows it.
    const eng::Vec3 nock = item.Def().nockLocal;
    // Both ends are world positions, so the limb points must already be placed; the nock is in the
    // item's frame and goes through the root.
    RangedWeapon::Stretch(&a, top.GetTransform().Position(), root.GetTransform().TransformPoint(nock));
    RangedWeapon::Stretch(&b, bottom.GetTransform().Position(), root.GetTransform().TransformPoint(nock));
}

void AddProjectileParts(eng::GameObject& root, std::string_view name) {
    const bool bolt = name == templates::k_Bolt;
    if (!bolt && name != templates::k_Arrow) return;
    root.AddComponent<eng::NetEntity>();
    Projectile& projectile = root.AddComponent<Projectile>();
    projectile.IsBolt = bolt;
    projectile.length = bolt ? k_BoltLength : k_ArrowLength;
}

}  // namespace qm
