#include "engine/render/Keyboard.h"

#include <SDL.h>

#include <array>
#include <utility>

#include "engine/system/ProcessState.h"

namespace eng {
namespace {

// One scancode per key, in the order of the enumeration; scancodes name places on the keyboard, so
// the bindings sit under the same fingers on any layout.
constexpr std::array<SDL_Scancode, k_KeyCount> k_Scancodes = {
    SDL_SCANCODE_W, SDL_SCANCODE_A,     SDL_SCANCODE_S,      SDL_SCANCODE_D,      SDL_SCANCODE_Q,  SDL_SCANCODE_E,
    SDL_SCANCODE_Z, SDL_SCANCODE_X,     SDL_SCANCODE_C,      SDL_SCANCODE_V,      SDL_SCANCODE_B,  SDL_SCANCODE_1,
    SDL_SCANCODE_2, SDL_SCANCODE_3,     SDL_SCANCODE_4,      SDL_SCANCODE_TAB,    SDL_SCANCODE_F1, SDL_SCANCODE_F2,
    SDL_SCANCODE_K, SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN,
};

const bool k_ResetRegistered = [] {
    RegisterProcessReset(&Keyboard::Reset);
    return true;
}();

}  // namespace

void Keyboard::Update(const KeySet& down, bool present) {
    const KeySet now = present ? down : KeySet{};
    s_Pressed = now & ~s_Down;
    s_Down = now;
    s_Present = present;
}

void Keyboard::ReadWindow() {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state) {
        Update({}, false);
        return;
    }
    KeySet down;
    for (size_t i = 0; i < k_Scancodes.size(); ++i) {
        const int code = static_cast<int>(k_Scancodes[i]);
        if (code < count && state[code]) down.set(i);
    }
    Update(down, true);
}

void Keyboard::Reset() {
    s_Down.reset();
    s_Pressed.reset();
    s_Present = false;
}

}  // namespace eng
