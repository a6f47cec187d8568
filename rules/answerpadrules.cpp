/*
 * Works out the pad's behaviour without touching a widget: key names are looked up for column and
 * repeat, placement modes become rectangles, and colour schemes become style sheet text.
 * answerPadSchemeStyle() finds a scheme's colours in a table and passes them to answerPadStyle().
 * Nothing is kept between calls except the key table, which is built on first use.
 */
#include "rules/answerpadrules.h"

#include <QHash>
#include <QStringList>

namespace {

struct Scheme
{
    const char *name;
    const char *top;
    const char *bottom;
    const char *border;
    const char *text;
};

// Rows follow the field order of Scheme: name, top, bottom, border, text. Names are matched
// exactly, including case.
const Scheme kSchemes[] = {
    {"blue", "#DEF0FE", "#C0DEF6", "#C0DCF2", "#386487"},
    {"dev", "#C0D3EB", "#BCCFE7", "#B4C2D7", "#324C6C"},
    {"gray", "#E4E4E4", "#A2A2A2", "#A9A9A9", "#000000"},
    {"lightgray", "#EEEEEE", "#E5E5E5", "#D4D0C8", "#6F6F6F"},
    {"darkgray", "#D8D9DE", "#C8C8D0", "#A9ACB5", "#5D5C6C"},
    {"black", "#4D4D4D", "#292929", "#D9D9D9", "#CACAD0"},
    {"brown", "#667481", "#566373", "#C2CCD8", "#E7ECF0"},
    {"silvery", "#E1E4E6", "#CCD3D9", "#B2B6B9", "#000000"},
};

const QHash<QString, int> &columnTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        t.insert(QStringLiteral("btnDot"), 0);
        // The zero of column 0 carries the suffix _8; the plain digit names added below start at
        // 1.
        t.insert(QStringLiteral("btn0_8"), 0);
        for (int d = 1; d <= 9; ++d)
            t.insert(QStringLiteral("btn%1").arg(d), 0);
        const QString suffixes[] = {QStringLiteral("_5"), QStringLiteral("_6"), QStringLiteral("_7")};
        for (int c = 0; c < 3; ++c) {
            // The suffix gives the column, one above c: "btn7_6" maps to 2 and "btnDot_7" to 3.
            t.insert(QStringLiteral("btnDot") + suffixes[c], c + 1);
            for (int d = 0; d <= 9; ++d)
                t.insert(QStringLiteral("btn%1").arg(d) + suffixes[c], c + 1);
        }
        t.insert(QStringLiteral("btnOther12_5"), 1);
        t.insert(QStringLiteral("btnOther12_6"), 2);
        return t;
    }();
    return table;
}

} // namespace

int answerPadColumnOf(const QString &objectName)
{
    return columnTable().value(objectName, -1);
}

bool answerPadKeyRepeats(const QString &objectName)
{
    if (objectName == QLatin1String("btnDot"))
        return true;
    // Whole names are compared, so "btn5" repeats, but "btn5_6" and "btn0_8" do not.
    for (int d = 1; d <= 9; ++d) {
        if (objectName == QStringLiteral("btn%1").arg(d))
            return true;
    }
    return false;
}

QRect answerPadGeometry(const QString &mode, const QSize &desk, const QSize &pad, const QPoint &anchor)
{
    if (mode == QLatin1String("center"))
        return QRect(desk.width() / 2 - pad.width() / 2, desk.height() / 2 - pad.height() / 2, pad.width(),
                     pad.height());
    // The two-point constructor includes the bottom-right corner, hence the - 1. A desk of
    // 1920x1080 and a pad 200 high give (0, 880) to (1919, 1079): the full desk width, whatever
    // the pad's own width.
    if (mode == QLatin1String("bottom"))
        return QRect(QPoint(0, desk.height() - pad.height()), QPoint(desk.width() - 1, desk.height() - 1));
    if (mode == QLatin1String("control"))
        return QRect(anchor, pad);
    return QRect();
}

QString answerPadStyle(const QString &topColor, const QString &bottomColor, const QString &borderColor,
                       const QString &textColor)
{
    // Each entry holds complete rules, so they can be joined without a separator. Selected text in
    // a line edit takes the bottom colour as background and the top colour as text.
    QStringList qss;
    qss << QStringLiteral(
               "QWidget#frmInput{background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);}")
               .arg(topColor, bottomColor)
        << QStringLiteral("QPushButton{padding:5px;border-radius:3px;}")
        << QStringLiteral(
               "QPushButton:hover{background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);}")
               .arg(topColor, bottomColor)
        << QStringLiteral("QLabel,QPushButton{color:%1;}").arg(textColor)
        << QStringLiteral("QPushButton#btnPre,QPushButton#btnNext,QPushButton#btnClose{padding:5px;}")
        << QStringLiteral("QPushButton{border:1px solid %1;}").arg(borderColor)
        << QStringLiteral(
               "QLineEdit{border:1px solid %1;border-radius:5px;padding:2px;background:none;selection-background-color:%2;selection-color:%3;}")
               .arg(borderColor, bottomColor, topColor);
    return qss.join(QString());
}

QString answerPadSchemeStyle(const QString &scheme)
{
    for (const Scheme &s : kSchemes) {
        if (scheme == QLatin1String(s.name))
            return answerPadStyle(QLatin1String(s.top), QLatin1String(s.bottom), QLatin1String(s.border),
                                  QLatin1String(s.text));
    }
    return QString();
}

QString answerPadAnswer(const QString &c1, const QString &c2, const QString &c3, const QString &c4)
{
    // Empty columns add nothing: "1", ".", "5" and "" give "1.5".
    return c1 + c2 + c3 + c4;
}
