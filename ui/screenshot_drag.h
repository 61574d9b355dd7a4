#pragma once
// For the screenshot script only: when QUELLMARK_SCREENSHOT_DRAG is set in the
// environment, the "Filter strength" slider is pressed and moved (and never released)
// once the first picture has been repaired, so that the live preview stays on the
// screen. Without the variable nothing happens.

// Call after the start-up file has been opened.
void StartScreenshotDragIfAsked();
