/*
 * Defines the logging categories, each enabled from info level upwards.
 */
#include "base/Logging.h"

Q_LOGGING_CATEGORY(lcEngine, "varnopi.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayback, "varnopi.playback", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDesktop, "varnopi.desktop", QtInfoMsg)
