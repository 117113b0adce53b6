// What a user finds in the log: a file that will not play leaves a warning naming the file and
// the reason, with no rules set; the debug messages stay off until the rules switch them on.
// The real component against the real engine: needs an X server and the files of make-media.sh.

#include "app/Varnopi.h"
#include "engine/MpvComponent.h"
#include "support/TestMedia.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

struct Message {
    QtMsgType type;
    QString category;
    QString text;
};

// Records every message while it lives, and passes each on to the handler before it.
class LogRecorder {
public:
    LogRecorder()
        : m_previous(qInstallMessageHandler(&LogRecorder::handle)) {
        current() = this;
    }
    ~LogRecorder() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

    QList<Message> messages;

    // The texts of the messages of this type in this category.
    QStringList texts(QtMsgType type, const char *category) const {
        QStringList found;
        for (const Message &m : messages) {
            if (m.type == type && m.category == QLatin1String(category)) {
                found.append(m.text);
            }
        }
        return found;
    }

private:
    static LogRecorder *&current() {
        static LogRecorder *recorder = nullptr;
        return recorder;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        LogRecorder *self = current();
        if (self == nullptr) {
            return;
        }
        self->messages.append({type, QString::fromUtf8(context.category), text});
        self->m_previous(type, context, text);
    }

    QtMessageHandler m_previous;
};

using testsupport::media;

// Puts the file and waits for the report of its end (or of its start, when asked).
void play(MpvComponent &component, const QString &path, std::int32_t until) {
    QSignalSpy reports(&component, &MediaComponent::StateChange);
    component.setFileName(path);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(reports.cbegin(), reports.cend(),
                                         [until](const QList<QVariant> &report) {
                                             return report.at(1).toInt() == until;
                                         }),
                             10000);
}

} // namespace

class LoggingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void failureLeavesWarning_data();
    void failureLeavesWarning();
    void debugOnlyWhenSwitchedOn_data();
    void debugOnlyWhenSwitchedOn();
};

void LoggingTest::initTestCase() {
    varnopi::prepareApplication(*qApp);
}

void LoggingTest::cleanup() {
    QLoggingCategory::setFilterRules(QString());
}

void LoggingTest::failureLeavesWarning_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");     // what the warning gives after the file's name
    QTest::addColumn<QString>("engineSaid"); // in a warning from the engine's own log, if any

    QTest::newRow("refused before the engine")
        << media("directory.mp4") << QStringLiteral("通常のファイルではありません") << QString();
    QTest::newRow("not media") << media("text.txt") << QStringLiteral("unrecognized file format")
                               << QStringLiteral("Failed to recognize file format");
}

void LoggingTest::failureLeavesWarning() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QFETCH(QString, engineSaid);

    MpvComponent component;
    LogRecorder log;
    play(component, file, MediaComponent::Stopped);

    const QStringList warnings = log.texts(QtWarningMsg, "varnopi.playback");
    QVERIFY2(warnings.size() == 1 && warnings.first().contains(file) &&
                 warnings.first().contains(reason),
             qPrintable(warnings.join(QLatin1Char('\n'))));
    if (!engineSaid.isEmpty()) {
        const QStringList engine = log.texts(QtWarningMsg, "varnopi.engine");
        QVERIFY2(!engine.filter(engineSaid).isEmpty(), qPrintable(engine.join(QLatin1Char('\n'))));
    }
}

void LoggingTest::debugOnlyWhenSwitchedOn_data() {
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("logged");
    QTest::newRow("no rules") << QString() << false;
    QTest::newRow("switched on") << QStringLiteral("varnopi.*.debug=true") << true;
}

void LoggingTest::debugOnlyWhenSwitchedOn() {
    QFETCH(QString, rules);
    QFETCH(bool, logged);
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
        QSKIP("QT_LOGGING_RULES set outside the test decides instead");
    }
    QLoggingCategory::setFilterRules(rules);

    MpvComponent component;
    LogRecorder log;
    const QString file = media("video-sound.mp4");
    play(component, file, MediaComponent::Running);
    component.stop();

    const QStringList steps = log.texts(QtDebugMsg, "varnopi.playback");
    if (!logged) {
        QVERIFY2(steps.isEmpty() && log.texts(QtDebugMsg, "varnopi.engine").isEmpty(),
                 qPrintable(steps.join(QLatin1Char('\n'))));
        return;
    }
    // The load names the file; each report gives both states.
    const QString joined = steps.join(QLatin1Char('\n'));
    QVERIFY2(steps.filter(QStringLiteral("load")).filter(file).size() == 1, qPrintable(joined));
    QVERIFY2(steps.contains(QStringLiteral("state 0 -> 2")), qPrintable(joined));
    QVERIFY2(steps.contains(QStringLiteral("stop")), qPrintable(joined));
}

QTEST_MAIN(LoggingTest)
#include "tst_logging.moc"
