// File names as people's files carry them: bytes that are not UTF-8 (names from old archives)
// play as the file they name, and names that look like markup are shown as the characters they
// are. Through the whole program and the real engine; needs the X server and ffmpeg.
#include "base/MediaPath.h"
#include "component/MediaComponent.h"
#include "desktop/DesktopIntegration.h"
#include "playlist/Form1.h"
#include "playlist/PlaylistBox.h"
#include "support/MakeClip.h"
#include "support/Pixels.h"
#include "support/PlayerMessage.h"
#include "support/RecordedProgram.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUrl>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Program = testsupport::RecordedProgram;
using testsupport::makeClip;

const QString playingSuffix = QStringLiteral("を再生中");
const QString ended = QStringLiteral("再生終了");

// The URL a file manager sends for a name: every byte outside the unreserved characters
// percent-encoded, the bytes that are not UTF-8 included.
QUrl managerUrl(const QByteArray &path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

// Renamed with the system's own call: the toolkit would read the new name as UTF-8.
bool renameTo(const QString &from, const QByteArray &to) {
    return std::rename(QFile::encodeName(from).constData(), to.constData()) == 0;
}

// Pixels a shade of red, as "<font color=#ff0000>" or a red picture would draw them.
int redPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += testsupport::nearColor(image.pixel(x, y), Qt::red, 80) ? 1 : 0;
        }
    }
    return count;
}

struct Named {
    QByteArray name; // below the test's directory
    QStringList clip;
    double seconds;
};

QStringList audio(const char *codec, const char *format, double seconds) {
    return {"-f",   "lavfi",
            "-i",   QStringLiteral("sine=duration=%1").arg(seconds),
            "-c:a", QString::fromLatin1(codec),
            "-f",   QString::fromLatin1(format)};
}

QStringList video(double seconds) {
    return {"-f",       "lavfi",
            "-i",       QStringLiteral("testsrc=size=64x48:duration=%1").arg(seconds),
            "-c:v",     "libx264",
            "-preset",  "ultrafast",
            "-pix_fmt", "yuv420p",
            "-f",       "mp4"};
}

} // namespace

class NamesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void bytesOfNamesPlayInOrder();
    void desktopUrlKeepsTheBytes_data();
    void desktopUrlKeepsTheBytes();
    void mediaControlsNameTheFile();
    void markupInNamesIsText();

private:
    QTemporaryDir m_temp;
};

void NamesTest::initTestCase() {
    QVERIFY(m_temp.isValid());
}

// Each file lasts a length of its own: the lengths the engine reports, in the order of the list,
// tell that each entry played the very file it names.
void NamesTest::bytesOfNamesPlayInOrder() {
    const QList<Named> files{
        // "テスト" in Shift_JIS.
        {"\x83\x65\x83\x58\x83\x67.mp3", audio("libmp3lame", "mp3", 0.6), 0.6},
        // "café crème" in Latin-1.
        {"caf\xe9 cr\xe8me.ogg", audio("libvorbis", "ogg", 0.8), 0.8},
        {"日本語のテスト.mp4", video(1.0), 1.0},
        // In a Latin-1 directory, with the characters a URL gives a meaning to.
        {"d\xe9j\xe0/100% #1 ?x=\x83\x65 & +.mp4", video(1.2), 1.2},
        // "%2F" is part of the name: decoded once it stays "%2F", never a "/".
        {"\xff\xfe%2F.mp4", video(1.4), 1.4},
    };
    QList<QUrl> urls;
    QStringList shown;
    QList<QByteArray> made;
    // The toolkit cannot remove what it cannot name: the system's own calls do.
    const auto removeMade = qScopeGuard([&made] {
        for (const QByteArray &path : made) {
            ::unlink(path.constData());
            ::rmdir(path.left(path.lastIndexOf('/')).constData()); // the Latin-1 one, once empty
        }
    });
    for (const Named &file : files) {
        const QByteArray path = QFile::encodeName(m_temp.path()) + '/' + file.name;
        made.append(path);
        QVERIFY(QDir().mkpath(m_temp.filePath(QStringLiteral("plain"))));
        const QString clip = m_temp.filePath(QStringLiteral("plain/made"));
        QVERIFY(makeClip(clip, file.clip));
        const QByteArray folder = path.left(path.lastIndexOf('/'));
        QVERIFY(::access(folder.constData(), F_OK) == 0 || ::mkdir(folder.constData(), 0700) == 0);
        QVERIFY2(renameTo(clip, path), path.constData());
        urls.append(managerUrl(path));
        QVERIFY2(urls.last().isValid(), qPrintable(urls.last().errorString()));
        shown.append(QString::fromUtf8(path)); // replacement marks for what is not UTF-8
    }

    Program program;
    program.drop(urls);
    QCOMPARE(program.entries(), shown);
    program.form1.List1->setCurrentRow(0);
    QTest::mouseClick(program.form1.Command1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program.runClosed(), 30000);

    QStringList started;
    for (const QString &path : shown) {
        started.append(path + playingSuffix);
    }
    QCOMPARE(program.started, started);
    QCOMPARE(program.refusedAtStart, QList<bool>(files.size(), false));
    for (qsizetype i = 0; i < files.size(); ++i) {
        QVERIFY2(
            qAbs(program.durations.at(i) - files.at(i).seconds) < 0.1,
            qPrintable(QStringLiteral("%1: %2 s").arg(shown.at(i)).arg(program.durations.at(i))));
    }
    QCOMPARE(program.label(), ended);
}

void NamesTest::desktopUrlKeepsTheBytes_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("Shift_JIS") << QByteArray("/tmp/\x83\x65\x83\x58\x83\x67.mp3");
    QTest::newRow("Latin-1") << QByteArray("/home/d\xe9j\xe0/caf\xe9.ogg");
    QTest::newRow("UTF-8") << QByteArray("/home/日本語/テスト.mp4");
    QTest::newRow("URL characters") << QByteArray("/a b/100% #1 ?x=y&z;+,@:.mp4");
    QTest::newRow("escape-like") << QByteArray("/x/%2F%41%%.mp4");
}

// The address the desktop's media controls hand out is a valid URL that names the same bytes.
void NamesTest::desktopUrlKeepsTheBytes() {
    QFETCH(QByteArray, path);
    const MediaPath media = MediaPath::fromNative(path);
    const QString address = media.fileUrl();
    const QUrl url(address, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QVERIFY2(address.startsWith(QLatin1String("file:///")), qPrintable(address));
    for (const QChar c : address) {
        QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7f, qPrintable(address)); // ASCII only
    }
    QCOMPARE(MediaPath::fromLocalFileUrl(url).native(), path);
    QCOMPARE(MediaPath::fromLocalFileUrl(managerUrl(path)).native(), path);
}

// What the desktop's media controls read of a file whose name is Shift_JIS, over the bus.
void NamesTest::mediaControlsNameTheFile() {
    const QByteArray path = QFile::encodeName(m_temp.path()) + "/\x83\x65\x83\x58\x83\x67.ogg";
    const QString clip = m_temp.filePath(QStringLiteral("controls.ogg"));
    QVERIFY(makeClip(clip, audio("libvorbis", "ogg", 5.0)));
    QVERIFY(renameTo(clip, path));
    const auto removeMade = qScopeGuard([&path] { ::unlink(path.constData()); });

    Program program;
    DesktopIntegration desktop(program.form1);
    program.drop({managerUrl(path)});
    program.form1.List1->setCurrentRow(0);
    program.form1.Saisei();
    QTRY_COMPARE_WITH_TIMEOUT(program.component().reportedState(), MediaComponent::Running, 10000);

    QDBusInterface properties(QStringLiteral("org.mpris.MediaPlayer2.varnopi"),
                              QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.freedesktop.DBus.Properties"));
    const QDBusReply<QDBusVariant> reply =
        properties.call(QStringLiteral("Get"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                        QStringLiteral("Metadata"));
    QVERIFY2(reply.isValid(), qPrintable(reply.error().message()));
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(reply.value().variant().value<QDBusArgument>());
    const QString address = metadata.value(QStringLiteral("xesam:url")).toString();
    QCOMPARE(address, QString::fromLatin1("file://" + path.toPercentEncoding("/")));
    QCOMPARE(MediaPath::fromLocalFileUrl(QUrl(address, QUrl::StrictMode)).native(), path);
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(),
             QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1)));
    program.component().stop();
}

void NamesTest::markupInNamesIsText() {
    // A red picture where a relative <img> would find it.
    const QString folder = m_temp.filePath(QStringLiteral("markup"));
    QVERIFY(QDir().mkpath(folder));
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(folder + QStringLiteral("/red.png")));
    QVERIFY(QDir::setCurrent(folder));

    const QString sound = folder + QStringLiteral("/<font color=#ff0000>RRRRRR.oga");
    QVERIFY(makeClip(sound, audio("libvorbis", "ogg", 5.0)));
    // Not media: its name shows in the "cannot play" message.
    const QString picture = folder + QStringLiteral("/<img src=red.png>&amp;.mp4");
    {
        QFile text(picture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        QVERIFY(text.write("not a film\n") > 0);
    }

    Program program;
    program.dropFiles({sound, picture});
    QCOMPARE(program.entries(), (QStringList{sound, picture}));
    program.form1.List1->setCurrentRow(0);
    QTest::mouseDClick(program.form1.List1->viewport(), Qt::LeftButton, {},
                       program.form1.List1->visualItemRect(program.form1.List1->item(0)).center());
    QTRY_COMPARE_WITH_TIMEOUT(program.component().reportedState(), MediaComponent::Running, 10000);
    QCOMPARE(program.label(), sound + playingSuffix);
    // The name's characters, not "RRRRRR.oga" in red.
    QCOMPARE(redPixels(program.form1.grab().toImage()), 0);
    program.component().stop();

    program.form1.List1->setCurrentRow(1);
    program.form1.Saisei();
    QLabel *message = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (message = testsupport::unplayableMessage(program.component())) != nullptr, 10000);
    QVERIFY2(message->text().contains(QStringLiteral("<img src=red.png>&amp;.mp4")),
             qPrintable(message->text()));
    // The tooltip names the whole path, as text.
    QCOMPARE(QTextDocumentFragment::fromHtml(message->toolTip()).toPlainText(), picture);
    QCOMPARE(redPixels(program.form1.grab().toImage()), 0);
    QCOMPARE(redPixels(program.form1.player().grab().toImage()), 0);
}

QTEST_MAIN(NamesTest)
#include "tst_names.moc"
