#include "desktop/DesktopIntegration.h"

DesktopIntegration::DesktopIntegration(Form1 &form1, std::chrono::milliseconds screenSaverReset)
    : m_link(form1)
    , m_mpris(m_link)
    , m_screenSaver(nullptr, screenSaverReset) {
    // Only a running picture keeps the screen on: not a pause, a stop, the end of a run or a
    // sound-only file.
    connect(&m_link, &PlayerLink::changed, this,
            [this] { m_screenSaver.setInhibited(m_link.showsPicture()); });
}
