#pragma once

#include "store/appconfig.h"

#include <QFont>
#include <QPointer>
#include <QString>

class DanCiBen;
class JuZiBen_Widget;
class frmInput;

// Screen geometry, fonts, style sheet, menu mode and the single-instance
// tool windows shared by every screen. GUI thread only.
namespace UiState {

inline int screenWidth = 0;
inline int screenHeight = 0;
inline bool fullScreen = false;
// Built from character constants only (no other QString global involved).
inline QString windowTitle =
    QStringLiteral("Velora新") + QLatin1String(AppConfig::productLabelText) + QStringLiteral("Tarnelo");
inline QString styleSheet;
inline QFont uiFont;
inline QFont largeFont;
inline QFont readingFont;
inline const QString defaultFontFamily = QStringLiteral("Tahoma");
inline int defaultFontSize = 0;
inline int menuMode = 0;
// "确定" or "取消": the last button pressed in a frmMessageBox. A box starts
// out "取消" so that only its OK button can confirm.
inline QString messageBoxResult;
inline QString selectedText;
inline int dictionaryOpen = 0;
// Not owning; each window's pointer turns null when it is destroyed.
inline QPointer<DanCiBen> wordBookWindow;
inline QPointer<JuZiBen_Widget> sentenceBookWindow;
inline QPointer<frmInput> softKeyboard;

// The reading font from the stored family and size: an empty family gives
// defaultFontFamily, a size of 0 or less gives defaultFontSize.
QFont readingFontFrom(const QString &style, int size);

} // namespace UiState
