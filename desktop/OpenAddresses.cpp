#include "desktop/OpenAddresses.h"

#include "base/MediaPath.h"
#include "playlist/Form1.h"

void openAddresses(Form1 &form1, const QStringList &addresses) {
    QList<MediaPath> names;
    names.reserve(addresses.size());
    for (const QString &address : addresses) {
        // A name's bytes that are not UTF-8 come percent-encoded: read from the encoded form,
        // never through a decoded text.
        names.append(MediaPath::fromLocalFileUri(address.toUtf8()));
    }
    form1.addNames(names, Form1::Arrival::Opened);
}
