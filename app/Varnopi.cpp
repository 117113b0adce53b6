#include "app/Varnopi.h"

#include "player/MpvComponent.h"

#include <QApplication>

#include <clocale>

namespace varnopi {

void prepareApplication(QApplication &app) {
    app.setApplicationName(QStringLiteral("Varnopi"));
    app.setApplicationVersion(QStringLiteral("0.01"));
    // No display name: Qt would append it to every window title, the player's blank one too.
    app.setDesktopFileName(QStringLiteral("varnopi"));
    app.setQuitOnLastWindowClosed(false); // the playlist window's close ends the program
    // QApplication adopts the user's locale; the engine refuses to start unless numbers are
    // formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
}

Form2::ComponentFactory engineComponentFactory() {
    return [](QWidget *parent) -> MediaComponent * { return new MpvComponent(parent); };
}

} // namespace varnopi
