#pragma once

#include <QLibrary>
#include <QObject>

#include <functional>
#include <thread>
#include <vector>

class MediaComponent;
class QWidget;

// The engine's shared library, loaded for the first player rather than at start: libmpv and
// the whole decoder set are then neither relocated before the playlist window shows nor
// resident while nothing was dropped. The load takes some 90 ms (the dynamic linker and the
// libraries' own set-up), so ahead of a player it is done on a thread of its own (loadThen),
// library by library, started as soon as something is dragged over a window (watchDrags).
// Never unloaded: the engine's threads and the components it made live until the program ends.
class EngineModule : public QObject {
public:
    using Maker = MediaComponent *(*)(QWidget *parent);

    EngineModule();
    ~EngineModule() override;

    // Loads the module here if it is not yet; a module that cannot be found or loaded is the
    // standard error report.
    MediaComponent *makeComponent(QWidget *parent);

    // Loads the module on a thread, then calls DONE on this object's thread (at once if it is
    // loaded); a failure is left to makeComponent to report.
    void loadThen(std::function<void()> done);
    // Starts that load at the first drag that enters any of the program's windows.
    void watchDrags();

    // Where the module is looked for, in order: the installed program's library folder, found
    // from the program's own, then the build tree's.
    static QStringList candidates();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startLoading();
    void loadLibrariesOneByOne();
    void loadEnded();

    QLibrary m_library; // the loading thread's until it is joined
    std::thread m_loading;
    bool m_loadedOnThread = false;
    bool m_ended = false;
    std::vector<std::function<void()>> m_waiting;
    Maker m_maker = nullptr;
};
