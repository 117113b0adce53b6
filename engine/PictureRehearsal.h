#pragma once

#include "engine/MpvReplyId.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

struct mpv_event;

// The engine plays one small picture, hidden, before the first file is put. The engine's first
// picture sets up its video chain (the decoder's output, the converter to the screen's pixels)
// and runs their code for the first time; drawn hidden ahead, that is done before the user's
// first file: some 10 ms off its first frame on this kind of machine. The picture is shaped
// like the usual video (8-bit 4:2:0, sides that are not powers of two), so the same paths run.
//
// This class keeps what the engine says about that picture away from the rest of the component:
// its entry is named by the reply to its load, and that entry's start and end, and the restart
// and property changes while it plays, are its own. It knows nothing of the engine itself.
class PictureRehearsal {
public:
    // The reply id of the rehearsal's load; the component's own loads count up from 1.
    static constexpr std::uint64_t ReplyId = replyNumber(MpvReplyId::Rehearsal);
    // What the engine loads: one black frame, handed over inline, so nothing is read.
    static QByteArray url();

    // True the first time only: the owner then sends the load with ReplyId.
    bool begin();
    // True when the event is the rehearsal's, to be ignored by everything else.
    bool claim(const mpv_event &event);

private:
    // Its load has been sent and it has not ended (it may never have started).
    bool isGoing() const { return m_begun && !m_ended; }

    bool m_begun = false;
    bool m_ended = false;
    bool m_playing = false;
    std::optional<std::int64_t> m_entry; // from the reply
};
