#pragma once
// The keyboard as the frame sees it: which keys are down now and which went down since the last
// update. The render system feeds it from the window at the start of each frame; without a window
// there is no keyboard, and every key reads as up.

#include <bitset>
#include <cstdint>

namespace eng {

// The keys the program binds. Anything else on the keyboard is not read.
enum class Key : uint8_t {
    W,
    A,
    S,
    D,
    Q,
    E,
    Z,
    X,
    C,
    V,
    B,
    Num1,
    Num2,
    Num3,
    Num4,
    Tab,
    F1,
    F2,
    K,
    Space,
    Escape,
    Enter,
    Count
};

inline constexpr int k_KeyCount = static_cast<int>(Key::Count);
using KeySet = std::bitset<k_KeyCount>;

class Keyboard {
public:
    // A keyboard is attached (a window has focus to give it).
    static bool Present() { return s_Present; }
    static bool IsDown(Key key) { return s_Present && s_Down.test(Index(key)); }
    // Down now and up at the update before.
    static bool WasPressedThisFrame(Key key) { return s_Present && s_Pressed.test(Index(key)); }

    // Takes the keys held now. With `present` false the keyboard is gone and every key reads up.
    static void Update(const KeySet& down, bool present = true);
    // Reads the window's keyboard; the render system calls it once a frame while it has a window.
    static void ReadWindow();
    static void Reset();

private:
    static size_t Index(Key key) { return static_cast<size_t>(key); }

    static inline KeySet s_Down;
    static inline KeySet s_Pressed;
    static inline bool s_Present = false;
};

}  // namespace eng
