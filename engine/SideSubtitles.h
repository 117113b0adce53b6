#pragma once

#include "base/MediaPath.h"

#include <QByteArray>
#include <QList>

// Text subtitles kept beside a film: in the film's own folder, named after it (its name without
// the extension, then a dot: "film.srt", "film.ja.srt" for "film.mp4"), with a subtitle
// extension. Nothing else: no other folder, no name that merely contains the film's (the
// engine's own search does both), so "ep1.mp4" never gets "ep10.srt". The one to show first
// comes first: Japanese ("film.ja.srt"), then no language named ("film.srt"), then the others;
// by name within each.
QList<QByteArray> subtitlesBeside(const MediaPath &film);

// The engine's per-file options for a load: those subtitles as extra tracks, and the sound and
// subtitle choice left to the engine's rules for each file anew.
QByteArray loadOptions(const QList<QByteArray> &subtitles);
