/*
 * Makes the reading font from stored values.
 */
#include "ui/uistate.h"

namespace UiState {

QFont readingFontFrom(const QString &style, int size)
{
    QFont font;
    font.setFamily(style.isEmpty() ? defaultFontFamily : style);
    const int pointSize = size > 0 ? size : defaultFontSize;
    // QFont takes no size of 0 or less; its default stays.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

} // namespace UiState
