// The contact and trigger events of a step. A pair of colliders is in touch when one of its points
// carried an impulse in this step or overlaps; an empty predictive contact ahead of an impact is
// not a touch, so the first event of a blow arrives with the blow's impulse in it.

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldState.h"

namespace eng {
namespace {

constexpr float k_TouchSlop = 0.001f;  // m; a point this close counts as touching

// Velocity of the object's surface at a world point before the solver changed it: linear part plus
// angular velocity crossed with the arm from the centre of mass, which is the origin of the body
// frame. An object without a Rigidbody counts as standing still.
btVector3 PreSolveVelocityAt(const btCollisionObject* object, const btVector3& point) {
    const Rigidbody* body = OwnerOf(object);
    if (!body) return btVector3(0, 0, 0);
    const BodyState& state = *body->State();
    const btVector3 arm = point - state.body->getWorldTransform().getOrigin();
    return state.preVelocity + state.preAngular.cross(arm);
}

// What the pair gathered in earlier steps while it was only ahead of a touch, or null. The binary
// search needs world.carried sorted by pair; it is, because Gather fills carriedNext in the order
// of the sorted points.
const CarriedImpulse* Carried(const WorldState& world, const TouchPair& pair) {
    const auto at = std::lower_bound(world.carried.begin(), world.carried.end(), CarriedImpulse{pair});
    return at != world.carried.end() && at->pair == pair ? &*at : nullptr;
}

// Turns Bullet's manifolds into points sorted by pair, then sorts the pairs into those that touch
// and those that are only ahead of a touch. It raises no events, so no handler can change the
// manifolds while they are being read.
void Gather(WorldState& world) {
    world.points.clear();
    btDispatcher& dispatcher = world.dispatcher;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* objectA = manifold->getBody0();
        const btCollisionObject* objectB = manifold->getBody1();
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            const bool touching = point.getDistance() <= k_TouchSlop;
            // At 0.0005 m a point touches, whatever its impulse. At 0.02 m it is kept as ahead if
            // the solver gave it an impulse, and dropped if not.
            if (!touching && !(point.getAppliedImpulse() > 0)) continue;
            Collider* ca = ColliderOf(objectA, point.m_index0);
            Collider* cb = ColliderOf(objectB, point.m_index1);
            if (!ca || !cb) continue;
            // The collider with the lower handle id is side a, so a pair has the same key in every
            // step whichever way round Bullet holds its objects. If objectA's collider has id 12
            // and objectB's has 7, a is 7, and the normal, impulse and relative velocity change
            // sign while the two positions trade places.
            const bool swap = ca->HandleId() > cb->HandleId();
            const btVector3 normalOnA = swap ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            const btVector3 onA = swap ? point.m_positionWorldOnB : point.m_positionWorldOnA;
            const btVector3 onB = swap ? point.m_positionWorldOnA : point.m_positionWorldOnB;
            // Bullet's normal points from B towards A, so this sum of the normal and both friction
            // impulses is what A received.
            btVector3 impulse = point.m_normalWorldOnB * point.getAppliedImpulse() +
                                point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            if (swap) impulse = -impulse;
            btVector3 relative = PreSolveVelocityAt(objectA, point.m_positionWorldOnA) -
                                 PreSolveVelocityAt(objectB, point.m_positionWorldOnB);
            if (swap) relative = -relative;

            TouchPoint touch;
            touch.pair.a = std::min(ca->HandleId(), cb->HandleId());
            touch.pair.b = std::max(ca->HandleId(), cb->HandleId());
            touch.pair.trigger = ca->IsTrigger() || cb->IsTrigger();
            touch.onA.point = FromBt(onA);
            touch.onA.normal = FromBt(normalOnA);
            touch.onA.separation = point.getDistance();
            touch.onA.impulse = point.getAppliedImpulse();
            touch.pointOnB = FromBt(onB);
            touch.relativeVelocity = FromBt(relative);
            touch.impulseOnA = FromBt(impulse);
            touch.ahead = !touching;
            world.points.push_back(touch);
        }
    }
    std::sort(world.points.begin(), world.points.end(),
              [](const TouchPoint& x, const TouchPoint& y) { return x.pair < y.pair; });
    // A pair touches when one of its points does; a pair only ahead of a touch carries its impulse on.
    world.touching.clear();
    // Rebuilt from nothing each step, so a pair that is neither touching nor ahead for one step
    // loses what it had carried.
    world.carriedNext.clear();
    for (size_t i = 0; i < world.points.size();) {
        const TouchPair pair = world.points[i].pair;
        bool touches = false;
        Vec3 impulse{0.0f};
        Vec3 relative{0.0f};
        int count = 0;
        for (; i < world.points.size() && world.points[i].pair == pair; ++i) {
            touches = touches || !world.points[i].ahead;
            impulse += world.points[i].impulseOnA;
            relative += world.points[i].relativeVelocity;
            ++count;
        }
        if (touches) {
            world.touching.push_back(pair);
        } else if (!pair.trigger) {
            // A blade slowed by its contacts ahead reaches the face at the speed they left it, often
            // a crawl; the touch is to report the speed it came in at, from the first step ahead.
            CarriedImpulse next{pair, impulse, relative / static_cast<float>(std::max(count, 1))};
            // The impulse adds up while the velocity stays that of the first step ahead. Steps
            // with impulse 2 at 5 m/s and then 3 at 4 m/s carry 5 at 5 m/s; a touch with impulse 1
            // in the next step then begins with 6 at 5 m/s.
            if (const CarriedImpulse* before = Carried(world, pair)) {
                next.impulseOnA += before->impulseOnA;
                next.relativeVelocity = before->relativeVelocity;
            }
            world.carriedNext.push_back(next);
        }
    }
}

// The cast is unchecked, so the id must have come from a collider. Callers test for null, as a
// handler may have destroyed the object since the id was stored.
Collider* Live(uint64_t id) { return static_cast<Collider*>(SceneItem::Find(id)); }

void RaiseCollision(Event<const Collision&> ContactEvents::*event, Collider& self, Collider& other,
                    const Collision& collision) {
    (self.Contacts().*event).Raise(collision);
    // The body hears it too; the handlers above may have taken the collider off it.
    if (Live(self.HandleId()) && self.AttachedRigidbody())
        (self.AttachedRigidbody()->Contacts().*event).Raise(collision);
    (void)other;
}

void RaiseTrigger(Event<Collider&, Collider&> ContactEvents::*event, uint64_t selfId, uint64_t otherId) {
    Collider* self = Live(selfId);
    Collider* other = Live(otherId);
    if (!self || !other) return;
    (self->Contacts().*event).Raise(*self, *other);
    // Looked up again because the handlers just run may have destroyed either collider; the body
    // is then told only if both are left.
    self = Live(selfId);
    other = Live(otherId);
    if (self && other && self->AttachedRigidbody()) (self->AttachedRigidbody()->Contacts().*event).Raise(*self, *other);
}

// Both sides of one pair: from a with the points as found, from b turned round.
void RaiseSolid(WorldState& world, Event<const Collision&> ContactEvents::*event, const TouchPair& pair,
                const TouchPoint* first, const TouchPoint* last) {
    Collider* a = Live(pair.a);
    Collider* b = Live(pair.b);
    // A pair with either side gone raises nothing, not even its ended event for the side that
    // remains.
    if (!a || !b) return;
    world.sideA.clear();
    world.sideB.clear();
    Collision fromA;
    Vec3 relative{0.0f};
    for (const TouchPoint* at = first; at != last; ++at) {
        fromA.impulse += at->impulseOnA;
        // A point still ahead adds its impulse above, but is not listed as a contact and has no
        // part in the normal or the mean velocity.
        if (at->ahead) continue;
        world.sideA.push_back(at->onA);
        ContactPoint onB = at->onA;
        onB.point = at->pointOnB;
        onB.normal = -at->onA.normal;
        world.sideB.push_back(onB);
        fromA.normal += at->onA.normal;
        relative += at->relativeVelocity;
    }
    // Only the first touch takes over the carried impulse and approach speed; in later steps they
    // would be counted twice.
    const CarriedImpulse* ahead = event == &ContactEvents::began ? Carried(world, pair) : nullptr;
    if (ahead) fromA.impulse += ahead->impulseOnA;
    const int count = static_cast<int>(world.sideA.size());
    // An ended event comes with an empty range, so this is skipped, which also avoids dividing by
    // zero.
    if (count > 0) {
        fromA.normal = Normalized(fromA.normal);
        fromA.relativeVelocity = ahead ? ahead->relativeVelocity : relative / static_cast<float>(count);
    }
    fromA.collider = a;
    fromA.otherCollider = b;
    fromA.body = a->AttachedRigidbody();
    fromA.otherBody = b->AttachedRigidbody();
    // The span looks into a buffer of the world that is cleared for the next pair, so a handler
    // that wants the points later must copy them.
    fromA.points = std::span<const ContactPoint>(world.sideA.data(), world.sideA.size());
    RaiseCollision(event, *a, *b, fromA);

    // Side a's handlers may have destroyed either collider, so both are found again before b hears
    // of it.
    a = Live(pair.a);
    b = Live(pair.b);
    if (!a || !b) return;
    Collision fromB;
    fromB.collider = b;
    fromB.otherCollider = a;
    fromB.body = b->AttachedRigidbody();
    fromB.otherBody = a->AttachedRigidbody();
    fromB.normal = -fromA.normal;
    fromB.impulse = -fromA.impulse;
    fromB.relativeVelocity = -fromA.relativeVelocity;
    fromB.points = std::span<const ContactPoint>(world.sideB.data(), world.sideB.size());
    RaiseCollision(event, *b, *a, fromB);
}

}  // namespace

// Runs once per step: gathers, raises entered, began and stayed for the pairs in touch, then
// exited and ended for those that no longer are, and last makes this step's lists the previous
// ones.
void ReportContacts(WorldState& world) {
    Gather(world);
    // The handlers may change the world, so they run only on what was gathered.
    const TouchPoint* cursor = world.points.data();
    const TouchPoint* end = cursor + world.points.size();
    for (const TouchPair& pair : world.touching) {
        const TouchPoint* first = cursor;
        while (cursor != end && cursor->pair == pair) ++cursor;
        // Both searches in this method rely on sorted lists: touching is filled in pair order and
        // becomes previous by the swap at the end.
        const bool known = std::binary_search(world.previous.begin(), world.previous.end(), pair);
        if (pair.trigger) {
            // Triggers have no stayed event, so a known trigger pair stays silent until it parts.
            if (known) continue;
            RaiseTrigger(&ContactEvents::triggerEntered, pair.a, pair.b);
            RaiseTrigger(&ContactEvents::triggerEntered, pair.b, pair.a);
            continue;
        }
        RaiseSolid(world, known ? &ContactEvents::stayed : &ContactEvents::began, pair, first, cursor);
    }
    for (const TouchPair& pair : world.previous) {
        if (std::binary_search(world.touching.begin(), world.touching.end(), pair)) continue;
        if (pair.trigger) {
            RaiseTrigger(&ContactEvents::triggerExited, pair.a, pair.b);
            RaiseTrigger(&ContactEvents::triggerExited, pair.b, pair.a);
            continue;
        }
        RaiseSolid(world, &ContactEvents::ended, pair, nullptr, nullptr);
    }
    world.previous.swap(world.touching);
    // Swapped only after the events, since a began event reads what earlier steps carried. A pair
    // that touches now has no entry in carriedNext, so an earlier swap would lose its impulse and
    // approach speed.
    world.carried.swap(world.carriedNext);
}

}  // namespace eng
