#include "playlist/LossyNameMatch.h"

#include "base/DirectoryListing.h"

namespace {

constexpr QByteArrayView kReplacementMark("\xEF\xBF\xBD");

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `bytes`, 0 for none: no overlong
// form, no surrogate, nothing past U+10FFFF.
qsizetype sequenceLength(QByteArrayView bytes) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    if (lead < 0x80) {
        return 1;
    }
    struct Form {
        unsigned char firstLead, lastLead, leadBits;
        qsizetype length;
        char32_t least;
    };
    static constexpr Form kForms[] = {
        {0xC2, 0xDF, 0x1F, 2, 0x80}, {0xE0, 0xEF, 0x0F, 3, 0x800}, {0xF0, 0xF4, 0x07, 4, 0x10000}};
    for (const Form &form : kForms) {
        if (lead < form.firstLead || lead > form.lastLead) {
            continue;
        }
        if (bytes.size() < form.length) {
            return 0;
        }
        char32_t code = lead & form.leadBits;
        for (qsizetype i = 1; i < form.length; ++i) {
            if (!isContinuation(bytes[i])) {
                return 0;
            }
            code = (code << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
        }
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        return code < form.least || surrogate || code > 0x10FFFF ? 0 : form.length;
    }
    return 0; // a continuation byte, or a lead byte no well-formed sequence has
}

} // namespace

bool LossyNameMatch::mayHaveLostBytes(const MediaPath &path) {
    return path.native().contains(kReplacementMark);
}

QByteArray LossyNameMatch::asDecodedText(QByteArrayView name) {
    QByteArray text;
    text.reserve(name.size());
    while (!name.isEmpty()) {
        if (const qsizetype length = sequenceLength(name); length > 0) {
            text.append(name.first(length));
            name = name.sliced(length);
        } else {
            // One mark for the byte alone: the next one may start a sequence of its own.
            text.append(kReplacementMark);
            name = name.sliced(1);
        }
    }
    return text;
}

MediaPath LossyNameMatch::resolve(const MediaPath &dropped) {
    const QByteArray &path = dropped.native();
    if (!mayHaveLostBytes(dropped) || !path.startsWith('/') || DirectoryListing::exists(path)) {
        return dropped;
    }
    // Part by part from the root: a folder's name may have lost its bytes as well.
    QByteArray found;
    for (const QByteArray &part : path.sliced(1).split('/')) {
        if (!part.contains(kReplacementMark)) {
            found += '/' + part;
            continue;
        }
        const Folder &names = folder(found.isEmpty() ? QByteArray("/") : found);
        if (names.literal.contains(part)) {
            found += '/' + part; // a real name with a mark of its own
        } else if (const auto real = names.realByText.constFind(part);
                   real != names.realByText.cend() && !names.ambiguous.contains(part)) {
            found += '/' + *real;
        } else {
            return dropped;
        }
    }
    return MediaPath::fromNative(found);
}

const LossyNameMatch::Folder &LossyNameMatch::folder(const QByteArray &path) {
    if (const auto known = m_folders.constFind(path); known != m_folders.cend()) {
        return *known;
    }
    Folder read;
    for (QByteArray &name : DirectoryListing::names(path)) {
        QByteArray text = asDecodedText(name);
        if (!text.contains(kReplacementMark)) {
            continue; // a name that reads as itself: a drop names it as it is
        }
        if (text == name) {
            read.literal.insert(std::move(name));
        } else if (read.realByText.contains(text)) {
            read.ambiguous.insert(std::move(text));
        } else {
            read.realByText.insert(std::move(text), std::move(name));
        }
    }
    return *m_folders.insert(path, std::move(read));
}
