#pragma once
// The impact sounds made in code, so that the game is never silent for want of recordings: mono
// clips at 44.1 kHz, each from its own generator seeded by the clip's name, so every run makes the
// same samples. Ringing steel, thumps on bodies and things, the swish of a swing, and the wetter,
// sharper and softer sounds of wounds, bones, cloth and falls.

#include <span>
#include <string_view>
#include <vector>

#include "game/feedback/ImpactSound.h"

namespace qm {

class ImpactSynth {
public:
    static constexpr int k_Rate = 44100;  // samples per second

    // Decaying inharmonic partials over a short click: a blade, a shield boss, a dropped helmet.
    static std::vector<float> Metal(std::string_view name, float seconds, std::span<const float> partialsHz,
                                    float decay);
    // A tone falling in pitch under low-passed noise: a hit on a body or an object.
    static std::vector<float> Thump(std::string_view name, float seconds, float hz, float noise);
    // Band-passed noise that swells and fades: a swing through the air.
    static std::vector<float> Whoosh(std::string_view name, float seconds);

    // A puncture: a skin snap, a low thump and a wet squish after it.
    static std::vector<float> Stab(std::string_view name, float seconds);
    // Splintering: a few bright micro-cracks within tens of milliseconds over resonant modes of the
    // broken material (`modesHz`) and a dull thud (bone: small and bright; wood: longer, lower).
    static std::vector<float> Splinter(std::string_view name, float seconds, std::span<const float> modesHz,
                                       float crackSpread, float brightness);
    // Liquid: low noise in spurts (`spurts` per clip) with bubbles (`bubbles` of them) over it.
    static std::vector<float> Liquid(std::string_view name, float seconds, int spurts, int bubbles, float body);
    // Cloth and leather: band-passed noise with a restless grain under a smooth swell.
    static std::vector<float> Rustle(std::string_view name, float seconds, float lowHz, float highHz, float attack);
    // A weight landing: one or two falling-pitch thuds with a short dull noise burst each.
    static std::vector<float> Landing(std::string_view name, float seconds, float hz, int bounces);

    // The clip of a kind.
    static std::vector<float> ForKind(ImpactSound kind);
};

}  // namespace qm
