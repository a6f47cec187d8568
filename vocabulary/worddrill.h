#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

// The word drill ("背单词"): the built-in word list one word at a time, with
// a mark that sets a mastered word aside from the next load on. A new window
// on every opening; the place in the list lives in DrillState.
class BeiDanCi : public QDialog
{
    Q_OBJECT

public:
    explicit BeiDanCi(QWidget *parent = nullptr);

    QString wordText() const;
    QString progressText() const;
    bool isMarkShown() const { return markShown; }

    // "当前第1个   未掌握4个    已掌握1个"
    static QString progressLine(int position, int unmastered, int total);

private slots:
    void btn_sure_clicked1();
    void btn_sure_clicked2();
    void CheckBox_clicked();

private:
    void buildWidgets();
    void showCurrentWord();
    void writeProgress();
    void setMarkIcon(bool marked);
    // Brings the list up to date after a step and shows the word at the new
    // place.
    void moveTo(int position, const QString &messageWhenEmpty);

    QLabel *progressLabel = nullptr;
    QLabel *wordLabel = nullptr;
    QTextEdit *paraphraseBox = nullptr;
    QLabel *hintLabel = nullptr;
    QPushButton *markButton = nullptr;
    QPushButton *previousButton = nullptr;
    QPushButton *nextButton = nullptr;
    QString shownWord; // the word the mark acts on; empty when none is shown
    bool markShown = false;
};
