// A window with one of every control the program uses (menu bar, tool bar, MDI
// windows with scroll bars and a progress bar, sliders, buttons, check boxes,
// radio buttons, group box, lists, edits), rendered to one picture so that a
// skin can be looked at, or compared with another skin, as a whole.
#pragma once

#include <QImage>

// Builds the windows, renders them with the current application skin and
// returns the composed picture. The windows are destroyed again.
QImage RenderSkinShowcase();
