#pragma once

#include <QString>

// The program's side of the drop groups: names and folders dropped on the list as the desktop
// hands them over.
namespace bench {

int drop(int count, int reps);
int folder(const QString &folder, int expected);

} // namespace bench
