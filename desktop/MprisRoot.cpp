/*
 * Passes the desktop's raise and quit requests to PlayerLink and takes the published media types
 * from supportedMediaTypes.
 */
#include "desktop/MprisRoot.h"

#include "desktop/MediaTypes.h"
#include "desktop/PlayerLink.h"

MprisRoot::MprisRoot(QObject &object, PlayerLink &link)
    : QDBusAbstractAdaptor(&object)
    , m_link(link) {}

void MprisRoot::Raise() {
    m_link.raise();
}

void MprisRoot::Quit() {
    m_link.quit();
}

QStringList MprisRoot::supportedMimeTypes() const {
    return supportedMediaTypes();
}
