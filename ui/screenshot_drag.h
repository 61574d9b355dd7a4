#pragma once
// For tools that take pictures of the window from inside the process: presses the
// "Filter strength" slider and never releases it, so that the live preview stays on
// the screen. The desktop program itself never calls it.

// Call after a picture has been opened and repaired.
void StartScreenshotDragIfAsked();
