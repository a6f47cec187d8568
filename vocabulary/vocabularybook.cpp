#include "vocabulary/vocabularybook.h"

#include "app/frmmessagebox.h"
#include "app/recorddatabase.h"
#include "app/recorddatabaseerror.h"
#include "app/screengeometry.h"
#include "app/uistate.h"
#include "vocabulary/confirmationtoast.h"
#include "vocabulary/danciben.h"
#include "vocabulary/juziben_widget.h"
#include "vocabulary/letterfilter.h"
#include "vocabulary/paraphrase.h"
#include "vocabulary/youdaoapi.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What a failed write of this book says was not saved.
RecordItem bookItem(VocabularyStore::Book book)
{
    return book == VocabularyStore::Book::Words ? RecordItem::WordBook : RecordItem::SentenceBook;
}

const QString allLetters = QStringLiteral("All");

bool isCapitalLetter(const QString &text)
{
    return text.size() == 1 && text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z');
}

} // namespace

VocabularyBook::VocabularyBook(const Layout &layout, QWidget *parent)
    : QDialog(parent)
    , m_layout(layout)
{
    dictionaryApi = new YoudaoAPI(this);
    lookupWait = new QTimer(this);
    lookupWait->setSingleShot(true);
    connect(lookupWait, &QTimer::timeout, this, &VocabularyBook::lookupWaitOver);
    connectRecordDatabase();
    letterFilter = allLetters;
    buildWindow();
    const QSize screen = referenceScreenSize();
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
    for (const QString &caption : qAsConst(captions)) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(caption);
        button->setFont(UiState::uiFont);
        button->setStyleSheet(QStringLiteral("background-color:transparent;color:black;"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true); // a transparent raised button paints black
        if (caption == allLetters)
            connect(button, &QPushButton::clicked, this, &VocabularyBook::All_clicked);
        else
            connect(button, &QPushButton::clicked, this, &VocabularyBook::label_zimu_clicked);
        letterBar->addWidget(button);
    }
    letterBar->addStretch();

    listTable = new QTableWidget(0, m_layout.headers.size(), this);
    listTable->setObjectName(QStringLiteral("listTable"));
    listTable->setHorizontalHeaderLabels(m_layout.headers);
    listTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    listTable->setSelectionMode(QAbstractItemView::SingleSelection);
    listTable->setFocusPolicy(Qt::NoFocus);
    listTable->verticalHeader()->hide();
    QHeaderView *header = listTable->horizontalHeader();
    for (int column = 0; column < m_layout.columnWidths.size(); ++column) {
        const int widthOf = m_layout.columnWidths.at(column);
        if (widthOf < 0) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            listTable->setColumnWidth(column, widthOf);
        }
    }
    header->setFixedHeight(40);
    header->setStyleSheet(QStringLiteral("font:15px;"));
    listTable->verticalHeader()->setDefaultSectionSize(40);
    listTable->setFont(UiState::uiFont);

    fillList(allLetters, true);

    const QString lineStyle = QStringLiteral("background-color: rgb(255, 255, 255);color: rgb(0,0,0);");
    entryLabel = new QLabel(m_layout.entryCaption, this);
    entryLabel->setFont(UiState::uiFont);
    if (!m_layout.entryCaptionStyle.isEmpty())
        entryLabel->setStyleSheet(m_layout.entryCaptionStyle);
    entryEdit = new QLineEdit(this);
    entryEdit->setObjectName(m_layout.entryObjectName);
    if (m_layout.entryMaximumWidth > 0)
        entryEdit->setMaximumWidth(m_layout.entryMaximumWidth);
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
    tableRow->addWidget(listTable);
    tableRow->addSpacing(5);

    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(5);
    layout->addLayout(letterBar);
    layout->addSpacing(5);
    layout->addLayout(tableRow);
    layout->addSpacing(5);
    layout->addLayout(inputRow);
    layout->addSpacing(5);

    connect(dictionaryApi, &YoudaoAPI::searchWordFinished, this, &VocabularyBook::processingData);
}

void VocabularyBook::closeEvent(QCloseEvent *event)
{
    if (m_layout.book == VocabularyStore::Book::Words)
        UiState::wordBookWindow = nullptr;
    else
        UiState::sentenceBookWindow = nullptr;
    UiState::selectedText.clear();
    event->accept();
}

void VocabularyBook::reject()
{
    close();
}

QString VocabularyBook::entryLineText() const
{
    return entryEdit->text();
}

void VocabularyBook::loadWordList(const QString &filter)
{
    fillList(filter, false);
}

void VocabularyBook::reloadWordList()
{
    if (letterFilter == allLetters || isCapitalLetter(letterFilter))
        loadWordList(letterFilter);
}

void VocabularyBook::fillList(const QString &filter, bool withToolTips)
{
    const QList<VocabularyStore::BookEntry> entries = VocabularyStore::readBookList(m_layout.book, filter);
    const bool words = m_layout.book == VocabularyStore::Book::Words;
    const int deleteColumn = m_layout.headers.size() - 1;
    listTable->clearContents();
    listTable->setRowCount(entries.size());
    deleteButtons.clear();
    deleteButtons.reserve(entries.size());
    for (int row = 0; row < entries.size(); ++row) {
        const VocabularyStore::BookEntry &entry = entries.at(row);
        listTable->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        listTable->setItem(row, 1, new QTableWidgetItem(shownEntryForm(entry.name)));
        if (words) {
            listTable->setItem(row, 2, new QTableWidgetItem(entry.paraphrasing));
            listTable->setItem(row, 3, new QTableWidgetItem(entry.fenlei));
        }
        auto *button = new QPushButton(this);
        button->setFixedSize(50, 40);
        button->setIcon(QIcon(QStringLiteral(":/image/close.png")));
        button->setIconSize(QSize(25, 25));
        button->setObjectName(entry.name);
        button->setStyleSheet(QStringLiteral("background-color:transparent"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        if (withToolTips && words)
            button->setToolTip(QStringLiteral("删除"));
        connect(button, &QPushButton::clicked, this, &VocabularyBook::shanchu_Clicked);
        listTable->setCellWidget(row, deleteColumn, button);
        deleteButtons << button;
    }
}

void VocabularyBook::All_clicked()
{
    letterFilter = allLetters;
    loadWordList(allLetters);
}

void VocabularyBook::label_zimu_clicked()
{
    const QString letter = sender() ? sender()->objectName() : QString();
    letterFilter = letter;
    if (isCapitalLetter(letter))
        loadWordList(letter);
}

void VocabularyBook::shanchu_Clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString storedName = button->objectName();
    const bool deleted = VocabularyStore::deleteBookEntries(m_layout.book, storedName);
    if (deleted && m_layout.book == VocabularyStore::Book::Words)
        qDebug() << "success";
    if (!deleted) {
        // Told before the list is rebuilt, which still shows the entry.
        QPointer<VocabularyBook> self(this);
        showRecordWriteFailure(bookItem(m_layout.book));
        if (!self)
            return;
    }
    // The button belongs to the list being rebuilt: leave it to the event loop.
    QTimer::singleShot(0, this, &VocabularyBook::reloadWordList);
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
    pendingEntry = check.entry;
    // A hidden translation line only ever holds an earlier look-up's answer.
    if (!m_layout.paraphraseVisible)
        paraphraseEdit->clear();
    const QString typed = typedParaphrase(paraphraseEdit->text());
    if (!typed.isEmpty()) {
        storeEntry(typed);
        return;
    }
    dictionaryApi->searchWord(check.entry);
    addButton->setEnabled(false);
    lookupWait->start(lookupWaitMs);
}

void VocabularyBook::lookupWaitOver()
{
    // An answer that comes later must not become the next entry's meaning.
    dictionaryApi->cancel();
    addButton->setEnabled(true);
    storeEntry(paraphraseEdit->text());
}

void VocabularyBook::storeEntry(const QString &paraphrase)
{
    const QString stored = storedEntryForm(pendingEntry);
    const VocabularyStore::AddResult result = VocabularyStore::addBookEntry(m_layout.book, stored, paraphrase);
    switch (result) {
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
        auto *timer = ConfirmationToast::show(this, addedToastText(m_layout.variant));
        toastTimer = timer;
        toast = timer->toast();
        toastLabel = timer->label();
        break;
    }
    case VocabularyStore::AddResult::NotOpen:
    case VocabularyStore::AddResult::Failed: {
        // What was typed stays for another try.
        QPointer<VocabularyBook> self(this);
        showRecordWriteFailure(bookItem(m_layout.book));
        if (!self)
            return;
        break;
    }
    }
    showAllAfterAdd();
}

void VocabularyBook::showAllAfterAdd()
{
    letterFilter = allLetters;
    loadWordList(allLetters);
}

void VocabularyBook::processingData(QString name, QString uk_phonetic, QString us_phonetic, QString text)
{
    Q_UNUSED(name)
    Q_UNUSED(uk_phonetic)
    Q_UNUSED(us_phonetic)
    paraphraseEdit->setText(paraphraseFromAnswerHtml(text));
}

void VocabularyBook::timerDone()
{
    ConfirmationToast::finishFiredTimer(sender());
}
