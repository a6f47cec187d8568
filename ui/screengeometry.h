#pragma once

#include "rules/boxgeometry.h"

#include <QSize>

// The screen size every window sizes and centres itself from:
// UiState::screenWidth/screenHeight once the home screen has set them,
// before that the primary screen's size (a box must never be 0 x 0).
QSize referenceScreenSize();

// Where a full-window screen stands when nothing maximises it: the primary
// screen's free area, at least referenceScreenSize() (fullWindowRect).
QRect fullWindowGeometry();
