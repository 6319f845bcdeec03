/*
 * Folds simulation results into one 64-bit number. The overloads for structs break a result down
 * into its fields, and each number ends in the uint64_t overload, which does the hashing. The
 * order of the calls and of the fields within them is part of the digest, so two runs compare only
 * if they add the same things in the same sequence. Value can be read at any point without
 * disturbing the sum.
 */
#pragma once
// A running 64-bit digest of the combat simulation's outputs, bit for bit: every number of every
// hit, clash and projectile contact goes in, so that a change to how the simulation is computed
// can be shown to leave every result exactly as it was. Header-only.

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/combat/ClashResult.h"
#include "game/combat/ContactInfo.h"
#include "game/combat/HitResult.h"
#include "game/combat/ProjectileContact.h"
#include "game/core/WorldShape.h"

namespace qm::test {

class CombatDigest {
public:
    uint64_t Value() const { return m_Hash; }

    // The lowest byte goes in first, and the multiplication wraps modulo 2^64. Zero bytes count
    // too, since each still multiplies the hash, so adding 0 changes the digest.
    void Add(uint64_t bits) {
        // FNV-1a over the eight bytes.
        for (int i = 0; i < 8; ++i) {
            m_Hash ^= (bits >> (8 * i)) & 0xffu;
            m_Hash *= 0x100000001b3ull;
        }
    }
    void Add(double x) { Add(std::bit_cast<uint64_t>(x)); }
    // The bit pattern is hashed, not the value: 1.0f goes in as 0x3f800000, and 0.0f and -0.0f
    // give different digests.
    void Add(float x) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(x))); }
    // Going through uint32_t prevents sign extension, so -1 goes in as 0x00000000ffffffff.
    void Add(int x) { Add(static_cast<uint64_t>(static_cast<uint32_t>(x))); }
    void Add(bool x) { Add(static_cast<uint64_t>(x ? 1 : 0)); }
    void Add(const eng::Vec3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const eng::Quat& q) {
        Add(q.x);
        Add(q.y);
        Add(q.z);
        Add(q.w);
    }
    void Add(const WorldShape& s) {
        // Enums go in by their number, so reordering the enumerators changes the digest.
        Add(static_cast<int>(s.kind));
        Add(s.center);
        Add(s.rotation);
        Add(s.halfExtents);
        Add(s.radius);
        Add(s.halfSegment);
        Add(s.boundRadius);
    }
    void Add(const ContactInfo& c) {
        Add(c.time);
        Add(c.point);
        Add(c.normal);
        Add(c.volumeIndex);
        Add(static_cast<int>(c.region));
        Add(c.damageScale);
        Add(c.bladeFraction);
        Add(c.bladeAxis);
        Add(c.edgeDir);
        Add(c.flatNormal);
        Add(c.bladeVelocity);
        Add(c.relativeVelocity);
        Add(c.effectiveMass);
        Add(c.volume);
        Add(static_cast<int>(c.bone));
        Add(c.boneLocalPoint);
        Add(c.boneRotation);
        Add(c.boneLength);
    }
    // Fields are listed by hand, so a new member of HitResult affects the digest only once it is
    // added here. Doing that, or moving a line, changes digests recorded earlier.
    void Add(const HitResult& h) {
        Add(h.attackerId);
        Add(h.victimId);
        Add(h.swordId);
        Add(h.time);
        Add(h.contact);
        Add(static_cast<int>(h.impactType));
        // The braced list needs one common type, so a member that is not a float stops this from
        // compiling instead of being quietly converted.
        for (float x : {h.contactSpeed, h.incidence, h.alignment, h.speedFactor, h.effectiveMass, h.energy,
                        h.effectiveEnergy, h.energyDepthCm, h.pathDepthCm, h.depthCm, h.baseDamage, h.penetrationDamage,
                        h.regionDamage, h.organDamage, h.damage, h.woundBleedRate, h.woundClotHalfLife, h.severT}) {
            Add(x);
        }
        Add(h.penetrationDir);
        // The flag and then the count keep the cases apart: no organ list adds 0, while an empty
        // list adds 1 and then 0.
        Add(h.organs.has_value());
        if (h.organs) {
            Add(static_cast<int>(h.organs->size()));
            for (const OrganHit& o : *h.organs) {
                Add(static_cast<int>(o.organ));
                Add(o.organIndex);
                Add(o.penetrationCm);
                Add(o.damage);
                Add(o.bleedRate);
                Add(o.clotHalfLife);
                Add(o.lethal);
            }
        }
        for (bool b : {h.instantKill, h.blocked, h.voidedByStun, h.severed, h.decapitated, h.hanging, h.bisected,
                       h.pommel, h.unarmed}) {
            Add(b);
        }
        Add(static_cast<int>(h.severBone));
        Add(h.severNormal);
        Add(static_cast<int>(h.grip));
    }
    // The two sides are not interchangeable: the same clash with A and B swapped gives another
    // digest.
    void Add(const ClashResult& c) {
        Add(c.swordA);
        Add(c.swordB);
        Add(c.ownerA);
        Add(c.ownerB);
        Add(c.time);
        Add(c.point);
        Add(c.normal);
        Add(c.speedA);
        Add(c.speedB);
        Add(c.parry);
        Add(c.parrierOwner);
        Add(c.stunnedOwner);
        Add(c.shield);
    }
    // The fields go in even when hitBody and hitShield are false, so what a miss leaves in them
    // counts as well.
    void Add(const ProjectileContact& p) {
        Add(p.hitBody);
        Add(p.hitShield);
        Add(p.victimId);
        Add(p.shieldId);
        Add(p.distance);
        Add(p.contact);
        Add(static_cast<int>(p.organs.size()));
        for (const WorldShape& s : p.organs) Add(s);
    }

private:
    // The standard FNV starting value, which is also what Value returns before anything is added.
    uint64_t m_Hash = 0xcbf29ce484222325ull;
};

}  // namespace qm::test
