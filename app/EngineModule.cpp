#include "app/EngineModule.h"

#include "base/FatalError.h"
#include "base/Logging.h"
#include "engine/EngineEntry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <type_traits>

QStringList EngineModule::candidates() {
    // Relative to the program, so that an unpacked package finds its own module wherever it
    // was unpacked; the build tree's absolute path for the programs that run from there.
    const QString installed =
        QCoreApplication::applicationDirPath() +
        QStringLiteral("/" VARNOPI_ENGINE_FROM_BINDIR "/" VARNOPI_ENGINE_NAME);
    return {installed, QStringLiteral(VARNOPI_ENGINE_BUILD_PATH)};
}

static_assert(std::is_same_v<EngineModule::Maker, decltype(&varnopiMakeEngineComponent)>);

MediaComponent *EngineModule::makeComponent(QWidget *parent) {
    if (m_maker == nullptr) {
        m_maker = load();
    }
    return m_maker(parent);
}

EngineModule::Maker EngineModule::load() {
    QElapsedTimer took;
    took.start();
    for (const QString &path : candidates()) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        m_library.setFileName(path);
        if (!m_library.load()) {
            reportFatalError(QStringLiteral("メディアエンジンを読み込めません: %1")
                                 .arg(m_library.errorString()));
        }
        const auto maker = reinterpret_cast<Maker>(m_library.resolve("varnopiMakeEngineComponent"));
        if (maker == nullptr) {
            reportFatalError(
                QStringLiteral("メディアエンジンが使えません: %1").arg(m_library.errorString()));
        }
        qCDebug(lcEngine) << "engine module" << path << "loaded in" << took.elapsed() << "ms";
        return maker;
    }
    reportFatalError(QStringLiteral("メディアエンジン %1 が見つかりません")
                         .arg(candidates().join(QStringLiteral(", "))));
}
