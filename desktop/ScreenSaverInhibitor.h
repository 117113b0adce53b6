#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// Keeps the screen from blanking while wanted: one inhibition held with the desktop's
// org.freedesktop.ScreenSaver service on the session bus, and, on X11, the X server's own screen
// saver reset at intervals (as it cannot be told by a client that it is watching a film).
// Lifted when no longer wanted and at destruction; never two held at once. The service may be
// slow or restart: every cookie that comes back is either held or given back to whoever gave it,
// however late it comes, and a new owner of the service's name is asked again.
class QDBusPendingCallWatcher;

class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    // Well below the shortest blanking time a desktop offers (one minute).
    static constexpr std::chrono::milliseconds defaultResetInterval{20000};
    // How long an answer still out at exit is waited for.
    static constexpr std::chrono::milliseconds exitWait{2000};

    explicit ScreenSaverInhibitor(QObject *parent = nullptr,
                                  std::chrono::milliseconds resetInterval = defaultResetInterval);
    ~ScreenSaverInhibitor() override;

    ScreenSaverInhibitor(const ScreenSaverInhibitor &) = delete;
    ScreenSaverInhibitor &operator=(const ScreenSaverInhibitor &) = delete;

    void setInhibited(bool on);

private:
    struct Cookie {
        std::uint32_t value;
        QString owner; // the unique bus name of the service that gave it
    };

    void requestInhibit();
    void answered(QDBusPendingCallWatcher &done, int generation);
    void release();
    void ownerChanged(const QString &newOwner);

    bool m_wanted = false;
    // Counts the owners the service's name has had: an answer from an earlier one is given back.
    int m_generation = 0;
    QPointer<QDBusPendingCallWatcher> m_pending; // the Inhibit call out to the present owner
    std::vector<QPointer<QDBusPendingCallWatcher>> m_unanswered; // every call whose answer is out
    std::optional<Cookie> m_cookie;                              // the inhibition held
    QDBusServiceWatcher m_serviceWatcher;
    QTimer m_xReset;
};
