#pragma once

#include "base/MediaPath.h"
#include "playlist/PlaylistTally.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// What a drop stands for, in the drop's order: a dropped file is itself, whatever its type; a
// dropped folder is the audio and video files in it and in all its subfolders (a folder's own
// files by name, numbers compared as numbers, then its subfolders the same way; hidden ones
// skipped; symbolic links followed, a folder reached twice read once, so a link back up never
// loops); a dropped playlist is the local files it names (PlaylistFileReader); a name whose bytes
// the source turned into replacement marks is the file it stands for (LossyNameMatch). Folders
// and playlists are read on a thread of the scan's own, so that a huge tree or list never holds
// the windows up: the files arrive in batches, drops in turn in the order they were given.
class FolderScan : public QObject {
    Q_OBJECT
public:
    // `roomOnList`, asked on the GUI thread: how many more entries the list takes. A playlist is
    // read no further than that; none: no limit.
    explicit FolderScan(std::function<qsizetype()> roomOnList = {}, QObject *parent = nullptr);
    // Ends the scan under way and waits for its thread.
    ~FolderScan() override;

    // Whether a drop must wait for the scan: it holds a folder, a playlist or a name with
    // replacement marks, or drops before it are still being read. Otherwise its files may be
    // taken as they are, at once.
    bool needsScan(const QList<MediaPath> &drop) const;
    // What becomes of a name that is neither a file nor a folder.
    enum class Missing { Taken, LeftOut };
    void add(const QList<MediaPath> &drop, Missing missing = Missing::Taken);
    // Ends every drop under way or waiting: nothing more of them arrives.
    void cancel();
    bool isBusy() const { return m_pending > 0; }
    // The list lost entries other than by taking what the scan found: its room is asked again.
    void roomGrew();

Q_SIGNALS:
    void found(const QList<MediaPath> &paths);
    // A drop is done; `gaveNothing`: it held folders or playlists and none of them had anything
    // to play. `playlists`: what its playlists named that the list did not get; `leftOut`: the
    // names left out as naming nothing (Missing::LeftOut).
    void dropEnded(bool gaveNothing, const PlaylistTally &playlists, qsizetype leftOut);

private:
    struct Job {
        QList<MediaPath> paths;
        std::uint64_t generation = 0;
        Missing missing = Missing::Taken;
    };
    class Reader;

    void run(const std::stop_token &stop);
    void post(std::uint64_t generation, QList<MediaPath> paths);
    void postEnd(std::uint64_t generation, bool gaveNothing, const PlaylistTally &playlists,
                 qsizetype leftOut);
    bool isCurrent(std::uint64_t generation) const { return m_generation == generation; }
    // The list's room less what was found and not yet taken (scan thread).
    qsizetype roomLeft();

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Job> m_jobs;                     // under m_mutex
    std::function<qsizetype()> m_roomOnList;    // GUI thread only
    qsizetype m_room;                           // under m_mutex: as the list last told it
    qsizetype m_inFlight = 0;                   // under m_mutex: posted since, not yet taken
    std::atomic<std::uint64_t> m_generation{0}; // a cancel moves it on
    int m_pending = 0;                          // drops given and not ended (GUI thread only)
    std::jthread m_thread;                      // last: started once the rest is made
};
