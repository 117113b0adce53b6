#include "desktop/DesktopIntegration.h"

DesktopIntegration::DesktopIntegration(Form1 &form1, std::chrono::milliseconds screenSaverReset)
    : m_link(form1)
    , m_mpris(m_link)
    , m_screenSaver(nullptr, screenSaverReset) {
    // Only a moving picture that runs where it can be seen keeps the screen on: not a pause, a
    // stop, the end of a run, a sound-only file, a song's cover or an image, nor a player window
    // minimised or hidden.
    connect(&m_link, &PlayerLink::changed, this,
            [this] { m_screenSaver.setInhibited(m_link.showsPicture()); });
}
