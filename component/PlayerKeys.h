#pragma once

#include <array>

class MediaComponent;
class QKeyEvent;

// The component's own keys: Space pauses and resumes (with nothing playing it asks for a start,
// as the play button does), Left/Right seek 5 s where the file can be sought, Up/Down change the
// volume by 5 %, "m" mutes; "#" takes the next sound track, "j" the next subtitle (off after
// the last), "v" turns subtitles off and on, "[" and "]" play one step slower and faster,
// Backspace at normal speed, PgDn/PgUp go to the next and the previous chapter. They act besides,
// never instead of, the report of every typed character to the program. Escape is the component's
// own business (it leaves full screen).
//
// Returns whether the key was one of these.
bool actOnPlayerKey(const QKeyEvent &event, MediaComponent &component);

// What one key press or one notch of the wheel changes the volume by, in percent.
inline constexpr int kPlayerVolumeStep = 5;

// The speeds the viewer is offered, slowest first; the pitch is kept at each.
inline constexpr std::array<double, 6> kPlayerSpeeds = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
// One step slower (-1) or faster (+1) than `speed`, within kPlayerSpeeds.
double speedStep(double speed, int direction);
