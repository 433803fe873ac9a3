// Inside the window system: what the program's window keeps in the preferences between runs
// (settings.h): its size, place and maximised state, and the column widths the user drags in
// a list. The program keeps them (RunProgram); a test turns keeping on where it tests it, so
// that the other tests start as at a first start.
#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace win {

void KeepWindowPreferences(bool keep);
bool KeepingWindowPreferences();

// Puts the window at its kept size and place: the place only where the window's top edge lies
// on a screen, so that it can be seen and moved (else it is centred on the primary screen),
// the size no larger than that screen's free area. False when nothing is kept.
bool RestoreWindowGeometry(QWidget* window);
void SaveWindowGeometry(const QWidget* window);

// A list's kept column widths (the device's pixels), by the dialog's caption and the list's id.
std::vector<double> KeptColumnWidths(const QString& dialog, int id);
void KeepColumnWidths(const QString& dialog, int id, const std::vector<double>& widths);

} // namespace win
