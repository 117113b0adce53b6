#pragma once

#include "Measure.h"

#include <QJsonArray>
#include <QJsonObject>

#include <string>
#include <vector>

namespace bench {

// The mpv player's JSON IPC over its Unix socket: commands out, replies and events in, each
// stamped with the time it was read. Reading never blocks.
class MpvIpc {
public:
    struct Message {
        Ns at;
        QJsonObject json;
    };

    MpvIpc() = default;
    ~MpvIpc();
    MpvIpc(const MpvIpc &) = delete;
    MpvIpc &operator=(const MpvIpc &) = delete;

    // Retries until the player has opened its socket.
    bool connect(const std::string &path, Ns timeout);
    void send(const QJsonArray &command, int requestId = 0);
    std::vector<Message> read();

private:
    int m_socket = -1;
    std::string m_pending;
};

// Returns the event's name, or an empty string for a reply.
QString eventName(const QJsonObject &message);

} // namespace bench
