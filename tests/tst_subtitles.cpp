// Subtitles kept beside a film: which files are taken, and that they show over the picture
// (read back from the screen) through the real component and engine, while a broken one leaves
// the film playing. Needs the X server and ffmpeg.
#include "engine/SideSubtitles.h"
#include "support/ComponentRig.h"
#include "support/MakeClip.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

namespace {

using testsupport::makeClip;
using testsupport::Rig;

const QByteArray kSrt = "1\n00:00:00,000 --> 00:00:05,000\n日本語の字幕 Subtitle\n";
const QByteArray kAss = "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
                        "Format: Name, Fontsize, PrimaryColour\nStyle: Default,40,&H00FFFFFF\n\n"
                        "[Events]\nFormat: Layer, Start, End, Style, Text\n"
                        "Dialogue: 0,0:00:00.00,0:00:05.00,Default,日本語の字幕 Subtitle\n";
const QByteArray kSsa = "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\n"
                        "Format: Name, Fontsize, PrimaryColour\nStyle: Default,40,16777215\n\n"
                        "[Events]\nFormat: Marked, Start, End, Style, Text\n"
                        "Dialogue: Marked=0,0:00:00.00,0:00:05.00,Default,日本語の字幕 Subtitle\n";
const QByteArray kVtt = "WEBVTT\n\n00:00:00.000 --> 00:00:05.000\n日本語の字幕 Subtitle\n";

bool writeFile(const QByteArray &path, const QByteArray &content) {
    std::FILE *file = std::fopen(path.constData(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(content.constData(), 1, content.size(), file) ==
                         static_cast<std::size_t>(content.size());
    return std::fclose(file) == 0 && written;
}

// The picture as it is on the screen now (without the bar).
QImage shownPicture(const QWidget &component) {
    const QRect picture(component.mapToGlobal(QPoint(0, 0)),
                        QSize(component.width(), component.height() - 28));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, picture.x(), picture.y(), picture.width(), picture.height())
        .toImage();
}

// Pixels of the picture that are not black: a black film shows only its subtitles.
int brightPixels(const QWidget &component) {
    const QImage shot = shownPicture(component);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            count += qGray(shot.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class SubtitlesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void filesTakenInOrder();
    void optionsKeepEveryByte();
    void shownBesideTheFilm_data();
    void shownBesideTheFilm();
    void japaneseDrawnAsGlyphs();

private:
    QTemporaryDir m_temp;
    QString m_black;    // 3 s of black picture
    QString m_embedded; // the same with a subtitle track of its own, marked default
};

void SubtitlesTest::initTestCase() {
    QVERIFY(m_temp.isValid());
    m_black = m_temp.filePath(QStringLiteral("black.mp4"));
    QVERIFY(makeClip(m_black, {"-f", "lavfi", "-i", "color=c=black:s=320x240:rate=25:duration=3",
                               "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
    const QString inner = m_temp.filePath(QStringLiteral("inner.srt"));
    QVERIFY(writeFile(QFile::encodeName(inner),
                      "1\n00:00:00,000 --> 00:00:05,000\n内蔵の字幕 inside\n"));
    m_embedded = m_temp.filePath(QStringLiteral("embedded.mkv"));
    QVERIFY(makeClip(m_embedded, {"-i", m_black, "-i", inner, "-map", "0", "-map", "1", "-c:v",
                                  "copy", "-c:s", "srt", "-disposition:s:0", "default"}));
}

void SubtitlesTest::filesTakenInOrder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    for (const char *name : {"film.mp4", "film.en.srt", "film.srt", "film.ja.srt", "film.ass",
                             "film.SSA", "film.vtt", "film.srt.txt", "film2.srt", "my film.srt",
                             "other.srt", "film.mp4.srt", "film.", "film.jpn.ass"}) {
        QVERIFY(writeFile(folder + name, "x"));
    }
    QVERIFY(::mkdir((folder + "film.dir.srt").constData(), 0700) == 0); // a folder, not a file
    QVERIFY(::mkdir((folder + "subs").constData(), 0700) == 0);
    QVERIFY(writeFile(folder + "subs/film.srt", "x"));

    QList<QByteArray> names;
    for (const QByteArray &path : subtitlesBeside(MediaPath::fromNative(folder + "film.mp4"))) {
        QVERIFY(path.startsWith(folder));
        names.append(path.mid(folder.size()));
    }
    // Japanese, then no language named, then the rest; by name within each.
    QCOMPARE(names, (QList<QByteArray>{"film.ja.srt", "film.jpn.ass", "film.SSA", "film.ass",
                                       "film.srt", "film.vtt", "film.en.srt", "film.mp4.srt"}));
}

// What the engine reads back as the list of files: a ':' of a name escaped, the rest counted.
void SubtitlesTest::optionsKeepEveryByte() {
    QCOMPARE(loadOptions({}), QByteArray("aid=auto,sid=auto"));
    const QByteArray odd = "/a:b,c=%d \x83\x65/f.srt";
    const QByteArray list = "/a\\:b,c=%d \x83\x65/f.srt:/x/f.ja.srt";
    QCOMPARE(loadOptions({odd, "/x/f.ja.srt"}),
             "aid=auto,sid=auto,sub-files=%" + QByteArray::number(list.size()) + '%' + list);
}

void SubtitlesTest::shownBesideTheFilm_data() {
    QTest::addColumn<QByteArray>("folder"); // the film's, below the test's directory
    QTest::addColumn<QByteArray>("subtitle");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("embedded"); // the film has a default subtitle track of its own
    QTest::addColumn<int>("tracks");    // all of the film's, with the subtitles taken
    QTest::addColumn<bool>("external"); // the subtitle shown is one beside the film

    QTest::newRow("srt") << QByteArray("srt") << QByteArray("film.srt") << kSrt << false << 2
                         << true;
    QTest::newRow("ass") << QByteArray("ass") << QByteArray("film.ass") << kAss << false << 2
                         << true;
    QTest::newRow("ssa") << QByteArray("ssa") << QByteArray("film.ssa") << kSsa << false << 2
                         << true;
    QTest::newRow("vtt") << QByteArray("vtt") << QByteArray("film.vtt") << kVtt << false << 2
                         << true;
    QTest::newRow("ja") << QByteArray("ja") << QByteArray("film.ja.srt") << kSrt << false << 2
                        << true;
    QTest::newRow("en") << QByteArray("en") << QByteArray("film.en.srt") << kSrt << false << 2
                        << true;
    // A folder name that means something in the engine's option lists, and is not UTF-8.
    QTest::newRow("odd folder") << QByteArray("a:b,c=%d \x83\x65") << QByteArray("film.srt") << kSrt
                                << false << 2 << true;
    QTest::newRow("other name") << QByteArray("other") << QByteArray("other.srt") << kSrt << false
                                << 1 << false;
    QTest::newRow("longer name") << QByteArray("longer") << QByteArray("film2.srt") << kSrt << false
                                 << 1 << false;
    QTest::newRow("subfolder") << QByteArray("sub") << QByteArray("subs/film.srt") << kSrt << false
                               << 1 << false;
    QTest::newRow("broken") << QByteArray("broken") << QByteArray("film.srt")
                            << QByteArray("\x00\xff\xfe garbage \x01\x02", 15) << false << 1
                            << false;
    QTest::newRow("empty") << QByteArray("empty") << QByteArray("film.srt") << QByteArray() << false
                           << 1 << false;
    QTest::newRow("default track inside")
        << QByteArray("embedded") << QByteArray("film.srt") << kSrt << true << 3 << false;
}

void SubtitlesTest::shownBesideTheFilm() {
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, subtitle);
    QFETCH(QByteArray, content);
    QFETCH(bool, embedded);
    QFETCH(int, tracks);
    QFETCH(bool, external);

    const QByteArray base = QFile::encodeName(m_temp.path()) + '/' + folder + '/';
    QVERIFY(::mkdir(base.constData(), 0700) == 0);
    const QByteArray film = base + (embedded ? "film.mkv" : "film.mp4");
    QVERIFY(std::rename(QFile::encodeName(embedded ? m_embedded : m_black).constData(),
                        film.constData()) == 0);
    const auto giveBack = qScopeGuard([&] {
        std::rename(film.constData(),
                    QFile::encodeName(embedded ? m_embedded : m_black).constData());
    });
    if (subtitle.contains('/')) {
        QVERIFY(::mkdir((base + subtitle.left(subtitle.indexOf('/'))).constData(), 0700) == 0);
    }
    QVERIFY(writeFile(base + subtitle, content));

    Rig rig;
    rig.component->setFileName(MediaPath::fromNative(film));
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.component->engineDouble("track-list/count"),
                              std::optional<double>(tracks), 5000);
    const bool shows = external || embedded;
    if (shows) {
        QTRY_VERIFY_WITH_TIMEOUT(brightPixels(*rig.component) > 100, 5000);
        QCOMPARE(rig.component->engineFlag("current-tracks/sub/external"),
                 std::optional<bool>(external));
    } else {
        QTest::qWait(1000); // well into the film: a subtitle would show by now
        QCOMPARE(brightPixels(*rig.component), 0);
        QCOMPARE(rig.component->engineFlag("current-tracks/sub/external"), std::nullopt);
    }
    // To its end, whatever the file beside it held.
    QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2 2>0"), 10000);
    QVERIFY(rig.times.at(1) - rig.times.at(0) > 2000);
}

// Two lines of as many different Japanese characters: drawn as boxes for want of a font, they
// would look the same.
void SubtitlesTest::japaneseDrawnAsGlyphs() {
    QList<QImage> shown;
    for (const QByteArray &line : {QByteArray("日本語の字幕"), QByteArray("映画を見る人")}) {
        const QByteArray folder =
            QFile::encodeName(m_temp.path()) + "/glyphs-" + QByteArray::number(shown.size()) + '/';
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        QVERIFY(QFile::copy(m_black, QFile::decodeName(folder + "film.mp4")));
        QVERIFY(writeFile(folder + "film.srt", "1\n00:00:00,000 --> 00:00:05,000\n" + line + '\n'));
        Rig rig;
        rig.component->setFileName(MediaPath::fromNative(folder + "film.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.log(), QStringLiteral("0>2"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(brightPixels(*rig.component) > 100, 5000);
        QTest::qWait(200); // the same frame for a while: the subtitle is drawn in full
        shown.append(shownPicture(*rig.component));
    }
    QCOMPARE(shown.at(0).size(), shown.at(1).size());
    QVERIFY(shown.at(0) != shown.at(1));
}

QTEST_MAIN(SubtitlesTest)
#include "tst_subtitles.moc"
