#pragma once

#include "player/Form2.h"

class QApplication;

// Program-wide setup shared by main(), the tests that start the whole program and the benchmark.
namespace varnopi {

// Name, version, window behaviour and the allocator's policy. Call right after QApplication
// exists.
void prepareApplication(QApplication &app);

// Makes the real, engine-backed media component.
Form2::ComponentFactory engineComponentFactory();

} // namespace varnopi
