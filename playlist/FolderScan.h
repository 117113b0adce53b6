#pragma once

#include "base/MediaPath.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

// What a drop stands for, in the drop's order: a dropped file is itself, whatever its type; a
// dropped folder is the audio and video files in it and in all its subfolders (a folder's own
// files by name, numbers compared as numbers, then its subfolders the same way; hidden ones
// skipped; symbolic links followed, a folder reached twice read once, so a link back up never
// loops); a name whose bytes the source turned into replacement marks is the file it stands for
// (LossyNameMatch). Folders are read on a thread of the scan's own, so that a huge tree never holds
// the windows up: the files arrive in batches, drops in turn in the order they were given.
class FolderScan : public QObject {
    Q_OBJECT
public:
    explicit FolderScan(QObject *parent = nullptr);
    // Ends the scan under way and waits for its thread.
    ~FolderScan() override;

    // Whether a drop must wait for the scan: it holds a folder or a name with replacement marks,
    // or drops before it are still being read. Otherwise its files may be taken as they are, at
    // once.
    bool needsScan(const QList<MediaPath> &drop) const;
    void add(const QList<MediaPath> &drop);
    // Ends every drop under way or waiting: nothing more of them arrives.
    void cancel();
    bool isBusy() const { return m_pending > 0; }

Q_SIGNALS:
    void found(const QList<MediaPath> &paths);
    // A drop is done; `foldersGaveNothing`: it held folders and none of them had anything to
    // play.
    void dropEnded(bool foldersGaveNothing);

private:
    struct Job {
        QList<MediaPath> paths;
        std::uint64_t generation = 0;
    };
    class Reader;

    void run(const std::stop_token &stop);
    void post(std::uint64_t generation, QList<MediaPath> paths);
    void postEnd(std::uint64_t generation, bool foldersGaveNothing);
    bool isCurrent(std::uint64_t generation) const { return m_generation == generation; }

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Job> m_jobs;                     // under m_mutex
    std::atomic<std::uint64_t> m_generation{0}; // a cancel moves it on
    int m_pending = 0;                          // drops given and not ended (GUI thread only)
    std::jthread m_thread;                      // last: started once the rest is made
};
