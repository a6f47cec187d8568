#pragma once

#include "rules/entryadd.h"
#include "store/vocabularystore.h"
#include "ui/listrowmodel.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVector>

class BookRowModel;
class ConfirmationToast;
class ListTableView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class YoudaoAPI;

// What the word book and the sentence book share: the letter bar and its
// filter, the list with a delete button per row, the add line and the add
// flow with its look-up of a missing meaning. They differ only by table,
// columns and texts.
//
// The list is read once and kept (every entry, newest own entries first);
// the view shows it through a row model whose delete buttons are drawn. A
// letter shows the kept entries of that letter, an add inserts one row, a
// delete removes the rows of its word. The table is read again only when
// someone else (the dictionary window) wrote to it since, or the last read
// failed.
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
        QString entryObjectName; // "wordEdit" / "sentenceEdit"
        QString entryCaption;
        QString entryCaptionStyle;
        int entryMaximumWidth = 0; // 0: no limit
        QString addCaption;
        QStringList headers;       // the delete column last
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
    void label_zimu_clicked(const QString &letter);
    // A row's delete button; its row id is the stored word.
    void shanchu_Clicked(const QVariant &rowId);
    void tianjia_danci_clicked();
    void processingData(QString name, QString uk_phonetic, QString us_phonetic, QString text);
    void timerDone(ConfirmationToast *fired);

private:
    void buildWindow();
    void buildList();
    // Reads every listed entry of the table.
    void readList();
    // Reads the table again when it changed behind the kept list.
    void readListIfStale();
    // The rows of `all` that `filter` shows: all of them for "All", those
    // whose word starts with the letter in either case for a letter.
    static QVector<ListRow> rowsOf(const QVector<ListRow> &all, const QString &filter);
    ListRow rowOf(const VocabularyStore::BookEntry &entry) const;
    // A new list for `filter` (the first one carries the delete tooltips).
    void showList(const QString &filter);
    void removeEntries(const QString &storedName);
    void lookupWaitOver();
    void storeEntry(const QString &paraphrase);
    void showAllAfterAdd(const VocabularyStore::BookEntry *added);

    Layout m_layout;
    QPointer<QLabel> toastLabel;
    QPointer<QTimer> toastTimer;
    QPointer<QDialog> toast;
    BookRowModel *listModel = nullptr;
    ListTableView *listView = nullptr;
    // Every listed entry as read, in the "All" list's order. While "All" is
    // shown the model holds them and this is empty, so that a change
    // touches one vector, never a copy of it.
    QVector<ListRow> allRows;
    bool allRowsInModel = false;
    bool listReadOk = false;
    quint64 seenChanges = 0; // VocabularyStore::bookChanges when allRows was right
    QString shownFilter;     // what the view shows: "All" or a letter
    QLineEdit *entryEdit = nullptr;
    QLineEdit *paraphraseEdit = nullptr;
    QLabel *entryLabel = nullptr;
    QLabel *paraphraseLabel = nullptr;
    QPushButton *addButton = nullptr;
    YoudaoAPI *dictionaryApi = nullptr;
    // Runs while an add waits for its meaning; owned by the window, so a
    // closed window ends the wait with it.
    QTimer *lookupWait = nullptr;
    QString pendingEntry;
};
