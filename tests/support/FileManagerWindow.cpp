#include "support/FileManagerWindow.h"

#include "support/RealDrag.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace testsupport {

namespace {

const QString kBusName = QStringLiteral("org.pcmanfm.PcmanFm");

// A small window of a fixed size in the icon view, with nothing that runs on its own (no
// thumbnails, no mounting).
const QByteArray kSettings = R"([Behavior]
SingleClick=false
[FolderView]
Mode=icon
[Thumbnail]
ShowThumbnails=false
[Volume]
MountOnStartup=false
MountRemovable=false
AutoRun=false
[Window]
RememberWindowSize=false
FixedWidth=520
FixedHeight=420
)";

bool busNameTaken() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kBusName);
}

// Puts the accessibility bus's address on the X server's root window, as a desktop session's
// bus launcher does. Knowing the bus from the session bus alone, a Qt 5 program started while it
// already runs never shows up on it: it starts its bridge before the address has come back.
void publishAccessibilityBus() {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qWarning() << "no accessibility bus:" << reply.errorMessage();
        return;
    }
    QProcess::execute(QStringLiteral("xprop"),
                      {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("AT_SPI_BUS"),
                       QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("AT_SPI_BUS"),
                       reply.arguments().first().toString()});
}

} // namespace

FileManagerWindow::FileManagerWindow(const QByteArray &folder) {
    publishAccessibilityBus();
    const QString profile = m_config.filePath(QStringLiteral("config/pcmanfm-qt/default"));
    QDir().mkpath(profile);
    QFile settings(profile + QStringLiteral("/settings.conf"));
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write(kSettings);
    }
    QDir().mkpath(m_config.filePath(QStringLiteral("gio-modules")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_config.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("GIO_MODULE_DIR"), m_config.filePath(QStringLiteral("gio-modules")));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // The folder's bytes as they are: the program reads its arguments as the file system's names.
    m_process.start(QStringLiteral("pcmanfm-qt"), {QFile::decodeName(folder)});
}

FileManagerWindow::~FileManagerWindow() {
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    if (!QTest::qWaitFor([] { return !busNameTaken(); }, 10000)) {
        qWarning() << "the file manager's name stayed on the bus";
    }
}

QList<FileManagerWindow::Entry> FileManagerWindow::entries(int count) {
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QStringLiteral(VARNOPI_SOURCE_DIR "/tests/support/atspi_entries.py"),
                 {QString::number(m_process.processId()), QString::number(count)});
    if (!reader.waitForStarted() ||
        !QTest::qWaitFor([&reader] { return reader.state() == QProcess::NotRunning; }, 30000) ||
        reader.exitCode() != 0) {
        return {};
    }
    QList<Entry> found;
    for (const QByteArray &line : reader.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 3) {
            found.append({QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2)),
                          QPoint(fields[0].toInt(), fields[1].toInt())});
        }
    }
    return found;
}

bool FileManagerWindow::drag(const QList<QPoint> &spots, QWidget *target) {
    if (spots.isEmpty()) {
        return false;
    }
    const auto at = [](QPoint p) {
        return QStringList{QStringLiteral("mousemove"), QString::number(p.x()),
                           QString::number(p.y()), QStringLiteral("sleep"), QStringLiteral("0.2")};
    };
    const QStringList click{QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("sleep"),
                            QStringLiteral("0.3")};
    QStringList select = at(spots.first()) + click;
    for (qsizetype i = 1; i < spots.size(); ++i) {
        select += QStringList{QStringLiteral("keydown"), QStringLiteral("ctrl")} + at(spots[i]) +
                  click + QStringList{QStringLiteral("keyup"), QStringLiteral("ctrl")};
    }
    // Away from the last click, so the press that starts the drag is no double-click.
    select += QStringList{QStringLiteral("sleep"), QStringLiteral("0.5")};
    return xdotool(select) &&
           dragWithPointer(spots.first(), target->mapToGlobal(target->rect().center()));
}

} // namespace testsupport
