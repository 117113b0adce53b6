/*
 * Judges a run purely by what three widgets of the playlist window show.
 */
#include "support/RunState.h"

#include "playlist/Form1.h"

#include <QLabel>
#include <QPushButton>

namespace testsupport {

bool runClosed(const Form1 &form1) {
    return form1.Label1->text() == QStringLiteral("再生終了") && form1.Command2->isEnabled() &&
           form1.Command1->text() == QStringLiteral("連続再生");
}

// Covers the same three widgets as runClosed(), so the text shows which one kept it false.
QString describeRun(const Form1 &form1) {
    return QStringLiteral("label \"%1\", Command1 \"%2\", Command2 %3")
        .arg(form1.Label1->text(), form1.Command1->text(),
             form1.Command2->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

} // namespace testsupport
