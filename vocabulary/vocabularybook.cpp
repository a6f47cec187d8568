/*
 * Runs a book window over one vocabulary table, filtering, adding and deleting on rows kept in
 * memory. The full list sits in the row model while "All" is shown and in allRows while a letter
 * is shown; showList() moves it between them. An add goes from tianjia_danci_clicked() to
 * storeEntry(), at once when a meaning was typed, otherwise after a timed look-up whose answer
 * processingData() puts into the translation line. The store's change count is compared before a
 * write and taken again after a successful one, which tells whether the kept rows still match the
 * table.
 */
#include "vocabulary/vocabularybook.h"

#include "rules/letterfilter.h"
#include "store/recorddatabase.h"
#include "ui/listtableview.h"
#include "ui/messagebox.h"
#include "ui/recordfailurebox.h"
#include "ui/screengeometry.h"
#include "ui/uistate.h"
#include "vocabulary/bookrowmodel.h"
#include "vocabulary/confirmationtoast.h"
#include "vocabulary/paraphrase.h"
#include "vocabulary/sentencebook.h"
#include "vocabulary/wordbook.h"
#include "vocabulary/youdaoapi.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// What a failed write of this book says was not saved.
RecordItem bookItem(VocabularyStore::Book book)
{
    return book == VocabularyStore::Book::Words ? RecordItem::WordBook : RecordItem::SentenceBook;
}

const QString allLetters = QStringLiteral("All");

// On a narrow screen the letter buttons stand closer together, and at the
// narrowest lose their padding, rather than shrink below their captions.
void fitLetterBar(QHBoxLayout *bar, const QVector<QPushButton *> &buttons, int room)
{
    // Fewer than two buttons leave no gap to share out, and the division below would be by zero.
    if (buttons.size() < 2 || bar->sizeHint().width() <= room)
        return;
    // A function, not a stored number: removing the padding changes the size hints, so the width
    // is measured again for the spacing.
    const auto captionsWidth = [&buttons] {
        int width = 5; // the spacing before "All"
        for (QPushButton *button : buttons)
            width += button->sizeHint().width();
        return width;
    };
    if (captionsWidth() > room) {
        for (QPushButton *button : buttons)
            button->setStyleSheet(button->styleSheet() + QStringLiteral("padding:0px;"));
    }
    // The gaps share the rest, rounded down so that the bar never outgrows the room: 27 buttons
    // taking 800 of 900 pixels get 100 / 26 = 3 each. Zero is the floor because Qt takes a
    // negative spacing as the style's default.
    bar->setSpacing(qMax(0, (room - captionsWidth()) / (int(buttons.size()) - 1)));
}

// Tells a letter filter from "All", which fails on its length, as does an empty text. Small and
// accented letters fail as well.
bool isCapitalLetter(const QString &text)
{
    return text.size() == 1 && text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z');
}

} // namespace

VocabularyBook::VocabularyBook(const Layout &layout, QWidget *parent)
    : QDialog(parent)
    , m_layout(layout)
{
    // Made before buildWindow(), which connects its signal.
    dictionaryApi = new YoudaoAPI(this);
    lookupWait = new QTimer(this);
    lookupWait->setSingleShot(true);
    connect(lookupWait, &QTimer::timeout, this, &VocabularyBook::lookupWaitOver);
    // Has to come before buildWindow(), which already reads the table for the first list.
    connectRecordDatabase();
    // The filter is shared by both books, so opening one resets it for the other too; shownFilter
    // is what each window really shows.
    letterFilter = allLetters;
    buildWindow();
    const QSize screen = referenceScreenSize();
    // Uses the size fixed in buildWindow(). On a 1920 x 1080 screen the window is 1280 x 635 and
    // its corner lands at 320, 223.
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
}

VocabularyBook::~VocabularyBook() = default;

void VocabularyBook::buildWindow()
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    const QSize screen = referenceScreenSize();
    setFixedSize(int(screen.width() / 1.5), int(screen.height() / 1.7));
    setWindowTitle(m_layout.title);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *letterBar = new QHBoxLayout;
    letterBar->addSpacing(5);
    QStringList captions{allLetters};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        captions << QString(QLatin1Char(letter));
    QVector<QPushButton *> letterButtons;
    for (const QString &caption : qAsConst(captions)) {
        auto *button = new QPushButton(caption, this);
        letterButtons << button;
        button->setObjectName(caption);
        button->setFont(UiState::uiFont);
        button->setStyleSheet(QStringLiteral("background-color:transparent;color:black;"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true); // a transparent raised button paints black
        // The letter's caption is captured by value, since the click comes long after the loop
        // variable is gone.
        if (caption == allLetters)
            connect(button, &QPushButton::clicked, this, &VocabularyBook::All_clicked);
        else
            connect(button, &QPushButton::clicked, this, [this, caption] { label_zimu_clicked(caption); });
        letterBar->addWidget(button);
    }
    letterBar->addStretch();

    // Creates listView, which the table row below needs, and fills it.
    buildList();

    const QString lineStyle = QStringLiteral("background-color: rgb(255, 255, 255);color: rgb(0,0,0);");
    entryLabel = new QLabel(m_layout.entryCaption, this);
    entryLabel->setFont(UiState::uiFont);
    if (!m_layout.entryCaptionStyle.isEmpty())
        entryLabel->setStyleSheet(m_layout.entryCaptionStyle);
    entryEdit = new QLineEdit(this);
    entryEdit->setObjectName(m_layout.entryObjectName);
    if (m_layout.entryMaximumWidth > 0)
        entryEdit->setMaximumWidth(m_layout.entryMaximumWidth);
    // The pattern admits Latin letters, digits, blanks and a few signs. The line is the
    // validator's parent and frees it.
    entryEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[a-zA-Z0-9.,:?' ]+$")), entryEdit));
    entryEdit->setStyleSheet(lineStyle);
    entryEdit->setFont(UiState::uiFont);
    entryEdit->setText(UiState::selectedText); // a selection need not pass the validator
    paraphraseLabel = new QLabel(QStringLiteral("释义"), this);
    paraphraseLabel->setFont(UiState::uiFont);
    paraphraseEdit = new QLineEdit(this);
    paraphraseEdit->setObjectName(QStringLiteral("paraphraseEdit"));
    paraphraseEdit->setStyleSheet(lineStyle);
    paraphraseEdit->setFont(UiState::uiFont);
    // Hidden, not left out: the look-up still writes its answer into this line and
    // lookupWaitOver() reads it from there.
    if (!m_layout.paraphraseVisible) {
        paraphraseLabel->setStyleSheet(QStringLiteral("color:black;"));
        paraphraseLabel->hide();
        paraphraseEdit->hide();
    }
    addButton = new QPushButton(m_layout.addCaption, this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setCursor(Qt::PointingHandCursor);
    addButton->setFont(UiState::uiFont);
    connect(addButton, &QPushButton::clicked, this, &VocabularyBook::tianjia_danci_clicked);

    auto *inputRow = new QHBoxLayout;
    inputRow->addSpacing(5);
    inputRow->addWidget(entryLabel);
    inputRow->addWidget(entryEdit);
    inputRow->addWidget(paraphraseLabel);
    inputRow->addWidget(paraphraseEdit);
    inputRow->addWidget(addButton);
    inputRow->addSpacing(5);

    auto *tableRow = new QHBoxLayout;
    tableRow->addSpacing(5);
    tableRow->addWidget(listView);
    tableRow->addSpacing(5);

    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(5);
    layout->addLayout(letterBar);
    layout->addSpacing(5);
    layout->addLayout(tableRow);
    layout->addSpacing(5);
    layout->addLayout(inputRow);
    layout->addSpacing(5);
    // Comes last because it needs the fixed window width, the margins of the finished layout and
    // the buttons with their fonts set.
    fitLetterBar(letterBar, letterButtons,
                 width() - layout->contentsMargins().left() - layout->contentsMargins().right());

    connect(dictionaryApi, &YoudaoAPI::searchWordFinished, this, &VocabularyBook::processingData);
    // The book opens with the keys in its line, so a candidate who starts
    // typing writes the word or sentence to add (not on a letter button).
    entryEdit->setFocus();
}

void VocabularyBook::closeEvent(QCloseEvent *event)
{
    // The deletion asked for by WA_DeleteOnClose waits for the event loop. Emptying the pointer
    // now lets openBookOnce() make a new window without waiting for that.
    if (m_layout.book == VocabularyStore::Book::Words)
        UiState::wordBookWindow = nullptr;
    else
        UiState::sentenceBookWindow = nullptr;
    UiState::selectedText.clear();
    event->accept();
}

void VocabularyBook::reject()
{
    // QDialog's own reject() sends no close event, so the clearing in closeEvent() would be
    // skipped. In turn closeEvent() must not call QDialog's version, which calls reject() and
    // would lead back here.
    close();
}

QString VocabularyBook::entryLineText() const
{
    return entryEdit->text();
}

void VocabularyBook::buildList()
{
    listModel = new BookRowModel(m_layout.headers, this);
    listView = new ListTableView(this);
    listView->setObjectName(QStringLiteral("listTable"));
    listView->setModel(listModel);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on a row leaves the keyboard with the entry line.
    listView->setFocusPolicy(Qt::NoFocus);
    listView->verticalHeader()->hide();
    listView->setColumnWidths(m_layout.columnWidths);
    QHeaderView *header = listView->horizontalHeader();
    header->setFixedHeight(40);
    header->setStyleSheet(QStringLiteral("font:15px;"));
    // Every row 40 px, fixed: no row is measured, however many there are.
    listView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    listView->verticalHeader()->setDefaultSectionSize(40);
    listView->setFont(UiState::uiFont);
    // The scroll bar keeps its room whether the rows need it or not, so the
    // stretched column and those right of it stay where they are.
    listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int deleteColumn = m_layout.headers.size() - 1;
    // A 50 x 40 button in the cell, as the table laid it out: its height
    // held to the 39 pixels inside the grid line.
    listView->setButtonLook(deleteColumn, RowButtonLook(QSize(25, 25), QSize(50, 39),
                                                        QStringLiteral("background-color:transparent")));
    connect(listView, &ListTableView::buttonClicked, this,
            [this](const QVariant &rowId, int) { shanchu_Clicked(rowId); });

    // This also clears the button tool tip, so the word book's tip has to be set after it.
    showList(allLetters);
    // Only the first list's delete buttons say what they do.
    if (m_layout.book == VocabularyStore::Book::Words)
        listModel->setButtonToolTip(QStringLiteral("删除"));
}

void VocabularyBook::readList()
{
    // Taken before the read: a write that falls in between leaves an older count here, and the
    // next check reads again instead of missing it.
    seenChanges = VocabularyStore::bookChanges(m_layout.book);
    const QVector<VocabularyStore::BookEntry> entries =
        VocabularyStore::readBookList(m_layout.book, allLetters, &listReadOk);
    allRows.clear();
    allRows.reserve(entries.size());
    for (const VocabularyStore::BookEntry &entry : entries)
        allRows.append(rowOf(entry));
    // The fresh rows are in allRows now, even if the model still shows the old "All" list;
    // showList() goes by this flag to pick the right ones.
    allRowsInModel = false;
}

void VocabularyBook::readListIfStale()
{
    // listReadOk starts as false, so the first call always reads. A failed read is tried again at
    // the next list shown.
    if (!listReadOk || seenChanges != VocabularyStore::bookChanges(m_layout.book))
        readList();
}

ListRow VocabularyBook::rowOf(const VocabularyStore::BookEntry &entry) const
{
    ListRow row;
    // The id is the stored name, which may differ from the text shown; deleting goes by the id.
    row.id = entry.name;
    row.cells.reserve(m_layout.headers.size());
    // The cells follow the order of the headers: three for sentences, five for words. rowsOf() and
    // removeEntries() rely on the shown text being cell 1, and the delete button has to stay last.
    row.cells.append(ListCell::number(Qt::AlignLeft | Qt::AlignVCenter));
    row.cells.append(ListCell::plain(shownEntryForm(entry.name)));
    if (m_layout.book == VocabularyStore::Book::Words) {
        row.cells.append(ListCell::plain(entry.paraphrasing));
        row.cells.append(ListCell::plain(entry.fenlei));
    }
    row.cells.append(ListCell::button(QStringLiteral(":/image/close.png"), 0));
    return row;
}

QVector<ListRow> VocabularyBook::rowsOf(const QVector<ListRow> &all, const QString &filter)
{
    if (!isCapitalLetter(filter))
        return all;
    // The stored word starts with the letter in either case; the word shown
    // starts as the stored one does whenever that is a letter.
    const QChar capital = filter.at(0);
    const QChar small = capital.toLower();
    QVector<ListRow> rows;
    for (const ListRow &row : all) {
        // With the filter "B", "bank" and "Bank" stay and "abandon" goes; an empty text matches no
        // letter.
        const QString &name = row.cells.at(1).text;
        if (!name.isEmpty() && (name.at(0) == capital || name.at(0) == small))
            rows.append(row);
    }
    return rows;
}

void VocabularyBook::showList(const QString &filter)
{
    listModel->setButtonToolTip(QString());
    readListIfStale();
    // Takes the full list from whichever side holds it. The stale check has to come first, as it
    // may replace allRows and reset the flag.
    QVector<ListRow> all = allRowsInModel ? listModel->rows() : std::move(allRows);
    allRows = QVector<ListRow>();
    shownFilter = filter;
    // A letter gets a filtered copy while the full list goes back to allRows. With 300 entries and
    // 12 under "B", the model holds 12 and allRows 300; "All" then moves the 300 into the model.
    // The filtering must run before the full list is moved away.
    if (isCapitalLetter(filter)) {
        QVector<ListRow> shown = rowsOf(all, filter);
        allRows = std::move(all);
        allRowsInModel = false;
        listModel->setRows(std::move(shown));
    } else {
        allRowsInModel = true;
        listModel->setRows(std::move(all));
    }
}

// Leaves letterFilter alone; the button slots set it before they call this.
void VocabularyBook::loadWordList(const QString &filter)
{
    showList(filter);
}

void VocabularyBook::reloadWordList()
{
    // With any other filter value the list stays as it is.
    if (letterFilter == allLetters || isCapitalLetter(letterFilter))
        loadWordList(letterFilter);
}

void VocabularyBook::removeEntries(const QString &storedName)
{
    // A row of another word mostly shows another text: that test is cheap,
    // the id settles the rest.
    const QVariant id(storedName);
    const QString shown = shownEntryForm(storedName);
    auto isNamed = [&id, &shown](const ListRow &row) {
        return row.cells.size() > 1 && row.cells.at(1).text == shown && row.id == id;
    };
    // Last first, so the places still to remove stay right.
    for (int row = allRows.size() - 1; row >= 0; --row) {
        if (isNamed(allRows.at(row)))
            allRows.remove(row);
    }
    // While a letter is shown the row can be in both places, so both are searched. While "All" is
    // shown allRows is empty and only this loop finds anything.
    for (int row = listModel->rowCount() - 1; row >= 0; --row) {
        if (isNamed(listModel->listRow(row)))
            listModel->removeListRow(row);
    }
}

void VocabularyBook::All_clicked()
{
    letterFilter = allLetters;
    loadWordList(allLetters);
}

void VocabularyBook::label_zimu_clicked(const QString &letter)
{
    letterFilter = letter;
    if (isCapitalLetter(letter))
        loadWordList(letter);
}

void VocabularyBook::shanchu_Clicked(const QVariant &rowId)
{
    const QString storedName = rowId.toString();
    // Asked before the delete, whose own change to the count would otherwise look like someone
    // else's.
    const bool keptListRight = listReadOk && seenChanges == VocabularyStore::bookChanges(m_layout.book);
    const RecordWrite deleted = VocabularyStore::deleteBookEntries(m_layout.book, storedName);
    if (deleted && m_layout.book == VocabularyStore::Book::Words)
        qDebug() << "success";
    if (!deleted) {
        // Told before the list is shown again, which still holds the entry.
        QPointer<VocabularyBook> self(this);
        // The window can be closed and deleted while the message is up, so no member may be
        // touched afterwards until the guard has been checked.
        showRecordWriteFailure(deleted, bookItem(m_layout.book));
        if (!self)
            return;
    } else if (keptListRight) {
        // Only this delete changed the table: the kept list loses its rows.
        removeEntries(storedName);
        // Accepts the count after this delete, so that the next list shown does not read the table
        // again for it.
        seenChanges = VocabularyStore::bookChanges(m_layout.book);
    }
    listModel->setButtonToolTip(QString());
    // The shared filter may have changed in the other book since.
    if (letterFilter != shownFilter || !keptListRight)
        reloadWordList();
}

void VocabularyBook::tianjia_danci_clicked()
{
    if (lookupWait->isActive())
        return; // one add at a time; this one waits for its meaning
    const EntryCheck check = checkEntry(entryEdit->text(), m_layout.variant);
    if (!check.accepted) {
        QPointer<VocabularyBook> self(this);
        showMessageBoxOfKind(check.message, 2);
        if (self && check.clearLine)
            entryEdit->clear();
        return;
    }
    // Kept apart from the line, which can still be edited while the look-up runs.
    pendingEntry = check.entry;
    // A hidden translation line only ever holds an earlier look-up's answer.
    if (!m_layout.paraphraseVisible)
        paraphraseEdit->clear();
    const QString typed = typedParaphrase(paraphraseEdit->text());
    // A meaning typed by hand is stored at once, without a look-up.
    if (!typed.isEmpty()) {
        storeEntry(typed);
        return;
    }
    dictionaryApi->searchWord(check.entry);
    addButton->setEnabled(false);
    // The timer ends the wait, not the answer: an answer after 300 ms only fills the translation
    // line, and the entry is stored when the 2000 ms are over.
    lookupWait->start(lookupWaitMs);
}

void VocabularyBook::lookupWaitOver()
{
    // An answer that comes later must not become the next entry's meaning.
    dictionaryApi->cancel();
    addButton->setEnabled(true);
    // Stores whatever the line holds by now; without an answer that may be an empty meaning.
    storeEntry(paraphraseEdit->text());
}

void VocabularyBook::storeEntry(const QString &paraphrase)
{
    const QString stored = storedEntryForm(pendingEntry);
    // As with a delete, this has to be known before the write changes the count.
    const bool keptListRight = listReadOk && seenChanges == VocabularyStore::bookChanges(m_layout.book);
    std::optional<VocabularyStore::BookEntry> added;
    RecordWrite addFailure;
    const VocabularyStore::AddResult result =
        VocabularyStore::addBookEntry(m_layout.book, stored, paraphrase, QString(), &addFailure);
    switch (result) {
    // Nothing was written, so the list and the filter stay as they are and only the input is
    // cleared.
    case VocabularyStore::AddResult::Present: {
        QPointer<VocabularyBook> self(this);
        showMessageBoxOfKind(presentMessage(m_layout.variant), 0);
        if (self) {
            entryEdit->clear();
            paraphraseEdit->clear();
        }
        return;
    }
    case VocabularyStore::AddResult::Added: {
        entryEdit->clear();
        paraphraseEdit->clear();
        // The new row is built from these values instead of being read back, so they have to match
        // what a later read returns. A null meaning becomes an empty text.
        added = VocabularyStore::BookEntry{stored, paraphrase.isNull() ? QStringLiteral("") : paraphrase,
                                           QStringLiteral("自定义")};
        auto *timer = ConfirmationToast::show(this, addedToastText(m_layout.variant),
                                              [this](ConfirmationToast *fired) { timerDone(fired); });
        // These are guarded pointers, which turn null by themselves when the toast's parts are
        // deleted.
        toastTimer = timer;
        toast = timer->toast();
        toastLabel = timer->label();
        break;
    }
    case VocabularyStore::AddResult::NotOpen:
    case VocabularyStore::AddResult::Failed: {
        // What was typed stays for another try.
        QPointer<VocabularyBook> self(this);
        showRecordWriteFailure(addFailure, bookItem(m_layout.book));
        if (!self)
            return;
        // Goes on to show "All" even after a failure, with no new row to insert.
        break;
    }
    }
    // The entry is passed on only if the kept list was right before the add. Otherwise null makes
    // showList() find the list stale and read the table, new entry included. The pointer is to a
    // local value and holds for this call only.
    showAllAfterAdd(added && keptListRight ? &*added : nullptr);
}

void VocabularyBook::showAllAfterAdd(const VocabularyStore::BookEntry *added)
{
    letterFilter = allLetters;
    if (!added) {
        showList(allLetters);
        return;
    }
    // The newest own entry leads the list.
    ListRow row = rowOf(*added);
    // Must come before showList() below, whose stale check would otherwise read the whole table
    // again because of this add.
    seenChanges = VocabularyStore::bookChanges(m_layout.book);
    listModel->setButtonToolTip(QString());
    // With "All" on view one row is inserted into the model. With a letter on view the model holds
    // only a part, so the row goes to the front of the full list, which showList() then moves into
    // the model.
    if (allRowsInModel) {
        listModel->insertListRow(0, std::move(row));
    } else {
        allRows.prepend(std::move(row));
        showList(allLetters);
    }
}

void VocabularyBook::processingData(QString name, QString uk_phonetic, QString us_phonetic, QString text)
{
    // Only the answer's text is used, and it replaces anything typed into the line during the
    // wait. Nothing is stored here.
    Q_UNUSED(name)
    Q_UNUSED(uk_phonetic)
    Q_UNUSED(us_phonetic)
    paraphraseEdit->setText(paraphraseFromAnswerHtml(text));
}

void VocabularyBook::timerDone(ConfirmationToast *fired)
{
    // Finishes the toast that fired, not the one in toastTimer: a second add may have put a newer
    // toast there by now.
    ConfirmationToast::finishFiredTimer(fired);
}
