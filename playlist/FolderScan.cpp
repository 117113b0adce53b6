#include "playlist/FolderScan.h"

#include "base/DirectoryListing.h"
#include "playlist/LossyNameMatch.h"
#include "playlist/MediaTypeCheck.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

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

private:
    FolderScan &m_scan;
    const std::uint64_t m_generation;
    QCollator m_collator;
    MediaTypeCheck m_types;
    QSet<DirectoryListing::Identity> m_seen;
    QList<MediaPath> m_batch;
    QElapsedTimer m_sinceFlush;
};

FolderScan::FolderScan(QObject *parent)
    : QObject(parent)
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

void FolderScan::add(const QList<MediaPath> &drop) {
    ++m_pending;
    {
        const std::scoped_lock lock(m_mutex);
        m_jobs.push_back({drop, m_generation});
    }
    m_wake.notify_one();
}

void FolderScan::cancel() {
    {
        const std::scoped_lock lock(m_mutex);
        m_jobs.clear();
        ++m_generation; // a drop being read stops at its next entry
    }
    m_pending = 0;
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
        bool anyFolder = false;
        qsizetype fromFolders = 0;
        for (const MediaPath &dropped : std::as_const(job.paths)) {
            if (reader.cancelled()) {
                break;
            }
            const MediaPath path = lossyNames.resolve(dropped);
            if (DirectoryListing::kindOf(path.native()) == DirectoryListing::Kind::Folder) {
                anyFolder = true;
                fromFolders += reader.expand(path.native());
            } else {
                reader.take(path); // a file dropped on its own is taken whatever it is
            }
        }
        reader.flush();
        postEnd(job.generation, anyFolder && fromFolders == 0);
    }
}

void FolderScan::post(std::uint64_t generation, QList<MediaPath> paths) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, paths = std::move(paths)] {
            if (isCurrent(generation)) {
                Q_EMIT found(paths);
            }
        },
        Qt::QueuedConnection);
}

void FolderScan::postEnd(std::uint64_t generation, bool foldersGaveNothing) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, foldersGaveNothing] {
            if (isCurrent(generation)) {
                --m_pending;
                Q_EMIT dropEnded(foldersGaveNothing);
            }
        },
        Qt::QueuedConnection);
}
