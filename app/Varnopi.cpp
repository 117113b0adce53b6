#include "app/Varnopi.h"

#include "player/MpvComponent.h"

#include <QApplication>

namespace varnopi {

void prepareApplication(QApplication &app) {
    app.setApplicationName(QStringLiteral("Varnopi"));
    app.setApplicationVersion(QStringLiteral("0.01"));
    // No display name: Qt would append it to every window title, the player's blank one too.
    app.setDesktopFileName(QStringLiteral("varnopi"));
    app.setQuitOnLastWindowClosed(false); // the playlist window's close ends the program
}

Form2::ComponentFactory engineComponentFactory() {
    return [](QWidget *parent) -> MediaComponent * { return new MpvComponent(parent); };
}

} // namespace varnopi
