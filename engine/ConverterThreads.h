#pragma once

#include <QSize>

// How many threads the engine's software converter takes for a picture drawn at PIXELS, on a
// machine with CORES. Its own default is one a core, each drawing a slice of the frame: for a
// window of video that costs twice the CPU of one thread (the slices' setup and hand-offs),
// and full screen still a good third more than two threads. A picture up to about a million
// pixels gets one thread; anything larger two, so that a frame as large as a 4K screen is
// still drawn in a fraction of its time.
int converterThreadsFor(QSize pixels, int cores);
