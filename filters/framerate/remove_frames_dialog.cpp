#include "filters/framerate/remove_frames.h"

// Placeholder until dialog 751 lands.
bool TOVRA_RemoveFrames::Configure(WindowHandle) { return false; }
