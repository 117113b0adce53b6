// The list shaped by hand with the real engine: an entry dragged within the list with the
// pointer through the X server, entries removed during a run by the Delete key and the context
// menu, entries moved by the keys the menu names. Needs the X server, a window manager, xdotool
// and ffmpeg.
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "playlist/PlaylistMenu.h"
#include "support/MakeClip.h"
#include "support/RealDrag.h"
#include "support/RecordedProgram.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Program = testsupport::RecordedProgram;
const QString running = QStringLiteral("を再生中");

QString point(int value) {
    return QString::number(value);
}

} // namespace

class ListEditTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dragWithinTheListMoves();
    void removedDuringARun();
    void keysMoveTheSelectedEntry();

private:
    QStringList songs(int count) const { return m_songs.first(count); }
    // The program on the screen with these entries, its window active.
    void show(Program &program, const QStringList &entries);

    QTemporaryDir m_temp;
    QStringList m_songs; // a.ogg, b.ogg... one second each
};

void ListEditTest::initTestCase() {
    QVERIFY(m_temp.isValid());
    for (const char letter : {'a', 'b', 'c', 'd', 'e'}) {
        m_songs.append(m_temp.filePath(QString(QLatin1Char(letter)) + QStringLiteral(".ogg")));
        QVERIFY(testsupport::makeClip(m_songs.last(), {"-f", "lavfi", "-i", "sine=duration=1",
                                                       "-c:a", "libvorbis", "-f", "ogg"}));
    }
}

void ListEditTest::show(Program &program, const QStringList &entries) {
    program.form1.List1_OLEDragDrop(entries);
    program.form1.move(300, 100);
    program.form1.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program.form1));
    program.form1.List1->setFocus();
}

void ListEditTest::dragWithinTheListMoves() {
    Program program;
    show(program, songs(3));
    PlaylistBox &list = *program.form1.List1;
    const QPoint from = list.viewport()->mapToGlobal(list.visualItemRect(list.item(2)).center());
    // Into the upper half of the first entry: put before it.
    const QPoint to =
        list.viewport()->mapToGlobal(list.visualItemRect(list.item(0)).topLeft() + QPoint(20, 3));
    QVERIFY(testsupport::dragWithPointer(from, to));
    // Moved, not copied: the same three, the dragged one first and still selected.
    QTRY_COMPARE(program.entries(), (QStringList{m_songs[2], m_songs[0], m_songs[1]}));
    QCOMPARE(program.form1.selectedPosition(), 0);

    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 20000);
    QCOMPARE(program.started,
             (QStringList{m_songs[2] + running, m_songs[0] + running, m_songs[1] + running}));
}

void ListEditTest::removedDuringARun() {
    Program program;
    show(program, songs(5));
    PlaylistBox &list = *program.form1.List1;
    list.setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program.started.size(), 1, 10000);
    // Held while the list is edited, so that the entry is still the one playing however long the
    // pointer's steps take (Space, as a person pauses).
    program.component().togglePlayback();
    QTRY_COMPARE(program.component().reportedState(), MediaComponent::Paused);

    // The menu on an entry ahead, with the right button: that entry goes, the selection stays.
    const QPoint entry = list.viewport()->mapToGlobal(list.visualItemRect(list.item(2)).center());
    QVERIFY(testsupport::xdotool({QStringLiteral("mousemove"), point(entry.x()), point(entry.y()),
                                  QStringLiteral("click"), QStringLiteral("3")}));
    QMenu &menu = program.form1.listMenu().menu();
    QTRY_VERIFY(menu.isVisible());
    QAction &remove = program.form1.listMenu().removeAction();
    QVERIFY(remove.isEnabled());
    const QPoint item = menu.mapToGlobal(menu.actionGeometry(&remove).center());
    QTest::qWait(300); // a click at once can come before the menu takes the pointer
    QVERIFY(testsupport::xdotool({QStringLiteral("mousemove"), point(item.x()), point(item.y()),
                                  QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE(program.entries(), (QStringList{m_songs[0], m_songs[1], m_songs[3], m_songs[4]}));
    QCOMPARE(program.form1.selectedPosition(), 0);

    // Delete on the entry playing: it plays on; the selection goes to the one that took its place.
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(program.entries(), (QStringList{m_songs[1], m_songs[3], m_songs[4]}));
    QCOMPARE(program.form1.selectedPosition(), 0);
    QCOMPARE(program.component().fileName().text(), m_songs[0]);
    QCOMPARE(program.component().reportedState(), MediaComponent::Paused);
    program.component().togglePlayback();

    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 20000);
    QCOMPARE(program.started, (QStringList{m_songs[0] + running, m_songs[1] + running,
                                           m_songs[3] + running, m_songs[4] + running}));
    QVERIFY(QFile::exists(m_songs[0]) && QFile::exists(m_songs[2])); // the files stay
}

void ListEditTest::keysMoveTheSelectedEntry() {
    Program program;
    show(program, songs(3));
    PlaylistBox &list = *program.form1.List1;
    list.setCurrentRow(1);
    QTest::keyClick(&list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(program.entries(), (QStringList{m_songs[1], m_songs[0], m_songs[2]}));
    QCOMPARE(program.form1.selectedPosition(), 0);
    QTest::keyClick(&list, Qt::Key_Up, Qt::ControlModifier); // at the top: nothing
    QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier); // at the end: nothing
    QCOMPARE(program.entries(), (QStringList{m_songs[0], m_songs[2], m_songs[1]}));
    QCOMPARE(program.form1.selectedPosition(), 2);

    // From the keyboard the menu is for the selected entry, and names the keys.
    QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
    QMenu &menu = program.form1.listMenu().menu();
    QTRY_VERIFY(menu.isVisible());
    const PlaylistMenu &actions = program.form1.listMenu();
    QCOMPARE(actions.moveDownAction().text(), QStringLiteral("下へ移動"));
    QCOMPARE(actions.moveDownAction().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
    QVERIFY(!actions.moveDownAction().isEnabled()); // the last entry
    QVERIFY(actions.moveUpAction().isEnabled());
    QVERIFY(actions.removeAction().isEnabled());
    actions.moveUpAction().trigger();
    menu.hide();
    QCOMPARE(program.entries(), (QStringList{m_songs[0], m_songs[1], m_songs[2]}));
    QTRY_VERIFY(actions.moveDownAction().isEnabled()); // the keys work again with it closed
}

QTEST_MAIN(ListEditTest)
#include "tst_listedit.moc"
