#pragma once

#include <QLibrary>

class MediaComponent;
class QWidget;

// The engine's shared library, loaded when the first player is made rather than at start:
// libmpv and the whole decoder set are then neither relocated before the playlist window shows
// nor resident while nothing was dropped. Never unloaded: the engine's threads and the
// components it made live until the program ends.
class EngineModule {
public:
    EngineModule() = default;
    EngineModule(const EngineModule &) = delete;
    EngineModule &operator=(const EngineModule &) = delete;

    // Loads the module on first use; a module that cannot be found or loaded is the standard
    // error report.
    MediaComponent *makeComponent(QWidget *parent);

    // Where the module is looked for, in order: beside the installed program's library folder,
    // then the build tree's.
    static QStringList candidates();

    using Maker = MediaComponent *(*)(QWidget *parent);

private:
    Maker load();

    QLibrary m_library;
    Maker m_maker = nullptr;
};
