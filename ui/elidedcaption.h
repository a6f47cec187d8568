#pragma once

#include <QString>

class QFontMetrics;
class QWidget;

// The cut captions' one rule: a caption shows whole where it fits its room
// and, given less room than it needs, ends with "…" (never cut through a
// glyph) and shows whole in its widget's tool tip.

// What `caption` shows in `room` pixels of `metrics`' font.
QString elidedCaption(const QFontMetrics &metrics, const QString &caption, int room);

// The same for `widget`'s font, and its tool tip: the whole caption when it
// is cut, none when it shows whole. Returns what the caption shows.
QString fitCaptionAndToolTip(QWidget *widget, const QString &caption, int room);
