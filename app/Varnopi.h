#pragma once

#include "player/Form2.h"
#include "playlist/Form1.h"

class QApplication;

// Program-wide setup shared by main(), the tests that start the whole program and the benchmark.
namespace varnopi {

// Name, version, window behaviour and the allocator's policy. Call right after QApplication
// exists.
void prepareApplication(QApplication &app);

// Makes the real, engine-backed media component.
Form2::ComponentFactory engineComponentFactory();

// Loads the engine's module off the GUI thread, from the first drag over a window, before the
// player is made ahead (Form1::setPlayerPreparation).
Form1::PlayerPreparation enginePreparation();

} // namespace varnopi
