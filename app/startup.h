#pragma once

#include <QFont>
#include <QString>

class QSettings;

// The pieces of program start that can be tested without a running program.

// "5.15.8" -> 5 * 65536 + 15 * 256 + 8; a missing or non-numeric part
// counts 0.
int qtVersionValue(const QString &version);

// The oldest Qt run time the program accepts.
inline constexpr char minimumQtVersion[] = "5.5.0";

// True when `runtime` is `minimum` or later.
bool isQtVersionAccepted(const QString &runtime, const QString &minimum = QLatin1String(minimumQtVersion));

// Style sheets are about 10 kB; a larger file is not one.
constexpr qint64 maxTextFileBytes = 4 * 1024 * 1024;

// The whole file (a resource path is allowed) converted from Latin-1; empty
// when it cannot be opened, is not a regular file or is larger than
// maxTextFileBytes.
QString readFileLatin1(const QString &path);

// Sets the file's text as the style sheet of the whole application.
void applyStyleSheetFile(const QString &path);

// Registers ":/image/arial.ttf"; when it yields a family, makes that family
// at 12 points the application font and sets UiState::uiFont ("Tahoma" 12)
// and UiState::largeFont ("Tahoma" 17). Also maps "Tahoma", "微软雅黑" and
// "新宋体" to installed fonts so that Latin and Chinese text render.
void loadApplicationFonts();

// The reading font stored under group "setfont" (keys "style" and "size") of
// `settings`, with UiState's defaults for what is missing.
QFont readingFontFromSettings(QSettings &settings);
