// SDL's virtual joystick as a game controller with every axis and button, for the tests
// and the e2e harness that play the game with a pad.
#pragma once

#include <SDL2/SDL.h>

// Attaches one; returns its device index, or a negative number on failure.
inline int attach_virtual_pad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}
