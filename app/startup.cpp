/*
 * Helpers for program start: a check of dotted version numbers, a style sheet loader, and the
 * set-up of the application and reading fonts. Versions are packed into one integer, so that
 * comparing them is a plain integer comparison. The style sheet and font steps act on the
 * application object, which must exist before they run; the fonts also go into UiState for other
 * code to use.
 */
#include "app/startup.h"

#include "platform/boundedfile.h"
#include "ui/uistate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QResource>
#include <QSettings>
#include <QStringList>

int qtVersionValue(const QString &version)
{
    // Parts after the third are ignored. The order holds while the second and third parts stay
    // below 256: "5.256.0" would equal "6.0.0".
    const QStringList parts = version.split(QLatin1Char('.'));
    auto part = [&parts](int index) {
        return index < parts.size() ? parts.at(index).toInt() : 0; // not a number: 0
    };
    return part(0) * 65536 + part(1) * 256 + part(2);
}

bool isQtVersionAccepted(const QString &runtime, const QString &minimum)
{
    // Compared as numbers because as text "5.15.0" would sort before "5.5.0"; packed they are
    // 331520 and 328960.
    return qtVersionValue(runtime) >= qtVersionValue(minimum);
}

QString readFileLatin1(const QString &path)
{
    const BoundedFile::Result file = BoundedFile::read(path, maxTextFileBytes);
    return file.isRead() ? QString::fromLatin1(file.bytes) : QString();
}

void applyStyleSheetFile(const QString &path)
{
    // A file that cannot be read gives an empty text, which removes any style sheet set before.
    qApp->setStyleSheet(readFileLatin1(path));
}

void loadApplicationFonts()
{
    // The font is part of the program: registered straight from the
    // resource data (no copy of its 750 KB at start) when it is stored
    // uncompressed.
    const QString fontPath = QStringLiteral(":/image/arial.ttf");
    const QResource resource(fontPath);
    // Raw data is not copied, so it must outlive the font's use. Compressed data is no usable font
    // as it lies there; the path variant lets Qt unpack it.
    const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                       ? QFontDatabase::addApplicationFontFromData(
                           QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                   int(resource.size())))
                       : QFontDatabase::addApplicationFont(fontPath);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();

    // The names the screens ask for, mapped to what is installed: the
    // embedded Latin font first, then a CJK font for Chinese text.
    const QStringList cjk = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("Droid Sans Fallback")};
    QStringList latin = families;
    latin << QStringLiteral("DejaVu Sans") << QStringLiteral("Liberation Sans");
    // The order in each list is the order of preference, so the Chinese names try the CJK fonts
    // first.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), latin + cjk);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), cjk + latin);
    QFont::insertSubstitutions(QStringLiteral("新宋体"), cjk + latin);
    QFont::insertSubstitutions(QStringLiteral("Arial"), latin + cjk);

    // Without a family the substitutions above still hold, but the application font and UiState's
    // fonts stay as they were.
    if (families.isEmpty())
        return;
    QApplication::setFont(QFont(families.first(), 12));
    UiState::uiFont = QFont(QStringLiteral("Tahoma"), 12);
    UiState::largeFont = QFont(QStringLiteral("Tahoma"), UiState::uiFont.pointSize() + 5);
}

QFont readingFontFromSettings(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("setfont"));
    const QString style = settings.value(QStringLiteral("style")).toString();
    const int size = settings.value(QStringLiteral("size")).toInt();
    // Closes the group again; otherwise the caller's next keys would be looked up under "setfont".
    settings.endGroup();
    return UiState::readingFontFrom(style, size);
}
