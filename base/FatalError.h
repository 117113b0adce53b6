#pragma once

#include <QString>

#include <functional>

// The standard error report: a failure the toolkit or the engine reports, or an overflow of the
// 16-bit list arithmetic, is told to the user in a modal message and on standard error, and the
// program ends with a non-zero status. It never returns.
[[noreturn]] void reportFatalError(const QString &what);

// Tests replace the dialog-and-exit part so that a report can be observed in-process.
// The handler must not return either (it may throw).
using FatalErrorHandler = std::function<void(const QString &)>;
void setFatalErrorHandler(FatalErrorHandler handler);
