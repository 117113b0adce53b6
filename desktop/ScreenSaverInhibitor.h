#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>

// Keeps the screen from blanking while wanted: one inhibition held with the desktop's
// org.freedesktop.ScreenSaver service on the session bus, and, on X11, the X server's own screen
// saver reset at intervals (as it cannot be told by a client that it is watching a film).
// Lifted when no longer wanted and at destruction; never two held at once.
class QDBusPendingCallWatcher;

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    // Well below the shortest blanking time a desktop offers (one minute).
    static constexpr std::chrono::milliseconds defaultResetInterval{20000};

    explicit ScreenSaverInhibitor(QObject *parent = nullptr,
                                  std::chrono::milliseconds resetInterval = defaultResetInterval);
    ~ScreenSaverInhibitor() override;

    ScreenSaverInhibitor(const ScreenSaverInhibitor &) = delete;
    ScreenSaverInhibitor &operator=(const ScreenSaverInhibitor &) = delete;

    void setInhibited(bool on);
    bool isInhibited() const { return m_wanted; }

private:
    void requestInhibit();
    void release();
    void resetXScreenSaver();

    bool m_wanted = false;
    QPointer<QDBusPendingCallWatcher> m_pending; // an Inhibit call awaiting its reply
    std::optional<std::uint32_t> m_cookie;       // the inhibition held
    QTimer m_xReset;
};
