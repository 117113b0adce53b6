#pragma once

class MediaComponent;
class QKeyEvent;

// The component's own keys: Space pauses and resumes (with nothing playing it asks for a start,
// as the play button does), Left/Right seek 5 s where the file can be sought, Up/Down change the
// volume by 5 %, "m" mutes. They act besides, never instead of, the report of every typed
// character to the program. Escape is the component's own business (it leaves full screen).
//
// Returns whether the key was one of these.
bool actOnPlayerKey(const QKeyEvent &event, MediaComponent &component);

// What one key press or one notch of the wheel changes the volume by, in percent.
inline constexpr int kPlayerVolumeStep = 5;
