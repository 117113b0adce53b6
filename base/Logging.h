#pragma once

#include <QLoggingCategory>

// The program's diagnostics. Warnings show by default; the debug messages are off until switched
// on with the standard rules, e.g. QT_LOGGING_RULES='varnopi.*.debug=true'.

// The engine's own messages (its warnings and errors) and the commands sent to it.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
// What the player does: loads, queued appends, adoptions, stops, state reports, failures.
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
// The windows and the desktop: drops, full screen, the preparation of the player window.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
