#pragma once

#include <cstdint>

// The numbers the player window and the list pass between them, named once.

// The player's state as its reports give it (MediaComponent::StateChange).
namespace PlayerState {
enum Code : std::int32_t {
    Stopped = 0,
    Paused = 1,
    Running = 2,
};
} // namespace PlayerState

// The character codes (KeyAscii) of the keys that move along the list in the player window.
namespace NavigationKey {
enum Code : std::int16_t {
    Previous = 49, // "1": the entry before
    Same = 50,     // "2": the same entry again
    Next = 51,     // "3": the entry after
};
} // namespace NavigationKey
