#pragma once

#include "app/Varnopi.h"
#include "component/MediaComponent.h"
#include "player/Form2.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/DropSimulation.h"
#include "support/PlayerMessage.h"
#include "support/RunState.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QStringList>

namespace testsupport {

// The whole program in this process (with the real engine), with what the user saw at each
// report.
struct RecordedProgram {
    Form1 form1{varnopi::engineComponentFactory()};
    QList<std::int32_t> states; // every reported new state
    QStringList transitions;    // the last few reports, "old>new"
    QStringList started;        // Label1 at each report of running
    QList<bool> refusedAtStart; // the "cannot play" message showing at that report
    QList<qint64> startTimes;   // ms since the program was made
    QList<double> durations;    // the length the component gave at that report, in seconds
    qint64 lastReport = 0;
    QElapsedTimer clock;

    RecordedProgram() {
        clock.start();
        form1.show();
        QObject::connect(
            &component(), &MediaComponent::StateChange, &form1,
            [this](std::int32_t oldState, std::int32_t newState) {
                states.append(newState);
                transitions.append(QStringLiteral("%1>%2").arg(oldState).arg(newState));
                if (transitions.size() > 8) {
                    transitions.removeFirst();
                }
                lastReport = clock.elapsed();
                if (newState == MediaComponent::Running && oldState != MediaComponent::Paused) {
                    started.append(form1.Label1->text());
                    refusedAtStart.append(messageShowing());
                    startTimes.append(lastReport);
                    durations.append(component().state().duration());
                }
            });
    }

    MediaComponent &component() { return form1.player().ActiveMovie1(); }
    QString label() const { return form1.Label1->text(); }

    bool messageShowing() { return testsupport::unplayableMessage(component()) != nullptr; }

    QStringList entries() const {
        QStringList texts;
        for (int row = 0; row < form1.List1->count(); ++row) {
            texts.append(form1.List1->item(row)->text());
        }
        return texts;
    }

    void drop(const QList<QUrl> &urls) { testsupport::dropUrls(form1.List1->viewport(), urls); }
    void dropFiles(const QStringList &paths) {
        testsupport::dropFiles(form1.List1->viewport(), paths);
    }
    bool runClosed() const { return testsupport::runClosed(form1); }
};

} // namespace testsupport
