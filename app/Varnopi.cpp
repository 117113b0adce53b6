#include "app/Varnopi.h"

#include "player/MpvComponent.h"

#include <QApplication>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace varnopi {

void prepareApplication(QApplication &app) {
    app.setApplicationName(QStringLiteral("Varnopi"));
    app.setApplicationVersion(QStringLiteral("0.01"));
    // No display name: Qt would append it to every window title, the player's blank one too.
    app.setDesktopFileName(QStringLiteral("varnopi"));
    app.setQuitOnLastWindowClosed(false); // the playlist window's close ends the program
#if defined(__GLIBC__)
    // A fixed limit above which blocks are mapped on their own and go back to the system when
    // freed. By default the C library raises it to the largest such block freed so far: once
    // the picture played ahead of the first file has freed its buffers, the decoders' buffers
    // of every later file would stay in the heaps, some 10 MiB more while a video plays.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
}

Form2::ComponentFactory engineComponentFactory() {
    return [](QWidget *parent) -> MediaComponent * { return new MpvComponent(parent); };
}

} // namespace varnopi
