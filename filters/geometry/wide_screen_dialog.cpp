#include "filters/geometry/wide_screen.h"

// Placeholder until dialog 251 lands.
bool TOVRA_WideScreen::Configure(WindowHandle) { return false; }
