// Names a drag's source wrote through text, each byte that is not UTF-8 a replacement mark,
// found again among their folders' real names. Names written by the test as bytes; no display.
#include "playlist/LossyNameMatch.h"
#include "support/ByteNamedFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// U+FFFD in UTF-8, as a source puts it for a byte it could not read.
#define MARK "\xEF\xBF\xBD"

// Writes `name` below `root` as bytes, its folders made as needed.
bool write(const QByteArray &root, const QByteArray &name) {
    const QByteArray path = root + '/' + name;
    for (qsizetype slash = root.size() + 1; (slash = path.indexOf('/', slash)) >= 0; ++slash) {
        ::mkdir(path.left(slash).constData(), 0700);
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

} // namespace

class LossyNamesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lossyNameFindsItsFile_data();
    void lossyNameFindsItsFile();
    void oneReadServesTheDrop();

private:
    std::unique_ptr<testsupport::ByteNamedFolder> m_temp;
    QByteArray m_root;
};

void LossyNamesTest::init() {
    m_temp = std::make_unique<testsupport::ByteNamedFolder>();
    QVERIFY(m_temp->isValid());
    m_root = m_temp->root();
}

void LossyNamesTest::cleanup() {
    m_temp.reset();
}

void LossyNamesTest::lossyNameFindsItsFile_data() {
    QTest::addColumn<QByteArrayList>("tree"); // below the test's folder
    QTest::addColumn<QByteArray>("dropped");  // as the source wrote it
    QTest::addColumn<QByteArray>("found");    // what it stands for; empty: itself

    // "テスト": every lead byte of Shift_JIS is a byte UTF-8 never starts with.
    QTest::newRow("Shift_JIS") << QByteArrayList{"\x83\x65\x83\x58\x83\x67.mp3", "other.mp3"}
                               << QByteArray(MARK "e" MARK "X" MARK "g.mp3")
                               << QByteArray("\x83\x65\x83\x58\x83\x67.mp3");
    QTest::newRow("Latin-1") << QByteArrayList{"caf\xe9 cr\xe8me.ogg"}
                             << QByteArray("caf" MARK " cr" MARK "me.ogg")
                             << QByteArray("caf\xe9 cr\xe8me.ogg");
    // "テスト" in EUC-JP: "\xc6\xa5" in the middle is well-formed UTF-8 and reads as itself.
    QTest::newRow("EUC-JP, partly well-formed") << QByteArrayList{"\xa5\xc6\xa5\xb9\xa5\xc8.mp3"}
                                                << QByteArray(MARK "\xc6\xa5" MARK MARK MARK ".mp3")
                                                << QByteArray("\xa5\xc6\xa5\xb9\xa5\xc8.mp3");
    // A sequence cut short, a surrogate, an overlong form, a code past U+10FFFF: a mark a byte.
    QTest::newRow("shaped like UTF-8, not UTF-8")
        << QByteArrayList{"\xe3\x81.\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80\xe3\x81"}
        << QByteArray(MARK MARK "." MARK MARK MARK MARK MARK MARK MARK MARK MARK MARK MARK)
        << QByteArray("\xe3\x81.\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80\xe3\x81");
    QTest::newRow("a folder's name too")
        << QByteArrayList{"d\xe9j\xe0/\x83\x65.mp3", "d\xe9j\xe0/x.mp3"}
        << QByteArray("d" MARK "j" MARK "/" MARK "e.mp3") << QByteArray("d\xe9j\xe0/\x83\x65.mp3");
    QTest::newRow("a folder's name alone")
        << QByteArrayList{"d\xe9j\xe0/x.mp3"} << QByteArray("d" MARK "j" MARK "/x.mp3")
        << QByteArray("d\xe9j\xe0/x.mp3");
    QTest::newRow("UTF-8 as it is")
        << QByteArrayList{"日本語.mp3"} << QByteArray("日本語.mp3") << QByteArray();
    QTest::newRow("two names that read alike") << QByteArrayList{"\x83\x65.mp3", "\x84\x65.mp3"}
                                               << QByteArray(MARK "e.mp3") << QByteArray();
    QTest::newRow("no name reads alike")
        << QByteArrayList{"\x83\x65.mp3"} << QByteArray(MARK "f.mp3") << QByteArray();
    QTest::newRow("a mark in a real name")
        << QByteArrayList{MARK "e.mp3", "\x83\x65.mp3"} << QByteArray(MARK "e.mp3") << QByteArray();
    QTest::newRow("a real name with a mark in a lossy folder")
        << QByteArrayList{"\xe9/" MARK "e.mp3", "\xe9/\x83\x65.mp3"}
        << QByteArray(MARK "/" MARK "e.mp3") << QByteArray("\xe9/" MARK "e.mp3");
    QTest::newRow("folder named as such")
        << QByteArrayList{"d\xe9j\xe0/x.mp3"} << QByteArray("d" MARK "j" MARK "/")
        << QByteArray("d\xe9j\xe0/");
}

void LossyNamesTest::lossyNameFindsItsFile() {
    QFETCH(QByteArrayList, tree);
    QFETCH(QByteArray, dropped);
    QFETCH(QByteArray, found);
    for (const QByteArray &name : tree) {
        QVERIFY2(write(m_root, name), name.constData());
    }
    LossyNameMatch match;
    const QByteArray path = m_root + '/' + dropped;
    QCOMPARE(match.resolve(MediaPath::fromNative(path)).native(),
             found.isEmpty() ? path : m_root + '/' + found);
}

// One match serves a whole drop, each folder read once: a name added to a folder after it was
// read is not seen by the same match, and is by the next drop's.
void LossyNamesTest::oneReadServesTheDrop() {
    QVERIFY(write(m_root, "a/\x83\x65.mp3"));
    LossyNameMatch match;
    const auto resolve = [this](LossyNameMatch &with, const QByteArray &name) {
        return with.resolve(MediaPath::fromNative(m_root + "/a/" + name)).native();
    };
    QCOMPARE(resolve(match, MARK "e.mp3"), m_root + "/a/\x83\x65.mp3");
    QVERIFY(write(m_root, "a/\x83\x58.mp3"));
    QCOMPARE(resolve(match, MARK "X.mp3"), m_root + "/a/" MARK "X.mp3");
    LossyNameMatch next;
    QCOMPARE(resolve(next, MARK "X.mp3"), m_root + "/a/\x83\x58.mp3");
}

QTEST_MAIN(LossyNamesTest)
#include "tst_lossynames.moc"
