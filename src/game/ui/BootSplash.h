#pragma once
// The start splash. In an otherwise black view the maker's word appears letter by letter in front
// of the head, each letter with a plucked note, while the account service signs in. When the
// sign-in answers, the last letters sweep away into a swimming fish with a whoosh and a chord; a
// moment later the view fades to black, the fish swims off and the world fades in with the player
// at the lobby's start. An unreachable account server is said so and the lobby opens; a sign-in
// that takes too long opens it anyway; once the word is spelled a button skips ahead. The player's
// locomotion and grabbing are off meanwhile.
// Everything is timed in unscaled real time from the splash's start. It runs only on a client.
//
// Sources: BootSplash.cpp (lifecycle, sign-in, camera and controls), BootSplashFollow.cpp (the
// logo following the head), BootSplashAnimation.cpp (the animation), BootSplashAudio.cpp (the
// synthesized sounds).

#include <array>
#include <memory>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {
class AudioClip;
class AudioSource;
class Camera;
class GameObject;
class Renderer;
class Transform;
}  // namespace eng

namespace qm {

class WorldText;

class BootSplash final : public eng::Component {
public:
    static constexpr int k_ExecutionOrder = 200;
    static constexpr int k_Letters = 8;

    static constexpr float Lead = 0.45f;            // s: first letter; until then the logo snaps to the head
    static constexpr float LetterStep = 0.11f;      // s between the starts of two letters
    static constexpr float LetterReveal = 0.42f;    // s one letter takes to appear
    static constexpr float MinHold = 0.25f;         // s the finished word stays before the fish may form
    static constexpr float SweepTime = 0.55f;       // s, time scale of the sweep that removes the fish letters
    static constexpr float FishRevealStart = 0.8f;  // s after the morph at which the fish starts to appear
    static constexpr float FishRevealTime = 0.6f;   // s the fish takes to appear
    static constexpr float SwimHold = 3.0f;         // s from the morph to the exit
    static constexpr float ExitFade = 0.5f;         // s of fading to black at the exit
    static constexpr float WorldFade = 0.7f;        // s of fading from black into the world
    static constexpr float MaxWait = 15.0f;         // s the sign-in may take before the lobby opens anyway
    static constexpr float OfflineHold = 1.1f;      // s the "unreachable" message stays before the exit
    static constexpr float SpellEnd = Lead + 7 * LetterStep + LetterReveal;  // s, the word is spelled
    static constexpr float EarliestMorph = SpellEnd + MinHold;               // s

    // Authored in the scene.
    eng::Ref<eng::Camera> headCamera;              // the main camera when unset
    eng::Ref<eng::GameObject> logo;                // the parent of letters and fish
    std::vector<eng::Ref<eng::Renderer>> letters;  // in reading order
    int split = 4;                                 // letters from this index on are swept into the fish
    eng::Ref<eng::Renderer> fish;
    eng::Ref<eng::Renderer> particles;
    eng::Ref<eng::Renderer> fade;  // a black quad in front of the eyes
    eng::Ref<WorldText> status;
    float distance = 2.6f;                // m in front of the head
    eng::Vec2 fishLettersX{0.0f};         // logo-local x range covered by the fish letters
    eng::Vec2 fishLengthX{-0.53f, 0.5f};  // fish-local x range of the fish body
    std::vector<float> letterHeights;     // each letter's height in its own scale

    // Dedicated server, batch mode or "-nosplash".
    static bool Disabled();
    // True from creation until the splash ends or is switched off.
    static bool Showing() { return s_Showing; }
    // A new start of the program: no splash is showing.
    static void ForgetShowing() { s_Showing = false; }

    // The animation frozen at splash time t, as if the sign-in had answered at `connectAt`
    // (negative: never); for looking at single moments.
    void PreviewAt(float t, float connectAt);

    // Seconds of unscaled time since the splash started.
    float SplashTime() const;
    // Splash times of the events (s), -1 while they have not happened.
    float MorphTime() const { return m_Morph; }
    float ExitTime() const { return m_Exit; }
    float OfflineTime() const { return m_Offline; }
    bool Done() const { return m_Done; }
    float LogoYaw() const { return m_Yaw; }
    bool Recentering() const { return m_Recentering; }
    // The clips of the letters, the whoosh and the chord, made at start.
    const std::array<std::shared_ptr<eng::AudioClip>, k_Letters>& Plucks() const { return m_Plucks; }
    const std::shared_ptr<eng::AudioClip>& Whoosh() const { return m_Whoosh; }
    const std::shared_ptr<eng::AudioClip>& Bloop() const { return m_Bloop; }
    // The synthesized sounds, for anyone who wants to hear them without a splash.
    static std::shared_ptr<eng::AudioClip> MakePluck(int index);
    static std::shared_ptr<eng::AudioClip> MakeShimmer();
    static std::shared_ptr<eng::AudioClip> MakeBloop();

    int ExecutionOrder() const override { return k_ExecutionOrder; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void TakeRestPoses();
    void ApplyMask();
    void RestoreCamera();
    void ReleaseControls();
    void TakeControls();
    void FollowSignIn(float t);
    bool SkipPressed() const;
    void PlaySounds(float from, float to);
    void BuildAudio();
    void PlaceLogo(float t, float dt, bool snap);
    void Evaluate(float t);
    void EvaluateLetters(float t, float m);
    void EvaluateFish(float t, float m, float x);
    void EvaluateStatus(float t, float m, float x);
    void EvaluateFade(float x);
    void Finish(float t);

    static inline bool s_Showing = false;

    struct Rest {
        eng::Vec3 position{0.0f};
        eng::Quat rotation = eng::Quat::Identity();
        eng::Vec3 scale{1.0f};
    };
    std::vector<Rest> m_LetterRest;
    Rest m_FishRest;
    bool m_HasRest = false;
    eng::MaterialPropertyBlock m_Block;

    double m_Start = 0.0;  // s, unscaled
    float m_Morph = -1.0f;
    float m_Exit = -1.0f;
    float m_Offline = -1.0f;
    float m_SwimPhase = 0.0f;  // radians
    float m_LastT = -1.0f;
    bool m_Done = false;
    bool m_Started = false;

    uint32_t m_SavedMask = 0;
    int m_SavedClear = 0;
    eng::Color m_SavedColor{};
    bool m_SavedPost = true;
    bool m_MaskApplied = false;
    bool m_ControlsTaken = false;

    float m_Yaw = 0.0f;  // degrees
    eng::Vec3 m_Head{0.0f};
    bool m_Recentering = false;

    eng::Ref<eng::AudioSource> m_Audio;
    std::array<std::shared_ptr<eng::AudioClip>, k_Letters> m_Plucks{};
    std::shared_ptr<eng::AudioClip> m_Whoosh;
    std::shared_ptr<eng::AudioClip> m_Bloop;
};

}  // namespace qm
