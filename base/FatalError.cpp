#include "base/FatalError.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
FatalErrorHandler &handlerSlot() {
    static FatalErrorHandler handler;
    return handler;
}
} // namespace

void setFatalErrorHandler(FatalErrorHandler handler) {
    handlerSlot() = std::move(handler);
}

void reportFatalError(const QString &what) {
    std::fprintf(stderr, "Varnopi: エラー: %s\n", what.toLocal8Bit().constData());
    std::fflush(stderr);
    if (handlerSlot()) {
        handlerSlot()(what);
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
        QMessageBox::critical(nullptr, QStringLiteral("Varnopi"),
                              QStringLiteral("エラーが発生したため終了します。\n\n%1").arg(what));
    }
    // Skip static destructors and exit handlers: the engine may be half-built at this point and
    // its threads still running, and nothing is to be torn down under them.
    ::_exit(EXIT_FAILURE);
}
