// The zoom: dialog units and the dialog font scale together by it, in every dialog at once, so
// that the handheld's layout becomes as large as a desktop screen makes comfortable. Ctrl++
// (also Ctrl+=), Ctrl+-, Ctrl+0 and Ctrl with the wheel change it in the program's window; the zoom
// the user sets is kept in the preferences (window/zoom).
#pragma once

class QKeySequence;
class QWidget;

namespace win {

// 100: the template's size in the desktop font (dialog_units.h).
constexpr int kActualSize = 100;

int Zoom();
// What follows a change of the zoom (the open dialogs and the program's window, which the
// dialogs set), called with the zoom before and after.
using ZoomFollower = void (*)(int was, int now);
void SetZoomFollower(ZoomFollower follower);
// The nearest zoom from 50 to 300 percent, applied to every open dialog and kept.
void SetZoom(int percent);
// The next larger or smaller of the usual steps (... 90, 100, 110, 125, 150 ...), and 100.
void ZoomIn();
void ZoomOut();
void ZoomToActualSize();

// The zoom a first start takes on a screen whose free area is so many device-independent
// pixels high (on a high-density screen Qt counts pixels as of a 96 dpi screen).
int DefaultZoom(int availableHeight);
// At the program's start: the kept zoom, or at a first start the default for the screen.
void StartZoom();

// Ctrl++, Ctrl+=, Ctrl+-, Ctrl+0 (and the keypad's) in the window zoom, and so does Ctrl with
// the wheel (away from the user: larger), a step a notch.
void AddZoomKeys(QWidget* window);
// Whether the keys are one of those zoom keys.
bool IsZoomKey(const QKeySequence& keys);

} // namespace win
