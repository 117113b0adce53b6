#pragma once

#include <QStringList>

class Form1;

// Files the desktop asks the program to open, given as addresses (file:// URIs), handed to the
// list's intake as an open: each address as the path it names, or as nothing where it names no
// local file (the intake leaves those out and says so). Nothing is fetched: an address of
// another kind is never followed.
void openAddresses(Form1 &form1, const QStringList &addresses);
