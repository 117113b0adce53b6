#pragma once

#include "base/PlayerCodes.h"
#include "fakes/FakeMediaComponent.h"
#include "player/Form2.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/DropSimulation.h"
#include "support/RunState.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace testsupport {

// The two windows together, with a media component that plays nothing: the test says when it
// reports. Files dropped are named /media/clip0.mp4, /media/clip1.mp4...
struct FakeWindows {
    FakeMediaComponent *fake = nullptr;
    Form1 form1{[this](QWidget *parent) {
        fake = new FakeMediaComponent(parent);
        return fake;
    }};

    FakeWindows() { form1.show(); }

    QStringList entries() const {
        QStringList texts;
        for (int row = 0; row < form1.List1->count(); ++row) {
            texts.append(form1.List1->item(row)->text());
        }
        return texts;
    }

    // The desktop offers to copy or move; returns the action acknowledged.
    Qt::DropAction drop(const QList<QUrl> &urls, Qt::DropAction proposed = Qt::CopyAction) {
        return testsupport::dropUrls(form1.List1->viewport(), urls, Qt::CopyAction | Qt::MoveAction,
                                     proposed);
    }

    void dropFiles(int count, const QString &stem = QStringLiteral("/media/clip")) {
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            urls.append(QUrl::fromLocalFile(QStringLiteral("%1%2.mp4").arg(stem).arg(i)));
        }
        drop(urls);
    }

    QString path(int row) const { return QStringLiteral("/media/clip%1.mp4").arg(row); }

    void select(int row) { form1.List1->setCurrentRow(row); }

    // "連続再生" over `entries` files from `from`, with the fake reporting each start.
    void startRun(int entries, int from) {
        dropFiles(entries);
        select(from);
        form1.player(); // made now so that it reports from the first play
        fake->reportsStart = true;
        form1.Command1_Click();
    }

    // The current entry plays to its end; the next one, if any, reports its start.
    void finishCurrent() {
        fake->report(PlayerState::Running, PlayerState::Stopped);
        QCoreApplication::processEvents();
    }

    bool runOpen() const { return form1.runOpen(); }

    void finishRun() {
        for (int guard = 0; runOpen() && guard < 100; ++guard) {
            finishCurrent();
        }
    }

    void verifyRunClosed() const {
        QVERIFY2(testsupport::runClosed(form1), qPrintable(testsupport::describeRun(form1)));
    }
};

} // namespace testsupport
