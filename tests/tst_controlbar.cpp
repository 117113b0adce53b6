// The player's bar on its own: a click on the groove jumps there, a drag seeks once, and the
// engine moving the slider asks for nothing. Needs neither the engine nor a display.
#include "component/ComponentLayout.h"
#include "component/ControlBar.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>

class ControlBarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barClickJumps();
};

void ControlBarTest::barClickJumps() {
    ControlBar bar;
    bar.resize(ComponentLayout::barWidth, ControlBar::BarHeight);
    bar.setDuration(10.0);
    bar.setPosition(1.0);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy seeks(&bar, &ControlBar::seekRequested);
    auto *slider = bar.findChild<QSlider *>(QStringLiteral("Seek"));
    QVERIFY(slider != nullptr);

    // A click three quarters along the groove goes there, not a page step towards it.
    const QPoint threeQuarters(slider->width() * 3 / 4, slider->height() / 2);
    QTest::mouseClick(slider, Qt::LeftButton, {}, threeQuarters);
    QCOMPARE(seeks.count(), 1);
    const double target = seeks.at(0).at(0).toDouble();
    QVERIFY2(target > 6.5 && target < 8.5, QByteArray::number(target).constData());

    // A drag seeks once, where it is let go.
    QTest::mousePress(slider, Qt::LeftButton, {}, threeQuarters);
    QTest::mouseMove(slider, QPoint(slider->width() / 4, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, {},
                        QPoint(slider->width() / 4, slider->height() / 2));
    QCOMPARE(seeks.count(), 2);
    const double dragged = seeks.at(1).at(0).toDouble();
    QVERIFY2(dragged > 1.5 && dragged < 3.5, QByteArray::number(dragged).constData());

    // The engine's position moving the slider is no request to seek.
    bar.setPosition(2.0);
    bar.setDuration(20.0);
    QCOMPARE(seeks.count(), 2);
}

QTEST_MAIN(ControlBarTest)

#include "tst_controlbar.moc"
