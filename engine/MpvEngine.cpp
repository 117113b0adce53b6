#include "engine/MpvEngine.h"

#include "base/FatalError.h"
#include "base/Logging.h"

#include <QMetaObject>

#include <array>
#include <clocale>
#include <vector>

namespace {

struct Option {
    const char *name;
    const char *value;
};

// Local files only, nothing read from or written to the user's configuration, no input of its
// own: the program drives everything.
constexpr std::array kOptions{
    Option{"config", "no"},
    Option{"load-scripts", "no"},
    Option{"ytdl", "no"},
    Option{"osc", "no"},
    Option{"input-default-bindings", "no"},
    Option{"input-vo-keyboard", "no"},
    Option{"input-media-keys", "no"},
    Option{"input-cursor", "no"},
    Option{"keep-open", "no"}, // with "yes" no end-file is ever sent
    Option{"idle", "yes"},
    Option{"terminal", "no"},
    Option{"resume-playback", "no"},
    Option{"save-position-on-quit", "no"},
    // Tracks from other files are never chosen by the engine itself: a subtitle track marked
    // default inside a film keeps its place over one beside it (the component shows that one
    // only where the film shows none).
    Option{"autoload-files", "no"},
    // Only the files the component names are opened. The engine's own search for subtitles
    // works only with the setting above on, and its loose form takes other films' ("ep10.srt"
    // for "ep1.mp4"): the component lists the subtitles beside a film itself. No sound tracks
    // or cover pictures are picked up from beside it.
    Option{"sub-auto", "no"},
    Option{"audio-file-auto", "no"},
    Option{"cover-art-auto", "no"},
    // Playlists and directories would otherwise be expanded, http:// entries included.
    Option{"access-references", "no"},
    Option{"load-unsafe-playlists", "no"},
    // Without it an audio file fails to load on a machine with no sound device.
    Option{"audio-fallback-to-null", "yes"},
    Option{"osd-level", "0"},
    // The built-in scripts answer keys and commands this program never sends; each would keep a
    // script thread and its memory.
    Option{"load-stats-overlay", "no"},
    Option{"load-osd-console", "no"},
    Option{"load-auto-profiles", "no"},
    // Outputs that fail fast where there is no sound device; the others in the engine's default
    // list (SDL above all) take a tenth of a second to fail, for every file, before the fallback
    // to null output.
    Option{"ao", "pipewire,pulse,alsa"},
    // The sound output stays open from one file of a run to the next, in the first file's
    // format, later files converted to it: a change of sample rate or channels between files
    // would otherwise close and reopen it (probing the outputs above again) and leave up to
    // 20 ms of silence at the join.
    Option{"gapless-audio", "yes"},
    // The render output claims it can turn a picture, but the software renderer cannot: a frame
    // still flagged as turned (every phone's clip) aborts the whole process inside it. The engine
    // never turns by the flag here; PictureTurn gives such a file a filter of its own instead.
    Option{"video-rotate", "no"},
    Option{"vo", "libmpv"},
};

// Longer arguments are cut short in the log.
constexpr qsizetype kLoggedArgument = 120;

QString engineError(const char *what, int error) {
    return QStringLiteral("メディアエンジンのエラー: %1 (%2)")
        .arg(QString::fromUtf8(what), QString::fromUtf8(mpv_error_string(error)));
}

// The engine's own messages, requested at warning level and above.
void forwardLog(const mpv_event_log_message &message) {
    qCWarning(lcEngine).noquote() << message.level
                                  << QStringLiteral("[%1]").arg(QString::fromUtf8(message.prefix))
                                  << QString::fromUtf8(message.text).trimmed();
}

} // namespace

MpvEngine::MpvEngine(QObject *parent)
    : QObject(parent) {
    // The engine refuses to start unless numbers are formatted the C way, and QApplication has
    // adopted the user's locale by now.
    std::setlocale(LC_NUMERIC, "C");
    m_handle = mpv_create();
    if (m_handle == nullptr) {
        reportFatalError(QStringLiteral("メディアエンジンを作成できません (mpv_create)"));
    }
    for (const Option &option : kOptions) {
        check(mpv_set_option_string(m_handle, option.name, option.value), option.name);
    }
    // The terminal is off: what the engine has to say comes as events, into the engine's category.
    check(mpv_request_log_messages(m_handle, "warn"), "mpv_request_log_messages");
    check(mpv_initialize(m_handle), "mpv_initialize");
    mpv_set_wakeup_callback(m_handle, &MpvEngine::wakeup, this);
}

MpvEngine::~MpvEngine() {
    // No callback may reach this object once it starts going away; a drain already posted is
    // discarded with the object.
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    mpv_terminate_destroy(m_handle);
}

void MpvEngine::wakeup(void *self) {
    // Engine thread: no engine call here, only a request to drain on the Qt thread.
    auto *engine = static_cast<MpvEngine *>(self);
    if (!engine->m_drainPosted.exchange(true)) {
        QMetaObject::invokeMethod(engine, &MpvEngine::drainEvents, Qt::QueuedConnection);
    }
}

void MpvEngine::drainEvents() {
    // Cleared first: a wakeup during the loop posts another drain rather than being lost.
    m_drainPosted = false;
    for (;;) {
        const mpv_event *event = mpv_wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE) {
            break;
        }
        if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
            forwardLog(*static_cast<const mpv_event_log_message *>(event->data));
            continue;
        }
        if (m_handler) {
            m_handler(*event);
        }
    }
}

void MpvEngine::command(std::uint64_t replyId, std::initializer_list<const char *> args) {
    std::vector<const char *> argv(args);
    if (lcEngine().isDebugEnabled()) {
        QStringList words;
        for (const char *arg : argv) {
            words.append(QString::fromLocal8Bit(arg));
            if (words.last().size() > kLoggedArgument) { // a picture handed over inline
                words.last() = words.last().left(kLoggedArgument) + QStringLiteral("…");
            }
        }
        qCDebug(lcEngine).noquote()
            << "command" << words.join(QLatin1Char(' ')) << "reply" << replyId;
    }
    argv.push_back(nullptr);
    check(mpv_command_async(m_handle, replyId, argv.data()), argv.front());
}

void MpvEngine::setFlag(const char *name, bool value) {
    int flag = value ? 1 : 0;
    check(mpv_set_property_async(m_handle, 0, name, MPV_FORMAT_FLAG, &flag), name);
}

void MpvEngine::getInt64(std::uint64_t replyId, const char *name) {
    check(mpv_get_property_async(m_handle, replyId, name, MPV_FORMAT_INT64), name);
}

void MpvEngine::getNode(std::uint64_t replyId, const char *name) {
    check(mpv_get_property_async(m_handle, replyId, name, MPV_FORMAT_NODE), name);
}

void MpvEngine::getFlag(std::uint64_t replyId, const char *name) {
    check(mpv_get_property_async(m_handle, replyId, name, MPV_FORMAT_FLAG), name);
}

void MpvEngine::getDouble(std::uint64_t replyId, const char *name) {
    check(mpv_get_property_async(m_handle, replyId, name, MPV_FORMAT_DOUBLE), name);
}

void MpvEngine::setDouble(const char *name, double value) {
    check(mpv_set_property_async(m_handle, 0, name, MPV_FORMAT_DOUBLE, &value), name);
}

void MpvEngine::setString(std::uint64_t replyId, const char *name, const char *value) {
    check(mpv_set_property_async(m_handle, replyId, name, MPV_FORMAT_STRING, &value), name);
}

void MpvEngine::addHook(std::uint64_t replyId, const char *name) {
    check(mpv_hook_add(m_handle, replyId, name, 0), name);
}

void MpvEngine::continueHook(std::uint64_t hookId) {
    // Only takes the core's lock, which a core waiting at the hook gives at once.
    check(mpv_hook_continue(m_handle, hookId), "mpv_hook_continue");
}

std::optional<double> MpvEngine::doubleNow(const char *name) const {
    double value = 0.0;
    if (mpv_get_property(m_handle, name, MPV_FORMAT_DOUBLE, &value) < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> MpvEngine::flagNow(const char *name) const {
    int value = 0;
    if (mpv_get_property(m_handle, name, MPV_FORMAT_FLAG, &value) < 0) {
        return std::nullopt;
    }
    return value != 0;
}

void MpvEngine::observe(std::uint64_t replyId, const char *name, mpv_format format) {
    check(mpv_observe_property(m_handle, replyId, name, format), name);
}

void MpvEngine::check(int result, const char *what) const {
    // These calls only queue a request; a refusal means the engine itself is broken.
    if (result < 0) {
        reportFatalError(engineError(what, result));
    }
}
