#pragma once

#include "component/ComponentLayout.h"
#include "component/ControlBar.h"
#include "engine/MpvComponent.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace testsupport {

// The component's size with a picture of 320x240 (and its bar below), with one shown at a
// pixel aspect of 3:2, and with nothing to watch: the bar alone.
inline const QSize kVideo(320, 240 + 28);
inline const QSize kWidePixels(480, 240 + 28);
inline const QSize kBarOnly(ComponentLayout::barWidth, ControlBar::BarHeight);

// A top-level window that, like the player window, fits itself to the component when it
// leaves full screen: it notes the component's size at that moment.
class Host : public QWidget {
public:
    QList<QSize> sizesOnLeavingFullScreen;

protected:
    void changeEvent(QEvent *event) override;
};

// The window holding the real component, and what the component reported, with the
// component's size at each report (the window fits itself to it when a report arrives).
struct Rig {
    Host window;
    QPointer<MpvComponent> component = new MpvComponent(&window);
    QStringList reports;
    QList<QSize> sizes;
    QList<qint64> times; // ms since the rig was made
    QList<std::int16_t> keys;
    QElapsedTimer clock;

    explicit Rig(bool show = true);

    QString log() const { return reports.join(QLatin1Char(' ')); }

    // The message the component shows for a file it cannot play, if any.
    QLabel *message() const;
};

} // namespace testsupport
