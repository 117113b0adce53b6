#pragma once

#include <QAnyStringView>
#include <QString>

namespace testsupport {

// A file made by make-media.sh, by its name.
QString media(QAnyStringView name);

} // namespace testsupport
