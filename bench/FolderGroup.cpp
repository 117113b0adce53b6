// A big tree dropped on the list by mistake: 30,000 files in 3,000 folders, a third of them not
// media. The program lists its media while the interface keeps answering; mpv loads the same
// folder (it takes every file, the others included).
#include "Groups.h"

#include "Session.h"
#include "Stats.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {
namespace {

constexpr int kArtists = 30;
constexpr int kAlbums = 100; // each artist's: 3,000 album folders
constexpr int kSongs = 7;    // media in each album, beside three files that are not
constexpr int kMedia = kArtists * kAlbums * kSongs;
constexpr long kSettleMicroseconds = 1'500'000;
constexpr Ns kCountSettled = kSecond; // mpv's count unchanged this long: its expansion is done

// The tree, made once; every song a hard link to one real sound file, so that mpv opens and
// plays the first one like any song, and the tree costs no room.
std::optional<std::string> makeTree(const MediaSet &media) {
    const std::string root = media.folder() + "/tree";
    if (::access(root.c_str(), F_OK) == 0) {
        return root;
    }
    const std::string song = media.tones().front();
    if (::mkdir(root.c_str(), 0700) != 0) {
        return std::nullopt;
    }
    static const char *const kSongNames[] = {"%02d track.mp3", "%02d track.flac", "%02d clip.mkv"};
    static const char *const kOthers[] = {"cover.jpg", "notes.txt", "list.m3u"};
    char name[64];
    for (int artist = 0; artist < kArtists; ++artist) {
        std::snprintf(name, sizeof name, "/artist %d", artist + 1);
        const std::string artistDir = root + name;
        if (::mkdir(artistDir.c_str(), 0700) != 0) {
            return std::nullopt;
        }
        for (int album = 0; album < kAlbums; ++album) {
            std::snprintf(name, sizeof name, "/album %d", album + 1);
            const std::string albumDir = artistDir + name;
            if (::mkdir(albumDir.c_str(), 0700) != 0) {
                return std::nullopt;
            }
            for (int track = 0; track < kSongs; ++track) {
                std::snprintf(name, sizeof name, kSongNames[track % 3], track + 1);
                if (::link(song.c_str(), (albumDir + "/" + name).c_str()) != 0) {
                    return std::nullopt;
                }
            }
            for (const char *other : kOthers) {
                const int fd = ::open((albumDir + "/" + other).c_str(), O_WRONLY | O_CREAT, 0600);
                if (fd < 0 || ::close(fd) != 0) {
                    return std::nullopt;
                }
            }
        }
    }
    return root;
}

void programSide(Session &session, const std::string &tree) {
    Results &results = session.results;
    Process child;
    if (!session.startScenario(child, {"folder", tree, std::to_string(kMedia)})) {
        results.failed("folder scenario");
        return;
    }
    bool done = false;
    Turn turn;
    turn.child = &child;
    turn.onReport = [&](const Message &report) {
        if (report.what != Report::Folder) {
            return;
        }
        done = true;
        const auto &v = report.values;
        if (v[1] != kMedia || v[0] == 0) {
            results.failed("folder listed " + std::to_string(v[1]) + " entries");
            return;
        }
        results.add("folder", true, toMs(v[0]));
        results.add("folder-stall", true, toMs(v[2]));
    };
    if (!session.sampler.sample(
            turn, [&] { return done; }, 150 * kSecond)) {
        results.failed("folder scenario");
    }
    child.waitForExit(20 * kSecond);
}

void mpvSide(Session &session, const std::string &tree) {
    Results &results = session.results;
    const std::unique_ptr<MpvPlayer> player = session.startMpv();
    if (!player) {
        results.failed("mpv start");
        return;
    }
    napMicroseconds(kSettleMicroseconds);
    // Paused: the first song found is opened and held, as the program's list holds its entries.
    player->ipc.send({QStringLiteral("set_property"), QStringLiteral("pause"), true});
    const Ns start = now();
    player->ipc.send({QStringLiteral("loadfile"), QString::fromStdString(tree)});
    int count = -1;
    Ns changed = start;
    Ns asked = 0;
    bool waiting = false;
    Turn turn = player->turn();
    turn.onMessage = [&](const MpvIpc::Message &message) {
        if (message.json.value(QStringLiteral("request_id")).toInt() != 11) {
            return;
        }
        waiting = false;
        const int now = message.json.value(QStringLiteral("data")).toInt();
        if (now != count) {
            count = now;
            changed = message.at;
        }
    };
    const auto settled = [&] {
        const Ns at = now();
        if (!waiting && at - asked > kSecond / 50) {
            asked = at;
            waiting = true;
            player->ipc.send({QStringLiteral("get_property"), QStringLiteral("playlist-count")},
                             11);
        }
        return count > 1 && at - changed > kCountSettled;
    };
    if (session.sampler.sample(turn, settled, 120 * kSecond)) {
        results.add("folder", false, toMs(changed - start));
    } else {
        results.failed("mpv loadfile of a folder");
    }
    player->quit();
}

} // namespace

void measureFolder(Session &session) {
    const std::optional<std::string> tree = makeTree(session.media);
    if (!tree) {
        session.results.failed("making the folder tree");
        return;
    }
    programSide(session, *tree);
    mpvSide(session, *tree);
}

} // namespace bench
