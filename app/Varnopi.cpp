#include "app/Varnopi.h"

#include "app/EngineModule.h"

#include <QApplication>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace varnopi {

void prepareApplication(QApplication &app) {
    app.setApplicationName(QStringLiteral("Varnopi"));
    app.setApplicationVersion(QStringLiteral("0.01"));
    // No display name: Qt would append it to every window title, the player's blank one too.
    app.setDesktopFileName(QStringLiteral("io.github.varnopi.Varnopi"));
    app.setQuitOnLastWindowClosed(false); // the playlist window's close ends the program
#if defined(__GLIBC__)
    // Fixed limits instead of the C library's moving ones, which follow the largest mapped
    // block freed so far (the picture played ahead of the first file) and would leave every
    // later file's decoder buffers in the heaps, some 10 MiB more while a video plays.
    // Blocks from 1 MiB up (video frames of 720p and larger) are mapped on their own and go
    // back to the system when freed. A decoder's contexts (some 750 KiB each for H.264, one per
    // decoding thread) stay below, so the next file reuses their pages instead of faulting in
    // new ones: some 10 ms before its first frame.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024); // free space a heap keeps at its top for that
#endif
}

Form2::ComponentFactory engineComponentFactory() {
    // The factory owns the module's handle; the module itself stays loaded.
    auto module = std::make_shared<EngineModule>();
    return [module](QWidget *parent) { return module->makeComponent(parent); };
}

Form1::PlayerPreparation enginePreparation() {
    // A module of its own: loaded here, it is the same library the factory's then finds.
    auto module = std::make_shared<EngineModule>();
    module->watchDrags();
    return [module](std::function<void()> done) { module->loadThen(std::move(done)); };
}

} // namespace varnopi
