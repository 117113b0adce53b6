#pragma once

#include "desktop/Mpris.h"
#include "desktop/PlayerLink.h"
#include "desktop/ScreenSaverInhibitor.h"

#include <QObject>

#include <chrono>

class Form1;

// The program's services to the desktop, beside the windows: the media controls (MPRIS) and no
// screen blanking while a film plays. Made once the playlist window exists; gone before it.
class DesktopIntegration : public QObject {
    Q_OBJECT
public:
    explicit DesktopIntegration(Form1 &form1, std::chrono::milliseconds screenSaverReset =
                                                  ScreenSaverInhibitor::defaultResetInterval);

    const PlayerLink &link() const { return m_link; }
    const Mpris &mpris() const { return m_mpris; }

private:
    PlayerLink m_link;
    Mpris m_mpris;
    ScreenSaverInhibitor m_screenSaver;
};
