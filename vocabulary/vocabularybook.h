#pragma once

#include "vocabulary/entryadd.h"
#include "vocabulary/vocabularystore.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class YoudaoAPI;

// What the word book and the sentence book share: the letter bar and its
// filter, the list with a delete button per row, the add line and the add
// flow with its look-up of a missing meaning. They differ only by table,
// columns and texts.
class VocabularyBook : public QDialog
{
    Q_OBJECT

public:
    ~VocabularyBook() override;

    // Rebuilds the list for "All" or one capital letter.
    void loadWordList(const QString &filter);
    // Rebuilds the list for the shared filter's current value.
    void reloadWordList();

    // How long an add waits for the meaning it looked up.
    static constexpr int lookupWaitMs = 2000;

protected:
    struct Layout
    {
        VocabularyStore::Book book;
        AddVariant variant;
        QString title;
        QString entryObjectName;  // "wordEdit" / "sentenceEdit"
        QString entryCaption;
        QString entryCaptionStyle;
        int entryMaximumWidth = 0; // 0: no limit
        QString addCaption;
        QStringList headers;      // the delete column last
        QVector<int> columnWidths; // -1 stretches
        bool paraphraseVisible = true;
    };

    VocabularyBook(const Layout &layout, QWidget *parent);

    void closeEvent(QCloseEvent *event) override;
    // Escape closes through the close handling, like the title bar's button.
    void reject() override;

    QString entryLineText() const;

private slots:
    void All_clicked();
    void label_zimu_clicked();
    void shanchu_Clicked();
    void tianjia_danci_clicked();
    void processingData(QString name, QString uk_phonetic, QString us_phonetic, QString text);
    void timerDone();

private:
    void buildWindow();
    void fillList(const QString &filter, bool withToolTips);
    void lookupWaitOver();
    void storeEntry(const QString &paraphrase);
    void showAllAfterAdd();

    Layout m_layout;
    QPointer<QLabel> toastLabel;
    QPointer<QTimer> toastTimer;
    QPointer<QDialog> toast;
    QTableWidget *listTable = nullptr;
    QLineEdit *entryEdit = nullptr;
    QLineEdit *paraphraseEdit = nullptr;
    QLabel *entryLabel = nullptr;
    QLabel *paraphraseLabel = nullptr;
    QPushButton *addButton = nullptr;
    // The delete button of list row n (from 1) at n - 1; grows with the list.
    QVector<QPushButton *> deleteButtons;
    YoudaoAPI *dictionaryApi = nullptr;
    // Runs while an add waits for its meaning; owned by the window, so a
    // closed window ends the wait with it.
    QTimer *lookupWait = nullptr;
    QString pendingEntry;
};
