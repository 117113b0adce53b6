#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include <mpv/client.h>

// Owns the engine instance: created and configured in the constructor, torn down in the
// destructor. Its events are handed to one handler on the Qt thread; the engine's own threads
// only post a request to drain them. Every command is asynchronous, so the Qt thread never
// waits for the engine.
class MpvEngine : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const mpv_event &)>;

    explicit MpvEngine(QObject *parent = nullptr);
    ~MpvEngine() override;

    mpv_handle *handle() const { return m_handle; }

    void setEventHandler(EventHandler handler) { m_handler = std::move(handler); }

    // Each element is one argument: a path is never parsed as a command string.
    void command(std::uint64_t replyId, std::initializer_list<const char *> args);
    void setFlag(const char *name, bool value);
    void getInt64(std::uint64_t replyId, const char *name);
    void getNode(std::uint64_t replyId, const char *name);
    void getFlag(std::uint64_t replyId, const char *name);
    void getDouble(std::uint64_t replyId, const char *name);
    void setDouble(const char *name, double value);
    // Changes of the property come as MPV_EVENT_PROPERTY_CHANGE with replyId.
    void observe(std::uint64_t replyId, const char *name, mpv_format format);
    void setString(std::uint64_t replyId, const char *name, const char *value);
    // The engine stops at the named point of every file and sends MPV_EVENT_HOOK with replyId;
    // it goes on once the hook is continued, which must happen whatever the outcome.
    void addHook(std::uint64_t replyId, const char *name);
    void continueHook(std::uint64_t hookId);

    // Blocking reads, for tests only: what the engine itself holds, not what was asked of it.
    std::optional<double> doubleNow(const char *name) const;
    std::optional<bool> flagNow(const char *name) const;

private:
    static void wakeup(void *self);
    void drainEvents();
    void check(int result, const char *what) const;

    mpv_handle *m_handle = nullptr;
    EventHandler m_handler;
    std::atomic<bool> m_drainPosted = false;
};
