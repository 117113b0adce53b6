// The state reports the sequencing depends on, driven by engine event orders that were seen
// (or are possible) around loads, replaces, stops and failures.

#include "engine/PlaybackTracker.h"

#include <QStringList>
#include <QTest>

#include <vector>

namespace {

// Runs a script of engine facts and calls against a tracker and logs what it does:
//   load                 beginLoad(); loads are numbered 1, 2, ... in the script
//   upcoming F           setUpcoming(F), "-" for none; each append it sets off is numbered with
//                        the loads
//   reply L E            the engine's reply to load or append L: entry E
//   loadfail L ERR       the engine refused load or append L
//   start E / restart / size E
//   end E eof|stop|error:ERR|other
//   pause / resume / stop / reject
//   adopt F              adoptQueued(F), then logs "adopted" or "refused" (after what the
//                        adoption set off at once)
//   release              releaseUnadopted(), after a report of the end was delivered
//   state                logs "state=N active|idle"
// The log holds "size E" (display size wanted), "fail ERR", "O>N" (a report), "clear" and
// "queue F" (the engine's queued entry taken off, a file appended) and "cmd pause|resume|stop"
// (the engine has to be told).
class Script {
public:
    // Each callback only writes a log line, so callback lines and the "cmd" lines added by step()
    // end up in one list, in the order they happened. The expected strings depend on that
    // interleaving.
    Script()
        : m_tracker({
              .readDisplaySize =
                  [this](PlaybackTracker::EntryId e) { log(QStringLiteral("size %1").arg(e)); },
              .failed = [this](int error) { log(QStringLiteral("fail %1").arg(error)); },
              .report = [this](std::int32_t o,
                               std::int32_t n) { log(QStringLiteral("%1>%2").arg(o).arg(n)); },
              .clearQueued = [this] { log(QStringLiteral("clear")); },
              .queue =
                  [this](PlaybackTracker::Token t, const MediaPath &path) {
                      // The append gets its script number here, when the tracker asks for it, and
                      // not at the "upcoming" step. With "upcoming b" given while entry 7 still
                      // loads, number 2 is taken only once the size of 7 is known.
                      m_tokens.push_back(t);
                      log(QStringLiteral("queue ") + path.text());
                  },
          }) {}

    // Log, tokens and tracker state carry over from one call to the next, so every table row needs
    // a Script of its own.
    QStringList run(const QString &script) {
        const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Skipping empty parts lets kPlaying7 end in ';' and have more steps appended. A part
        // holding only a blank is not skipped: it reaches step() as an empty verb and aborts the
        // run.
        for (const QString &line : steps) {
            step(line.simplified().split(QLatin1Char(' ')));
        }
        return m_log;
    }

private:
    void log(const QString &line) { m_log.append(line); }

    // Script numbers start at 1, so load 2 is m_tokens[1]. A number not handed out yet, or text
    // that is no number (read as 0), makes at() throw instead of picking a wrong token.
    PlaybackTracker::Token token(const QString &load) const {
        return m_tokens.at(static_cast<std::size_t>(load.toInt() - 1));
    }

    // Methods that return bool leave it to the caller to tell the engine. A "cmd" line therefore
    // follows the reports made inside the call: pausing a running file logs "2>1" and then "cmd
    // pause".
    void step(const QStringList &w) {
        const QString &verb = w.at(0);
        if (verb == QLatin1String("load")) {
            m_tokens.push_back(m_tracker.beginLoad());
        } else if (verb == QLatin1String("upcoming")) {
            m_tracker.setUpcoming(w.at(1) == QLatin1String("-") ? MediaPath() : MediaPath(w.at(1)));
        } else if (verb == QLatin1String("adopt")) {
            // The call finishes before its result is logged, so whatever adoption sets off stands
            // before "adopted", as in "size 8|adopted".
            log(m_tracker.adoptQueued(w.at(1)) ? QStringLiteral("adopted")
                                               : QStringLiteral("refused"));
        } else if (verb == QLatin1String("release")) {
            if (m_tracker.releaseUnadopted()) {
                log(QStringLiteral("cmd stop"));
            }
        } else if (verb == QLatin1String("reply")) {
            m_tracker.loadReplied(token(w.at(1)), w.at(2).toLongLong());
        } else if (verb == QLatin1String("loadfail")) {
            m_tracker.loadFailed(token(w.at(1)), w.at(2).toInt());
        } else if (verb == QLatin1String("start")) {
            m_tracker.fileStarted(w.at(1).toLongLong());
        } else if (verb == QLatin1String("restart")) {
            m_tracker.playbackRestarted();
        } else if (verb == QLatin1String("size")) {
            m_tracker.sizeKnown(w.at(1).toLongLong());
        } else if (verb == QLatin1String("end")) {
            const QString &how = w.at(2);
            using R = PlaybackTracker::EndReason;
            if (how == QLatin1String("eof")) {
                m_tracker.fileEnded(w.at(1).toLongLong(), R::Eof, 0);
            } else if (how == QLatin1String("stop")) {
                m_tracker.fileEnded(w.at(1).toLongLong(), R::Stop, 0);
            } else if (how.startsWith(QLatin1String("error:"))) {
                // mid(6) drops the six characters of "error:", so "error:-13" passes -13. The
                // other reasons pass 0.
                m_tracker.fileEnded(w.at(1).toLongLong(), R::Error, how.mid(6).toInt());
            } else {
                m_tracker.fileEnded(w.at(1).toLongLong(), R::Other, 0);
            }
        } else if (verb == QLatin1String("pause")) {
            if (m_tracker.pause()) {
                log(QStringLiteral("cmd pause"));
            }
        } else if (verb == QLatin1String("resume")) {
            if (m_tracker.resume()) {
                log(QStringLiteral("cmd resume"));
            }
        } else if (verb == QLatin1String("stop")) {
            if (m_tracker.stop()) {
                log(QStringLiteral("cmd stop"));
            }
        } else if (verb == QLatin1String("reject")) {
            // Whether the engine is in use has to be asked before rejectFile() changes the
            // tracker's state. It also puts "cmd stop" ahead of the reports: "cmd stop|2>2|2>0"
            // for a file rejected over a running one.
            if (m_tracker.engineInUse()) {
                log(QStringLiteral("cmd stop"));
            }
            m_tracker.rejectFile();
        } else if (verb == QLatin1String("state")) {
            log(QStringLiteral("state=%1 %2")
                    .arg(m_tracker.reportedState())
                    .arg(m_tracker.isActive() ? QStringLiteral("active") : QStringLiteral("idle")));
        } else {
            // A misspelt verb ends the whole run; if it were passed over, a row could succeed
            // without testing its step.
            qFatal("unknown script step %s", qPrintable(verb));
        }
    }

    // The tracker is declared last so that the log and the tokens its callbacks write to are built
    // before it and outlive it.
    QStringList m_log;
    std::vector<PlaybackTracker::Token> m_tokens;
    PlaybackTracker m_tracker;
};

// Entry 7 loaded and reported running, in the order the engine sends it.
const QString kPlaying7 = QStringLiteral("load; reply 1 7; start 7; restart; size 7;");
// The closing '|' lets a row append its own lines directly. A row that expects nothing further has
// to write "size 7|0>2" in full, since join() leaves no separator at the end.
const QString kPlaying7Log = QStringLiteral("size 7|0>2|");

} // namespace

// Qt Test calls reports() once for each row of reports_data(), pairing the two by the "_data"
// suffix; a new event order needs only a new row.
class TestPlaybackTracker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reports_data();
    void reports();
};

void TestPlaybackTracker::reports_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // log lines joined by '|'

    const QString &p = kPlaying7;
    const QString &pl = kPlaying7Log;
    auto row = [](const char *name, const QString &script, const QString &expected) {
        QTest::newRow(name) << script << expected;
    };

    // Start: the report of 2 waits for the display size, whatever the order of reply and events.
    row("start, reply first", p, QStringLiteral("size 7|0>2"));
    // The restart makes the tracker ask for the size, but without an answer 0>2 is held back.
    row("start, no report before the size is known",
        QStringLiteral("load; reply 1 7; start 7; restart"), QStringLiteral("size 7"));
    // Start and restart arrive while load 1 has no entry number yet. They must be remembered until
    // the reply ties load 1 to entry 7, or the start would be lost.
    row("start, events before the reply",
        QStringLiteral("load; start 7; restart; reply 1 7; size 7"), QStringLiteral("size 7|0>2"));
    row("start, later restarts (seeks) change nothing", p + QStringLiteral("restart; restart"),
        QStringLiteral("size 7|0>2"));
    row("start, size of another entry ignored",
        QStringLiteral("load; reply 1 7; start 7; restart; size 6"), QStringLiteral("size 7"));

    // Ends.
    row("natural end", p + QStringLiteral("end 7 eof; state"),
        pl + QStringLiteral("2>0|state=0 idle"));
    // The end comes while 0>2 still waits for the size. It is held too, and both go out at "size
    // 7", so a listener never sees an end without its start.
    row("end while the size is read comes after the 2",
        QStringLiteral("load; reply 1 7; start 7; restart; end 7 eof; size 7"),
        QStringLiteral("size 7|0>2|2>0"));
    row("end and restart before the reply",
        QStringLiteral("load; start 7; restart; end 7 eof; reply 1 7; size 7"),
        QStringLiteral("size 7|0>2|2>0"));
    // No "fail" line here: an error after the file was reported running counts as a plain end,
    // while one before the start gives its code first.
    row("error in mid-play ends it", p + QStringLiteral("end 7 error:-13"),
        pl + QStringLiteral("2>0"));
    row("a second end of the same entry", p + QStringLiteral("end 7 eof; end 7 stop"),
        pl + QStringLiteral("2>0"));

    // Replace: never a 2>0 for the file replaced; the new start is 2>2 (1>2 from paused).
    row("replace running, engine order",
        p + QStringLiteral("load; reply 2 8; end 7 stop; start 8; restart; size 8"),
        pl + QStringLiteral("size 8|2>2"));
    // When entry 7 ends, load 2 has no entry number yet. The end must not be taken for that of the
    // new file, which would give a false 2>0.
    row("replace running, old end before the reply",
        p + QStringLiteral("load; end 7 stop; start 8; restart; reply 2 8; size 8"),
        pl + QStringLiteral("size 8|2>2"));
    row("replace running, old end after the new start",
        p + QStringLiteral("load; reply 2 8; start 8; restart; size 8; end 7 eof"),
        pl + QStringLiteral("size 8|2>2"));
    // playbackRestarted() carries no entry number. The first restart here still belongs to 7, so
    // it must not count as the start of load 2; "size 8" is expected just once, after entry 8 has
    // started.
    row("replace running, old seek restart before the reply",
        p + QStringLiteral("load; restart; reply 2 8; end 7 stop; start 8; restart; size 8"),
        pl + QStringLiteral("size 8|2>2"));
    // The reported state stays 1 while the new file loads, which is why its start reads 1>2.
    row("replace paused",
        p + QStringLiteral("pause; load; reply 2 8; end 7 stop; start 8; restart; size 8"),
        pl + QStringLiteral("2>1|cmd pause|size 8|1>2"));
    row("replace, then the new one ends",
        p + QStringLiteral("load; reply 2 8; end 7 stop; start 8; restart; size 8; end 8 eof"),
        pl + QStringLiteral("size 8|2>2|2>0"));
    row("replaced before it started: no events for it",
        QStringLiteral("load; load; reply 1 7; reply 2 8; start 8; restart; size 8"),
        QStringLiteral("size 8|0>2"));
    // The late reply to load 1 must not make 7 the current entry again. The token tells the two
    // replies apart, whatever order they come in.
    row("replaced before it started, replies crossed",
        QStringLiteral("load; load; reply 2 8; reply 1 7; start 8; restart; size 8"),
        QStringLiteral("size 8|0>2"));
    // The size of 7 arrives after the second load and no longer counts. The single 0>2 belongs to
    // entry 8.
    row("replaced while its size is read",
        QStringLiteral("load; reply 1 7; start 7; restart; load; size 7; reply 2 8; end 7 stop; "
                       "start 8; restart; size 8"),
        QStringLiteral("size 7|size 8|0>2"));

    // Pause and run.
    row("pause and resume", p + QStringLiteral("pause; pause; resume; resume"),
        pl + QStringLiteral("2>1|cmd pause|1>2|cmd resume"));
    row("pause while loading does nothing",
        QStringLiteral("load; reply 1 7; start 7; pause; resume"), QString());
    // The reported state is still 2, but it describes the file being replaced. The pause is turned
    // down, so no "cmd pause" appears and the new start is 2>2, not 1>2.
    row("pause while a replacing file loads does nothing",
        p + QStringLiteral("load; reply 2 8; pause; end 7 stop; start 8; restart; size 8"),
        pl + QStringLiteral("size 8|2>2"));
    row("resume after the end does nothing", p + QStringLiteral("end 7 eof; resume; pause"),
        pl + QStringLiteral("2>0"));
    row("pause at the natural end", p + QStringLiteral("pause; end 7 eof"),
        pl + QStringLiteral("2>1|cmd pause|1>0"));

    // Stop: reported at once; the engine's end of the stopped entry adds nothing.
    row("stop running", p + QStringLiteral("stop; end 7 stop; state"),
        pl + QStringLiteral("2>0|cmd stop|state=0 idle"));
    row("stop racing the natural end", p + QStringLiteral("stop; end 7 eof"),
        pl + QStringLiteral("2>0|cmd stop"));
    row("stop paused", p + QStringLiteral("pause; stop; end 7 stop"),
        pl + QStringLiteral("2>1|cmd pause|1>0|cmd stop"));
    // The state was never reported above 0, so there is no report, yet the engine still has to be
    // told. The restart and size that arrive afterwards must not bring the file back.
    row("stop while loading, never reported running",
        QStringLiteral("load; reply 1 7; start 7; stop; restart; size 7; end 7 stop"),
        QStringLiteral("cmd stop"));
    row("stop before the reply", QStringLiteral("load; stop; reply 1 7; start 7; restart"),
        QStringLiteral("cmd stop"));
    row("stop while the size is read",
        QStringLiteral("load; reply 1 7; start 7; restart; stop; size 7"),
        QStringLiteral("size 7|cmd stop"));
    row("stop with nothing loaded", QStringLiteral("stop; state"), QStringLiteral("state=0 idle"));
    row("stop after the end", p + QStringLiteral("end 7 eof; stop"), pl + QStringLiteral("2>0"));
    // Entry 7 is still the one reported running, so the stop reports 2>0 for it. One command
    // covers both the old file and the loading one.
    row("stop while a replacing file loads ends the one shown",
        p + QStringLiteral("load; reply 2 8; stop; end 7 stop"),
        pl + QStringLiteral("2>0|cmd stop"));
    row("play again after a stop",
        p + QStringLiteral("stop; load; reply 2 8; end 7 stop; start 8; restart; size 8"),
        pl + QStringLiteral("2>0|cmd stop|size 8|0>2"));

    // Files that cannot be played: began and ended, the reason before the reports.
    row("engine error before the start",
        QStringLiteral("load; reply 1 7; start 7; end 7 error:-17; state"),
        QStringLiteral("fail -17|0>2|2>0|state=0 idle"));
    row("engine error before the reply",
        QStringLiteral("load; start 7; end 7 error:-13; reply 1 7"),
        QStringLiteral("fail -13|0>2|2>0"));
    row("engine error replacing a running file",
        p + QStringLiteral("load; reply 2 8; end 7 stop; start 8; end 8 error:-13"),
        pl + QStringLiteral("fail -13|2>2|2>0"));
    // An end that is neither eof, stop nor error, before the file ran, counts as a failure with
    // code 0.
    row("expanded into other entries", QStringLiteral("load; reply 1 7; start 7; end 7 other"),
        QStringLiteral("fail 0|0>2|2>0"));
    row("end of file before it ever ran", QStringLiteral("load; reply 1 7; start 7; end 7 eof"),
        QStringLiteral("0>2|2>0"));
    row("load refused", QStringLiteral("load; loadfail 1 -4; state"),
        QStringLiteral("fail -4|0>2|2>0|state=0 idle"));
    // The refusal carries the token of load 1, which load 2 has replaced, so neither a "fail" line
    // nor a report follows.
    row("refusal of a replaced load ignored",
        QStringLiteral("load; load; loadfail 1 -4; reply 2 8; start 8; restart; size 8"),
        QStringLiteral("size 8|0>2"));
    // Nothing was loaded, so engineInUse() is false and no "cmd stop" precedes the reports.
    row("rejected before the engine", QStringLiteral("reject; state"),
        QStringLiteral("0>2|2>0|state=0 idle"));
    // After the rejection the tracker regards the engine as free: the late end of 7 and the extra
    // stop both log nothing.
    row("rejected replacing a running file", p + QStringLiteral("reject; end 7 stop; stop"),
        pl + QStringLiteral("cmd stop|2>2|2>0"));
    row("rejected replacing a paused file", p + QStringLiteral("pause; reject"),
        pl + QStringLiteral("2>1|cmd pause|cmd stop|1>2|2>0"));
    row("rejected replacing a loading file",
        QStringLiteral("load; reply 1 7; start 7; reject; restart; size 7"),
        QStringLiteral("cmd stop|0>2|2>0"));

    // The next file queued behind the playing one (append 2, entry 8): the engine moves on to it
    // by itself; it counts once the program puts it, with what was seen of it before.
    const QString q = QStringLiteral("clear|queue b|");
    // Entry 8 has already restarted, but its size is asked for only inside the adoption. That
    // keeps 0>2 from going out before the program has put the file.
    row("queued: the engine moves on, then it is put",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; start 8; restart; adopt b; size 8; "
                           "end 8 eof"),
        pl + q + QStringLiteral("2>0|size 8|adopted|0>2|2>0"));
    row("queued: put before the engine starts it",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; adopt b; start 8; restart; size 8"),
        pl + q + QStringLiteral("2>0|adopted|size 8|0>2"));
    // The whole life of entry 8 is over before adoption. It is kept and replayed: adoption asks
    // for the size, and the answer releases 0>2 and 2>0 together.
    row("queued: ended before it is put",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; start 8; restart; end 8 eof; "
                           "adopt b; size 8"),
        pl + q + QStringLiteral("2>0|size 8|adopted|0>2|2>0"));
    // The failure stays silent until the file is put. All three lines then come from within
    // adoptQueued(), hence before "adopted".
    row("queued: fails before it is put",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; start 8; end 8 error:-17; adopt b; "
                           "state"),
        pl + q + QStringLiteral("2>0|fail -17|0>2|2>0|adopted|state=0 idle"));
    row("queued: fails after it is put",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; adopt b; start 8; end 8 error:-17"),
        pl + q + QStringLiteral("2>0|adopted|fail -17|0>2|2>0"));
    row("queued while paused",
        p + QStringLiteral("pause; upcoming b; reply 2 8; end 7 eof; start 8; "
                           "restart; adopt b; size 8"),
        pl + QStringLiteral("2>1|cmd pause|") + q + QStringLiteral("1>0|size 8|adopted|0>2"));
    // Numbers run on across loads and appends: the load is 1, b is 2 and c is 3. An adopted entry
    // can have a successor queued just as a loaded one can.
    row("queued behind an adopted entry",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; start 8; restart; adopt b; size 8; "
                           "upcoming c; reply 3 9; end 8 eof; start 9; adopt c; restart; size 9"),
        pl + q + QStringLiteral("2>0|size 8|adopted|0>2|clear|queue c|2>0|adopted|size 9|0>2"));
    // The hint given during loading is kept and sent right after 0>2. The one given after the end
    // finds nothing playing and is not sent.
    row("queued once it plays: not while loading or after the end",
        QStringLiteral("load; reply 1 7; start 7; upcoming b; restart; size 7; end 7 eof; "
                       "upcoming c"),
        QStringLiteral("size 7|0>2|clear|queue b|2>0"));

    // The hint changes while the file plays.
    row("hint unchanged: nothing sent again", p + QStringLiteral("upcoming b; upcoming b"),
        pl + QStringLiteral("clear|queue b"));
    row("no hint: nothing queued", p + QStringLiteral("upcoming -; state"),
        pl + QStringLiteral("state=2 active"));
    // Clearing can come too late, and the engine starts 8 all the same. With the hint gone, b is
    // refused and the release asks for a stop.
    row("hint withdrawn: the queued entry is taken off and never played",
        p + QStringLiteral("upcoming b; reply 2 8; upcoming -; end 7 eof; start 8; release; "
                           "adopt b"),
        pl + q + QStringLiteral("clear|2>0|cmd stop|refused"));
    // Asking for b is refused without spoiling the adoption of c that follows. Entry 9 restarted
    // earlier, yet "size 9" stands after "refused", since its adoption requests it.
    row("hint changed: the new one is adopted",
        p + QStringLiteral("upcoming b; reply 2 8; upcoming c; reply 3 9; end 7 eof; start 9; "
                           "restart; adopt b; adopt c; size 9"),
        pl + q + QStringLiteral("clear|queue c|2>0|refused|size 9|adopted|0>2"));
    // Neither file can be adopted: b is no longer the hint, and the engine is playing entry 8 and
    // not c's entry 9. The release then asks for the stop.
    row("hint changed too late: the engine went on to the old one",
        p + QStringLiteral("upcoming b; reply 2 8; upcoming c; end 7 eof; start 8; restart; "
                           "reply 3 9; adopt b; adopt c; release"),
        pl + q + QStringLiteral("clear|queue c|2>0|refused|refused|cmd stop"));

    // Not adopted: the engine must not play it.
    row("queued, not put: the engine is stopped once the end is delivered",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; start 8; restart; release; release; "
                           "adopt b; state"),
        pl + q + QStringLiteral("2>0|cmd stop|refused|state=0 idle"));
    // Adoption needs the current file to have ended. Entry 7 still plays, so b is refused and
    // loaded normally as number 3; that load also drops the queued entry, as the last refusal
    // shows.
    row("queued, put while the current one plays: loaded as any other",
        p + QStringLiteral("upcoming b; reply 2 8; adopt b; load; reply 3 9; end 7 stop; "
                           "start 9; restart; size 9; adopt b"),
        pl + q + QStringLiteral("refused|size 9|2>2|refused"));
    // The append had no entry number when 7 ended. The late reply does not make b adoptable, but
    // the engine may now play it, so the release still stops it.
    row("queued, answered after the end: never played",
        p + QStringLiteral("upcoming b; end 7 eof; reply 2 8; adopt b; release"),
        pl + q + QStringLiteral("2>0|refused|cmd stop"));
    // A refused append gives no "fail" line, as the program has not put that file yet.
    row("queued, refused by the engine",
        p + QStringLiteral("upcoming b; loadfail 2 -4; end 7 eof; adopt b; release"),
        pl + q + QStringLiteral("2>0|refused|cmd stop"));
    row("queued, stopped",
        p + QStringLiteral("upcoming b; reply 2 8; stop; end 7 stop; adopt b; release; state"),
        pl + q + QStringLiteral("2>0|cmd stop|refused|state=0 idle"));
    // The state is already 0, so the stop makes no report, but the engine has moved on to 8 and
    // must be told. The second stop finds nothing left to do.
    row("queued, stopped between the end and the put",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; start 8; stop; restart; adopt b; "
                           "stop"),
        pl + q + QStringLiteral("2>0|cmd stop|refused"));
    // The new load forgets the queued entry, so once 9 has ended the release has nothing to stop.
    row("queued, replaced by a load",
        p + QStringLiteral("upcoming b; reply 2 8; load; reply 3 9; end 7 stop; start 9; "
                           "restart; size 9; end 9 eof; adopt b; release"),
        pl + q + QStringLiteral("size 9|2>2|2>0|refused"));
    // The engine is in use by entry 8 although the reported state is 0, hence "cmd stop". The 0>2
    // and 2>0 belong to the rejected file, not to b.
    row("queued, a file rejected between the end and the put",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; start 8; reject; restart; adopt b"),
        pl + q + QStringLiteral("2>0|cmd stop|0>2|2>0|refused"));
    // Once adopted, the entry is the current file, and a release arriving afterwards must leave it
    // playing.
    row("queued, released after the put: nothing stopped",
        p + QStringLiteral("upcoming b; reply 2 8; end 7 eof; adopt b; release; start 8; "
                           "restart; size 8"),
        pl + q + QStringLiteral("2>0|adopted|size 8|0>2"));
}

void TestPlaybackTracker::reports() {
    QFETCH(QString, script);
    QFETCH(QString, expected);
    Script runner;
    // The whole log is compared as one string, so a missing line, an extra one or two swapped ones
    // all fail the row.
    QCOMPARE(runner.run(script).join(QLatin1Char('|')), expected);
}

// The tracker is driven without windows or an engine, so a core application is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestPlaybackTracker)
#include "tst_playbacktracker.moc"
