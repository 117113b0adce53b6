// Which engine events belong to the picture played hidden ahead of the first file: none of them
// may reach the playback bookkeeping or the media state, and nothing else may be kept from it.

#include "engine/PictureRehearsal.h"

#include <QStringList>
#include <QTest>

#include <mpv/client.h>

namespace {

// Feeds one event, written as a step, and tells whether the rehearsal claimed it:
//   reply E | refused     the reply to the rehearsal's load: entry E, or an error
//   load E                the reply to one of the component's own loads (id 1): entry E
//   start E / end E       the engine starts or ends entry E
//   restart / property    a playback restart, a property change (neither names an entry)
bool feed(PictureRehearsal &rehearsal, const QString &step) {
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const std::int64_t entry = step.section(QLatin1Char(' '), 1).toLongLong();

    mpv_node_list fields{};
    char key[] = "playlist_entry_id";
    char *keys[] = {key};
    mpv_node value{};
    value.format = MPV_FORMAT_INT64;
    value.u.int64 = entry;
    fields.num = 1;
    fields.keys = keys;
    fields.values = &value;
    mpv_event_command reply{};
    reply.result.format = MPV_FORMAT_NODE_MAP;
    reply.result.u.list = &fields;
    mpv_event_start_file start{entry};
    mpv_event_end_file end{};
    end.reason = MPV_END_FILE_REASON_EOF;
    end.playlist_entry_id = entry;

    mpv_event event{};
    if (verb == QLatin1String("reply") || verb == QLatin1String("load")) {
        event.event_id = MPV_EVENT_COMMAND_REPLY;
        event.reply_userdata = verb == QLatin1String("reply") ? PictureRehearsal::ReplyId : 1;
        event.data = &reply;
    } else if (verb == QLatin1String("refused")) {
        event.event_id = MPV_EVENT_COMMAND_REPLY;
        event.reply_userdata = PictureRehearsal::ReplyId;
        event.error = MPV_ERROR_LOADING_FAILED;
    } else if (verb == QLatin1String("start")) {
        event.event_id = MPV_EVENT_START_FILE;
        event.data = &start;
    } else if (verb == QLatin1String("end")) {
        event.event_id = MPV_EVENT_END_FILE;
        event.data = &end;
    } else if (verb == QLatin1String("restart")) {
        event.event_id = MPV_EVENT_PLAYBACK_RESTART;
    } else {
        event.event_id = MPV_EVENT_PROPERTY_CHANGE;
    }
    return rehearsal.claim(event);
}

} // namespace

class TestPictureRehearsal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void claims_data();
    void claims();
    void beginsOnce();
};

void TestPictureRehearsal::claims_data() {
    QTest::addColumn<bool>("begun");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("claimed"); // y or n for each event

    QTest::newRow("played through")
        << true << "reply 5; start 5; property; restart; property; end 5; property; start 6"
        << "y y y y y y n n";
    // A file put meanwhile: the picture's entry ends, the file's own events are the file's.
    QTest::newRow("replaced while playing")
        << true << "reply 5; start 5; property; load 6; end 5; start 6; restart; property; end 6"
        << "y y y n y n n n n";
    // Replaced before the engine started it: it never starts, and claims nothing more.
    QTest::newRow("replaced before its start")
        << true << "reply 5; load 6; start 6; restart; property; end 6"
        << "y n n n n n";
    QTest::newRow("refused") << true << "refused; start 5; restart; property; end 5"
                             << "y n n n n";
    QTest::newRow("never begun") << false << "reply 5; start 5; restart; property; end 5"
                                 << "n n n n n";
}

void TestPictureRehearsal::claims() {
    QFETCH(bool, begun);
    QFETCH(QString, events);
    QFETCH(QString, claimed);

    PictureRehearsal rehearsal;
    if (begun) {
        QVERIFY(rehearsal.begin());
    }
    QStringList got;
    for (const QString &step : events.split(QLatin1Char(';'))) {
        got.append(feed(rehearsal, step.trimmed()) ? QStringLiteral("y") : QStringLiteral("n"));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), claimed);
}

void TestPictureRehearsal::beginsOnce() {
    PictureRehearsal rehearsal;
    QVERIFY(rehearsal.begin());
    QVERIFY(!rehearsal.begin());
    QVERIFY(feed(rehearsal, QStringLiteral("refused")));
    QVERIFY(!rehearsal.begin()); // not again after a refusal: it would only be refused again
}

QTEST_GUILESS_MAIN(TestPictureRehearsal)
#include "tst_picturerehearsal.moc"
