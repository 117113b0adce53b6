/*
 * Calls from the windows are logged or stored instead of reaching an engine. Pausing, running or
 * stopping leaves `state` as it was, so a test moves it by calling report().
 */
#include "fakes/FakeMediaComponent.h"

#include <QTimer>

FakeMediaComponent::FakeMediaComponent(QWidget *parent)
    : MediaComponent(parent) {
    resize(266, 28);
}

void FakeMediaComponent::setFileName(const MediaPath &file) {
    const QString path = file.text();
    calls.append(QStringLiteral("file:") + path);
    if (onFileName) {
        onFileName(path);
    }
    // An empty name is logged as "file:" but is not added to `played` and starts nothing.
    if (path.isEmpty()) {
        return;
    }
    played.append(path);
    if (reportsStart) {
        // `state` is read when the timer fires, so two names put in a row report 0>2, then 2>2.
        QTimer::singleShot(0, this, [this] { report(state, Running); });
    }
}

void FakeMediaComponent::setUpcomingFileName(const MediaPath &file) {
    upcoming = file.text();
}

void FakeMediaComponent::setFullScreenMode(bool on) {
    calls.append(QStringLiteral("fullscreen:%1").arg(on ? 1 : 0));
}

void FakeMediaComponent::pause() {
    calls.append(QStringLiteral("pause"));
}

void FakeMediaComponent::run() {
    calls.append(QStringLiteral("run"));
}

void FakeMediaComponent::stop() {
    calls.append(QStringLiteral("stop"));
}

void FakeMediaComponent::report(std::int32_t oldState, std::int32_t newState) {
    state = newState;
    Q_EMIT StateChange(oldState, newState);
}
