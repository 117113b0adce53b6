#include "app/EngineModule.h"

#include "base/FatalError.h"
#include "base/Logging.h"
#include "engine/EngineEntry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <chrono>
#include <type_traits>
#include <utility>

namespace {
constexpr std::chrono::microseconds kPauseBetweenLibraries{200};
} // namespace

static_assert(std::is_same_v<EngineModule::Maker, decltype(&varnopiMakeEngineComponent)>);

QStringList EngineModule::candidates() {
    // Relative to the program, so that an unpacked package finds its own module wherever it
    // was unpacked; the build tree's absolute path for the programs that run from there.
    const QString installed =
        QCoreApplication::applicationDirPath() +
        QStringLiteral("/" VARNOPI_ENGINE_FROM_BINDIR "/" VARNOPI_ENGINE_NAME);
    return {installed, QStringLiteral(VARNOPI_ENGINE_BUILD_PATH)};
}

EngineModule::EngineModule() {
    for (const QString &path : candidates()) {
        if (QFileInfo::exists(path)) {
            m_library.setFileName(path);
            break;
        }
    }
}

EngineModule::~EngineModule() {
    if (m_loading.joinable()) {
        m_loading.join();
    }
}

void EngineModule::watchDrags() {
    QCoreApplication::instance()->installEventFilter(this);
}

bool EngineModule::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::DragEnter) {
        QCoreApplication::instance()->removeEventFilter(this);
        startLoading();
    }
    return QObject::eventFilter(watched, event);
}

void EngineModule::loadThen(std::function<void()> done) {
    if (m_ended || m_maker != nullptr || m_library.fileName().isEmpty()) {
        done();
        return;
    }
    m_waiting.push_back(std::move(done));
    startLoading();
}

void EngineModule::startLoading() {
    if (m_loading.joinable() || m_ended || m_library.fileName().isEmpty()) {
        return;
    }
    qCDebug(lcEngine) << "engine module loading ahead";
    m_loading = std::thread([this] {
        QElapsedTimer took;
        took.start();
        loadLibrariesOneByOne();
        m_loadedOnThread = m_library.load();
        qCDebug(lcEngine) << "engine module loaded ahead in" << took.elapsed() << "ms";
        QMetaObject::invokeMethod(this, &EngineModule::loadEnded, Qt::QueuedConnection);
    });
}

void EngineModule::loadLibrariesOneByOne() {
    // The dynamic linker holds a lock for the whole of a load that every thread being started
    // waits for, and the toolkit starts painting threads whenever it needs more: loaded in one
    // go, the module's 230-odd libraries held the windows up for as long. One at a time, deepest
    // first, each hold is short, and a pause after each lets a waiting thread through. The
    // handles are kept: nothing of the engine is ever unloaded. A library that will not load is
    // left to the module's own load to report.
    QFile list(m_library.fileName() + QStringLiteral(".deps"));
    if (!list.open(QIODevice::ReadOnly)) {
        return;
    }
    for (const QByteArray &soname : list.readAll().split('\n')) {
        if (!soname.isEmpty()) {
            dlopen(soname.constData(), RTLD_LAZY | RTLD_LOCAL);
            std::this_thread::sleep_for(kPauseBetweenLibraries);
        }
    }
}

void EngineModule::loadEnded() {
    m_loading.join();
    m_ended = true;
    for (const std::function<void()> &done : std::exchange(m_waiting, {})) {
        done();
    }
}

MediaComponent *EngineModule::makeComponent(QWidget *parent) {
    if (m_maker != nullptr) {
        return m_maker(parent);
    }
    if (m_library.fileName().isEmpty()) {
        reportFatalError(QStringLiteral("メディアエンジン %1 が見つかりません")
                             .arg(candidates().join(QStringLiteral(", "))));
    }
    bool loaded = false;
    if (m_loading.joinable()) {
        m_loading.join(); // a player wanted before the load ahead ended
        loaded = m_loadedOnThread;
    } else {
        loaded = m_library.load();
    }
    if (!loaded) {
        reportFatalError(
            QStringLiteral("メディアエンジンを読み込めません: %1").arg(m_library.errorString()));
    }
    m_maker = reinterpret_cast<Maker>(m_library.resolve("varnopiMakeEngineComponent"));
    if (m_maker == nullptr) {
        reportFatalError(
            QStringLiteral("メディアエンジンが使えません: %1").arg(m_library.errorString()));
    }
    return m_maker(parent);
}
