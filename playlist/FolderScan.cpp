#include "playlist/FolderScan.h"

#include "base/DirectoryListing.h"
#include "playlist/LossyNameMatch.h"
#include "playlist/MediaTypeCheck.h"
#include "playlist/PlaylistFileReader.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Files handed over at once: large enough that a tree of thousands is not a flood of calls,
// small and frequent enough that the list visibly fills.
constexpr qsizetype kBatchSize = 256;
constexpr qint64 kBatchMilliseconds = 40;
// Drops up to this size are checked for folders name by name.
constexpr qsizetype kAskedOneByOne = 16;

} // namespace

// One drop's folders, read on the scan's thread.
class FolderScan::Reader {
public:
    Reader(FolderScan &scan, std::uint64_t generation)
        : m_scan(scan)
        , m_generation(generation) {
        // The C locale's collation compares code points only, numbers included.
        if (QLocale::system().language() == QLocale::C) {
            m_collator.setLocale(QLocale(QLocale::English));
        }
        m_collator.setNumericMode(true);
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        m_sinceFlush.start();
    }

    bool cancelled() const { return !m_scan.isCurrent(m_generation); }
    const PlaylistTally &playlists() const { return m_playlists; }

    void take(const MediaPath &path) {
        m_batch.append(path);
        if (m_batch.size() >= kBatchSize || m_sinceFlush.elapsed() >= kBatchMilliseconds) {
            flush();
        }
    }

    void flush() {
        if (!m_batch.isEmpty()) {
            m_scan.post(m_generation, std::exchange(m_batch, {}));
        }
        m_sinceFlush.restart();
    }

    // The media files below `folder`; how many were found.
    qsizetype expand(const QByteArray &folder) {
        const auto identity = DirectoryListing::identity(folder);
        if (!identity || m_seen.contains(*identity) || cancelled()) {
            return 0;
        }
        m_seen.insert(*identity);
        struct Named {
            QString key; // for sorting only: the bytes stay in `name`
            QByteArray name;
        };
        QList<Named> files;
        QList<Named> folders;
        const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
        for (DirectoryListing::Entry &entry : DirectoryListing::entries(folder)) {
            if (cancelled()) {
                return 0; // a huge folder is left at once, not judged to its end
            }
            if (entry.name.startsWith('.')) {
                continue; // hidden
            }
            if (entry.kind == DirectoryListing::Kind::Folder) {
                folders.append({QString::fromUtf8(entry.name), std::move(entry.name)});
            } else if (entry.kind == DirectoryListing::Kind::File &&
                       m_types.isMedia(prefix + entry.name, entry.name)) {
                files.append({QString::fromUtf8(entry.name), std::move(entry.name)});
            }
        }
        const auto byName = [this](const Named &a, const Named &b) {
            const int order = m_collator.compare(a.key, b.key);
            return order != 0 ? order < 0 : a.name < b.name; // names equal but for case
        };
        std::sort(files.begin(), files.end(), byName);
        std::sort(folders.begin(), folders.end(), byName);
        for (const Named &file : files) {
            take(MediaPath::fromNative(prefix + file.name));
        }
        // Files found before a long stretch of folders without any are not held back.
        if (m_sinceFlush.elapsed() >= kBatchMilliseconds) {
            flush();
        }
        qsizetype count = files.size();
        for (const Named &sub : folders) {
            count += expand(prefix + sub.name);
        }
        return count;
    }

    // The files a playlist names; how many were found.
    qsizetype readPlaylist(const MediaPath &path) {
        PlaylistFileReader playlist({[this] { return cancelled(); },
                                     [this] { return m_scan.roomLeft() > m_batch.size(); },
                                     [this](const MediaPath &file) { take(file); }});
        const qsizetype count = playlist.read(path);
        m_playlists.add(playlist.tally());
        return count;
    }

private:
    FolderScan &m_scan;
    const std::uint64_t m_generation;
    QCollator m_collator;
    MediaTypeCheck m_types;
    QSet<DirectoryListing::Identity> m_seen;
    QList<MediaPath> m_batch;
    QElapsedTimer m_sinceFlush;
    PlaylistTally m_playlists;
};

FolderScan::FolderScan(std::function<qsizetype()> roomOnList, QObject *parent)
    : QObject(parent)
    , m_roomOnList(std::move(roomOnList))
    , m_room(std::numeric_limits<qsizetype>::max())
    , m_thread([this](const std::stop_token &stop) { run(stop); }) {}

FolderScan::~FolderScan() {
    cancel();
    m_thread.request_stop();
    m_thread.join();
}

bool FolderScan::needsScan(const QList<MediaPath> &drop) const {
    // A name that lost its bytes in the source is looked for in its folder, read off this
    // thread too.
    if (isBusy() || std::any_of(drop.begin(), drop.end(), &LossyNameMatch::mayHaveLostBytes)) {
        return true;
    }
    if (std::any_of(drop.begin(), drop.end(), [](const MediaPath &path) {
            return PlaylistFileReader::isPlaylistName(path.native());
        })) {
        return true; // read off this thread, as a folder is
    }
    // A few names are asked about one by one. Many (a drop of thousands of files) mostly share
    // a folder: each folder is read once, where a lookup of each path would hold the windows
    // for a tenth of a second.
    if (drop.size() <= kAskedOneByOne) {
        return std::any_of(drop.begin(), drop.end(), [](const MediaPath &path) {
            return DirectoryListing::kindOf(path.native()) == DirectoryListing::Kind::Folder;
        });
    }
    QHash<QByteArray, QSet<QByteArray>> foldersIn;
    for (const MediaPath &path : drop) {
        const QByteArray &bytes = path.native();
        if (bytes.size() > 1 && bytes.endsWith('/')) {
            return true; // named as a folder: the scan tells what it is
        }
        const qsizetype slash = bytes.lastIndexOf('/');
        const QByteArray parent = bytes.left(std::max<qsizetype>(slash, 1));
        auto known = foldersIn.find(parent);
        if (known == foldersIn.end()) {
            known = foldersIn.insert(parent, DirectoryListing::folderNames(parent));
        }
        if (known->contains(bytes.mid(slash + 1))) {
            return true;
        }
    }
    return false;
}

void FolderScan::add(const QList<MediaPath> &drop, Missing missing) {
    ++m_pending;
    {
        const std::scoped_lock lock(m_mutex);
        if (m_roomOnList) {
            m_room = m_roomOnList();
        }
        m_jobs.push_back({drop, m_generation, missing});
    }
    m_wake.notify_one();
}

void FolderScan::cancel() {
    {
        const std::scoped_lock lock(m_mutex);
        m_jobs.clear();
        ++m_generation; // a drop being read stops at its next entry
        m_inFlight = 0;
    }
    m_pending = 0;
}

void FolderScan::roomGrew() {
    if (m_roomOnList) {
        const std::scoped_lock lock(m_mutex);
        m_room = m_roomOnList();
    }
}

void FolderScan::run(const std::stop_token &stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [this] { return !m_jobs.empty(); })) {
                return; // asked to stop
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Reader reader(*this, job.generation);
        LossyNameMatch lossyNames;
        bool anyFolder = false; // or playlist
        qsizetype fromFolders = 0;
        qsizetype leftOut = 0;
        for (const MediaPath &dropped : std::as_const(job.paths)) {
            if (reader.cancelled()) {
                break;
            }
            const MediaPath path = lossyNames.resolve(dropped);
            const DirectoryListing::Kind kind = DirectoryListing::kindOf(path.native());
            if (kind == DirectoryListing::Kind::Folder) {
                anyFolder = true;
                fromFolders += reader.expand(path.native());
            } else if (PlaylistFileReader::isPlaylistName(path.native())) {
                anyFolder = true;
                fromFolders += reader.readPlaylist(path);
            } else if (kind == DirectoryListing::Kind::Other && job.missing == Missing::LeftOut) {
                ++leftOut;
            } else {
                reader.take(path); // a file dropped on its own is taken whatever it is
            }
        }
        reader.flush();
        postEnd(job.generation, anyFolder && fromFolders == 0, reader.playlists(), leftOut);
    }
}

qsizetype FolderScan::roomLeft() {
    const std::scoped_lock lock(m_mutex);
    return m_room - m_inFlight;
}

void FolderScan::post(std::uint64_t generation, QList<MediaPath> paths) {
    {
        const std::scoped_lock lock(m_mutex);
        if (isCurrent(generation)) {
            m_inFlight += paths.size();
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, paths = std::move(paths)] {
            if (!isCurrent(generation)) {
                return;
            }
            Q_EMIT found(paths);
            // Taken or left out by now: the list's room as it stands counts them.
            const std::scoped_lock lock(m_mutex);
            if (isCurrent(generation)) {
                m_inFlight -= paths.size();
                if (m_roomOnList) {
                    m_room = m_roomOnList();
                }
            }
        },
        Qt::QueuedConnection);
}

void FolderScan::postEnd(std::uint64_t generation, bool gaveNothing, const PlaylistTally &playlists,
                         qsizetype leftOut) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, gaveNothing, playlists, leftOut] {
            if (isCurrent(generation)) {
                --m_pending;
                Q_EMIT dropEnded(gaveNothing, playlists, leftOut);
            }
        },
        Qt::QueuedConnection);
}
