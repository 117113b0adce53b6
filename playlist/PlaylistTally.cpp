/*
 * Sums the counts of several playlists and words the total as one status message. A list that was
 * only cut short makes isEmpty false, yet message still returns an empty string.
 */
#include "playlist/PlaylistTally.h"

#include <QStringList>

void PlaylistTally::add(const PlaylistTally &other) {
    remote += other.remote;
    missing += other.missing;
    notFiles += other.notFiles;
    nested += other.nested;
    // Must come before unreadable is added up below: once the count here is above zero, the name
    // already held is the first and stays.
    if (unreadable == 0) {
        firstUnreadable = other.firstUnreadable;
    }
    unreadable += other.unreadable;
    cutShort = cutShort || other.cutShort;
}

bool PlaylistTally::isEmpty() const {
    return remote == 0 && missing == 0 && notFiles == 0 && nested == 0 && unreadable == 0 &&
           !cutShort;
}

QString PlaylistTally::message() const {
    QStringList sentences;
    if (unreadable > 0) {
        sentences.append(QStringLiteral("%1 はプレイリストとして読めません").arg(firstUnreadable));
    }
    QStringList parts;
    const auto count = [&parts](qsizetype n, const QString &what) {
        if (n > 0) {
            parts.append(QStringLiteral("%1 %2 件").arg(what).arg(n));
        }
    };
    count(remote, QStringLiteral("リモートのアドレス"));
    count(missing, QStringLiteral("見つからないファイル"));
    count(notFiles, QStringLiteral("フォルダなど"));
    count(nested, QStringLiteral("入れ子のプレイリスト"));
    if (!parts.isEmpty()) {
        // With remote 2 and missing 1 this gives リモートのアドレス 2 件、見つからないファイル 1 件を追加できませんでした.
        sentences.append(parts.join(QStringLiteral("、")) +
                         QStringLiteral("を追加できませんでした"));
    }
    return sentences.join(QStringLiteral("。"));
}
