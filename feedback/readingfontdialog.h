#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QComboBox;
class QSettings;

// The reading-font dialog "字体设置": family and size of the question
// texts. Every change is stored at once in the settings (group "setfont",
// keys "style" and "size"), becomes UiState::readingFont and is given to
// the host's question widgets; "恢复默认" goes back to Tahoma 13.
//
// Host API: the screen opens it from its "  字体设置  " button and names
// the widgets that show question text (asked at every change, so widgets
// built later are included):
//
//     void practice::ziti_clicked()
//     {
//         ReadingFontDialog::run(this, [this] { return QList<QWidget *>{passageView, questionLabel}; },
//                                fontDialog);
//     }
//
// The dialog is modal and closes with its host.
class ReadingFontDialog : public QDialog
{
    Q_OBJECT
public:
    using Targets = std::function<QList<QWidget *>()>;

    // Builds the dialog, keeps it in `dialog` and runs it modally.
    static void run(QWidget *host, const Targets &targets, QPointer<ReadingFontDialog> &dialog);

    // The fixed family list and the sizes "10" to "30".
    static QStringList families();
    static QStringList sizes();

    // Stores a choice under "setfont" (both keys, as texts) and makes it the
    // reading font.
    static void storeChoice(QSettings &settings, const QString &family, const QString &sizeText);
    // Stores "Tahoma" and 13 and makes Tahoma 13 the reading font.
    static void storeDefault(QSettings &settings);

    QComboBox *fontFamilyCombo = nullptr;
    QComboBox *fontSizeCombo = nullptr;

private slots:
    void font_ziti1_change();
    void font_daxiao1_change();
    void moren_clicked();

private:
    ReadingFontDialog(QWidget *host, const Targets &targets);
    void applyToTargets();

    Targets m_targets;
};
