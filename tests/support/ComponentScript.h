#pragma once

#include "support/ComponentRig.h"

#include <QString>

namespace testsupport {

// Calls on the component and what it must have reported after each, one step a `;`:
//   put FILE | put -      setFileName of a media file, or of nothing
//   pause | run | stop | fullscreen     the calls themselves (fullscreen: the mode on)
//   prepare               prepareFirstPicture, the hint given ahead of the first file
//   exposed               wait for the window to be shown
//   wait MS               let the engine go on for a while
//   reports LOG           until the reports are LOG ("0>2 2>0"...)
//   now LOG               the reports are LOG at this moment (LOG may be empty)
//   size N SIZE           the component's size at report N: video, wide or bar
//   current SIZE          its size now
//   message shown|none    the message for a file it cannot play
//   untitled              the component tells no title
//   windowed              the window is not full screen
class ComponentScript {
public:
    // Runs the steps in a fresh rig; stops at the first failed check (the test fails there).
    void run(const QString &script);

private:
    void step(const QString &line);

    Rig m_rig;
};

} // namespace testsupport
