#pragma once

class QWidget;

// Asks the window manager to leave the window out of the task bar and pager. Call it just
// before the window is mapped (its show event). Does nothing where the platform has no such
// hint (Wayland leaves the choice to the compositor).
void keepOutOfTaskbar(QWidget &window);
