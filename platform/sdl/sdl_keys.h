// The SDL keys the program answers and the framework's key each one is:
// every key of the key table (app/actions.h) has a row here.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "framework/forms.h"

struct SdlKey {
  SDL_Keycode sdl;
  uint16_t key;
};

inline constexpr SdlKey kSdlKeys[] = {
    {SDLK_SPACE, vkSpace},
    {SDLK_LEFT, vkLeft},
    {SDLK_RIGHT, vkRight},
    {SDLK_q, vkQ},
    {SDLK_EQUALS, vkOemPlus},
    {SDLK_PLUS, vkOemPlus},
    {SDLK_KP_PLUS, vkAdd},
    {SDLK_MINUS, vkOemMinus},
    {SDLK_KP_MINUS, vkSubtract},
    {SDLK_0, vk0},
    {SDLK_KP_0, vkNumpad0},
    {SDLK_AUDIONEXT, vkMediaNextTrack},
    {SDLK_AUDIOPREV, vkMediaPrevTrack},
    {SDLK_AUDIOSTOP, vkMediaStop},
    {SDLK_AUDIOPLAY, vkMediaPlayPause},
};
