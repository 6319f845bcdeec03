/*
 * Turns a FatalWound record into a phrase by testing its fields from the most decisive to the
 * least. Describe normalises region and organ to -1 when absent, settles the overriding causes
 * itself, and passes the rest to Projectile, Organ or General, the last only when no organ is
 * named. DeathLine puts the fixed prefix before the result. Nothing is stored, so equal records
 * give equal text.
 */
#include "game/combat/WoundText.h"

#include <cstdint>

namespace qm {

namespace {

// These must be constexpr because the switches on plain int regions use them as case labels. The
// regions stay int so that -1 can mean none.
constexpr int Code(RegionType r) { return static_cast<int>(r); }
constexpr int Code(OrganType o) { return static_cast<int>(o); }

int RegionOf(const FatalWound& w) { return w.region == FatalWound::None ? -1 : w.region; }
// Only the organs that exist name a wound; anything else reads as no organ.
int OrganOf(const FatalWound& w) { return (w.organ == FatalWound::None || w.organ >= k_OrganCount) ? -1 : w.organ; }

bool Has(const FatalWound& w, WoundFlags bits) { return HasAny(w.flags, bits); }

}  // namespace

std::string_view WoundText::Part(int region) {
    switch (region) {
        case Code(RegionType::Head):
            return "head";
        case Code(RegionType::Neck):
            return "neck";
        case Code(RegionType::Arm):
            return "arm";
        case Code(RegionType::Leg):
            return "leg";
        default:
            return "chest";  // the torso, and a wound that names no region
    }
}

std::string WoundText::Describe(const FatalWound& wound) {
    const int region = RegionOf(wound);
    const int organ = OrganOf(wound);
    // When both flat and thrust are false, the wording falls back to a cut or a general wound.
    const bool flat = wound.impactType == static_cast<uint8_t>(ImpactType::Flat);
    const bool thrust = wound.impactType == static_cast<uint8_t>(ImpactType::Thrust);

    // The order of these tests decides the phrase when several apply. A self-inflicted wound hides
    // every other detail, and a Decapitated cause wins over a Bisected flag.
    if (wound.cause == DeathCause::Debug || Has(wound, WoundFlags::Self)) return "your own hand";
    if (wound.cause == DeathCause::Bisected) return "being cut in two";
    if (wound.cause == DeathCause::Decapitated) return "decapitation";
    if (Has(wound, WoundFlags::Bisected)) return "being cut in two";
    // Tested before the projectile and organ branches, so a player who bleeds to death from an
    // arrow wound reads as "blood loss".
    if (wound.cause == DeathCause::BloodLoss) return "blood loss";
    if (Has(wound, WoundFlags::Projectile)) return Projectile(wound, region, organ);
    // A named organ outranks the severed, thrown, prop and unarmed wording in General: a thrown
    // weapon that kills through the heart reads "a punctured heart".
    if (organ >= 0) return std::string(Organ(organ, region, flat));
    return General(wound, region, flat, thrust);
}

std::string WoundText::DeathLine(const FatalWound& wound) {
    // The prefix ends in a space, so the phrase is appended directly, as in "Your dead, killed by
    // blood loss".
    std::string line(DeathPrefix);
    line += Describe(wound);
    return line;
}

// The weapon comes from the Bolt flag and the ending from the organ, with the region used only
// when no listed organ matches. A bolt with no organ and region Leg gives "a crossbow bolt to the
// leg"; with no region either, Part supplies "chest".
std::string WoundText::Projectile(const FatalWound& wound, int region, int organ) {
    std::string text = Has(wound, WoundFlags::Bolt) ? "a crossbow bolt" : "an arrow";
    switch (static_cast<OrganType>(organ)) {
        case OrganType::Heart:
            return text + " through the heart";
        case OrganType::Brain:
            return text + " to the head";
        case OrganType::NeckArtery:
            return text + " through the throat";
        case OrganType::Lung:
            return text + " through the lung";
        case OrganType::Spine:
            return text + " in the spine";
        case OrganType::Artery:
            return text + " through an artery";
        case OrganType::Trachea:
            return text + " through the windpipe";
        case OrganType::Liver:
        case OrganType::Stomach:
        case OrganType::Intestines:
        case OrganType::Kidney:
        case OrganType::Spleen:
            return text + " in the gut";
        default:  // veins, small arteries and no organ at all
            text += " to the ";
            text += Part(region);
            return text;
    }
}

// Describe calls this only with an organ of 0 or more. The flat flag matters just for organs with
// separate blunt wording; a heart or spleen reads the same for any impact.
std::string_view WoundText::Organ(int organ, int region, bool flat) {
    switch (static_cast<OrganType>(organ)) {
        case OrganType::Brain:
            return flat ? "a crushed skull" : "a head wound";
        case OrganType::Heart:
            return "a punctured heart";
        case OrganType::Lung:
            return "a punctured lung";
        case OrganType::Liver:
            return flat ? "a ruptured liver" : "a pierced liver";
        case OrganType::NeckArtery:
            return "a slashed throat";
        case OrganType::Stomach:
            return "a pierced stomach";
        case OrganType::Intestines:
            return flat ? "a ruptured gut" : "a disembowelling wound";
        case OrganType::Kidney:
            return flat ? "a ruptured kidney" : "a stab to the kidney";
        case OrganType::Spleen:
            return "a ruptured spleen";
        case OrganType::Spine:
            return flat ? "a broken spine" : "a severed spine";
        // One artery type serves several places, so the region picks the name. Anything but leg or
        // arm, including no region, reads as the aorta.
        case OrganType::Artery:
            if (region == Code(RegionType::Leg)) return "a severed femoral artery";
            if (region == Code(RegionType::Arm)) return "a severed artery in the arm";
            return "a severed aorta";
        case OrganType::Trachea:
            return flat ? "a crushed windpipe" : "a cut windpipe";
        case OrganType::Vein:
            if (region == Code(RegionType::Neck)) return "a cut jugular vein";
            if (region == Code(RegionType::Leg)) return "a severed femoral vein";
            return "a severed vein";
        // Shares its wording with any organ lacking a case above, and every region but the leg
        // reads as the forearm.
        case OrganType::SmallArtery:
        default:
            return region == Code(RegionType::Leg) ? "a cut artery in the leg" : "a cut artery in the forearm";
    }
}

std::string WoundText::General(const FatalWound& wound, int region, bool flat, bool thrust) {
    // Only neck, leg and arm have severed wording; with another region the flag is passed over and
    // the tests below decide.
    if (Has(wound, WoundFlags::Severed)) {
        if (region == Code(RegionType::Neck)) return "decapitation";
        if (region == Code(RegionType::Leg)) return "a severed leg";
        if (region == Code(RegionType::Arm)) return "a severed arm";
    }
    if (Has(wound, WoundFlags::Ripped)) return "a blade ripped out of a wound";
    // Props must be handled before the general Thrown test below, which would call a thrown prop
    // an axe.
    if (wound.weapon == static_cast<uint8_t>(ItemKind::Prop)) {
        if (Has(wound, WoundFlags::Thrown))
            return std::string("something heavy thrown at the ") + std::string(Part(region));
        return region == Code(RegionType::Head) ? "a blow to the head with whatever came to hand"
                                                : "a beating with whatever came to hand";
    }
    if (Has(wound, WoundFlags::Thrown)) return std::string("a thrown axe to the ") + std::string(Part(region));
    // The body part is named only for the head; a fist to any other region gives "bare fists".
    if (Has(wound, WoundFlags::Unarmed)) return region == Code(RegionType::Head) ? "a fist to the head" : "bare fists";
    // Unlike Part, which reads a missing region as the chest, this switch sends -1 to the default
    // and stays vague. Thrust changes the wording only for the torso.
    switch (region) {
        case Code(RegionType::Head):
            return flat ? "a crushing blow to the head" : "a head wound";
        case Code(RegionType::Neck):
            return "a neck wound";
        case Code(RegionType::Torso):
            if (thrust) return "a stab wound to the chest";
            return flat ? "a crushing blow to the chest" : "a deep cut to the torso";
        case Code(RegionType::Arm):
            return flat ? "a shattered arm" : "a deep wound to the arm";
        case Code(RegionType::Leg):
            return flat ? "a shattered leg" : "a deep wound to the leg";
        default:
            return "grievous wounds";
    }
}

}  // namespace qm
