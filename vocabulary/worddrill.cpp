/*
 * Shows the built-in words one at a time, with buttons to step through them and to mark one as
 * mastered. The list, the place in it and the marks not yet applied live in DrillState, so they
 * outlast a window and are shared by open ones. Opening a window reads the whole list; a click on
 * the mark writes to the store first and is then noted in marksSinceLoad. At the next step moveTo
 * applies those marks, clamps the place and refreshes the labels.
 */
#include "vocabulary/worddrill.h"

#include "rules/drillstate.h"
#include "store/recorddatabase.h"
#include "store/vocabularystore.h"
#include "ui/focusring.h"
#include "ui/messagebox.h"
#include "ui/recordfailurebox.h"
#include "ui/screengeometry.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString firstWordMessage = QStringLiteral("当前已是第一个单词！");
const QString lastWordMessage = QStringLiteral("当前已是最后一个单词！");

// Leaves DrillState::position alone, so a newly opened window goes on from the place where the
// last one stopped.
void clearDrillList()
{
    DrillState::words.clear();
    DrillState::paraphrases.clear();
    DrillState::unmasteredCount = 0;
    DrillState::totalCount = 0;
    DrillState::marksSinceLoad.clear();
}

// Reads the whole list (at an opening, or when the marks made since the
// last read cannot tell what a read would give).
void readWholeDrillList()
{
    clearDrillList();
    VocabularyStore::DrillList list;
    // A failed read leaves the cleared state, no words and both counts 0, which the window shows
    // just like a list with nothing left to learn.
    if (!VocabularyStore::readDrillList(&list))
        return;
    DrillState::words = list.words;
    DrillState::paraphrases = list.paraphrases;
    DrillState::unmasteredCount = list.words.size();
    DrillState::totalCount = list.totalCount;
}

// Brings the list to what reading it again would give: a word marked since
// the last read leaves it, every row of that name. Only the drill writes
// the marks, so the list needs no read unless a word it no longer holds was
// unmarked (by a window still showing it): that row may be back.
void applyMarksSinceLoad()
{
    if (DrillState::marksSinceLoad.isEmpty())
        return;
    // Marked rows can be dropped here, but only the store knows the place and meaning of a row
    // that comes back. With a and b listed, marking a just drops a; unmarking c, which is not
    // listed, needs the whole read, which also empties the marks.
    QSet<QString> leaving;
    for (auto mark = DrillState::marksSinceLoad.cbegin(); mark != DrillState::marksSinceLoad.cend(); ++mark) {
        if (mark.value()) {
            leaving.insert(mark.key());
        } else if (!DrillState::words.contains(mark.key())) {
            readWholeDrillList();
            return;
        }
    }
    DrillState::marksSinceLoad.clear();
    QStringList words;
    QStringList paraphrases;
    words.reserve(DrillState::words.size());
    paraphrases.reserve(DrillState::words.size());
    for (int i = 0; i < DrillState::words.size(); ++i) {
        if (leaving.contains(DrillState::words.at(i)))
            continue;
        words << DrillState::words.at(i);
        paraphrases << DrillState::paraphrases.value(i);
    }
    DrillState::words = words;
    DrillState::paraphrases = paraphrases;
    // totalCount stays as it is, because a marked row only moves from one count to the other: 4
    // unmastered of 5 with one row marked gives 3, and the progress line then shows 2 mastered.
    DrillState::unmasteredCount = words.size();
}

// The place always names an entry of a non-empty list.
void clampPosition()
{
    // With no entries the upper bound would be -1, below the lower one, so the place is left
    // alone.
    if (DrillState::words.isEmpty())
        return;
    // When the last of 4 words has left, position 3 becomes 2, the new last entry.
    DrillState::position = qBound(0, DrillState::position, DrillState::words.size() - 1);
}

QHBoxLayout *row(const QList<QWidget *> &widgets)
{
    auto *layout = new QHBoxLayout;
    layout->addSpacing(5);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addSpacing(5);
    return layout;
}

} // namespace

// The position counts from 0 but is shown from 1, and the mastered count is what remains of the
// total: position 2, 4 unmastered and 10 in all give 3, 4 and 6.
QString BeiDanCi::progressLine(int position, int unmastered, int total)
{
    return QStringLiteral("当前第%1个   未掌握%2个    已掌握%3个")
        .arg(position + 1)
        .arg(unmastered)
        .arg(total - unmastered);
}

BeiDanCi::BeiDanCi(QWidget *parent)
    : QDialog(parent)
{
    connectRecordDatabase();
    // The flag is shared and may still be 1 from an earlier window; the first click on the mark
    // would then unmark the word.
    DrillState::currentMarked = 0;
    setWindowFlags(Qt::Tool);
    const QSize screen = referenceScreenSize();
    // A reference screen of 1920 by 1080 gives 834 by 568, and the move at the end then centres
    // the window at 543, 256.
    setFixedSize(int(screen.width() / 2.3), int(screen.height() / 1.9));
    setWindowTitle(QStringLiteral("背单词"));
    setAttribute(Qt::WA_DeleteOnClose);
    readWholeDrillList();
    buildWidgets();
    if (!DrillState::words.isEmpty()) {
        // The place kept from an earlier window may lie past the end of a list that has since
        // grown shorter.
        clampPosition();
        showCurrentWord();
    } else {
        wordLabel->setText(QStringLiteral("当前无生词需要掌握"));
        markButton->hide();
        hintLabel->hide();
    }
    writeProgress();
    connect(previousButton, &QPushButton::clicked, this, &BeiDanCi::btn_sure_clicked1);
    connect(nextButton, &QPushButton::clicked, this, &BeiDanCi::btn_sure_clicked2);
    connect(markButton, &QPushButton::clicked, this, &BeiDanCi::CheckBox_clicked);
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
}

void BeiDanCi::buildWidgets()
{
    progressLabel = new QLabel(this);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    progressLabel->setFont(UiState::uiFont);
    progressLabel->setStyleSheet(QStringLiteral("color:black;"));
    progressLabel->setAlignment(Qt::AlignCenter);

    wordLabel = new QLabel(this);
    wordLabel->setObjectName(QStringLiteral("wordLabel"));
    wordLabel->setFont(QFont(QStringLiteral("Arial"), 40));
    wordLabel->setStyleSheet(QStringLiteral("color: rgb(0,0,0);"));
    wordLabel->setAlignment(Qt::AlignCenter);

    paraphraseBox = new QTextEdit(this);
    paraphraseBox->setObjectName(QStringLiteral("paraphraseBox"));
    paraphraseBox->setReadOnly(true);
    paraphraseBox->setFont(QFont(QStringLiteral("Arial"), 15));
    paraphraseBox->setStyleSheet(
        QStringLiteral("color: rgb(0,0,0);border: 1.2px solid rgb(14 , 150 , 254);"));
    // Tab stops there (the keys scroll a long meaning): a frame shows it.
    FocusRing::install(paraphraseBox);

    // An instruction is read whole: on a small screen it wraps onto more
    // lines, and the layout gives its row the height they take.
    hintLabel = new QLabel(QStringLiteral(
                               "若当前单词已掌握，请在右边勾选\r\n(提示：勾选后，以后将不再出现此掌握单词)"),
                           this);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setFont(UiState::uiFont);
    hintLabel->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    hintLabel->setAlignment(Qt::AlignCenter);
    hintLabel->setWordWrap(true);

    markButton = new QPushButton(this);
    markButton->setObjectName(QStringLiteral("markButton"));
    markButton->setFlat(true);
    markButton->setStyleSheet(QStringLiteral("background-color:transparent"));
    markButton->setIconSize(QSize(52, 52));
    markButton->setFocusPolicy(Qt::NoFocus);
    markButton->setCursor(Qt::PointingHandCursor);
    setMarkIcon(false);

    previousButton = new QPushButton(QStringLiteral("上一个"), this);
    previousButton->setObjectName(QStringLiteral("previousButton"));
    previousButton->setFont(UiState::uiFont);
    previousButton->setCursor(Qt::PointingHandCursor);
    nextButton = new QPushButton(QStringLiteral("下一个"), this);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setFont(UiState::uiFont);
    nextButton->setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(5);
    layout->addLayout(row({progressLabel}));
    layout->addStretch();
    layout->addLayout(row({wordLabel}));
    layout->addStretch();
    layout->addLayout(row({paraphraseBox}));
    layout->addLayout(row({hintLabel, markButton, previousButton, nextButton}));
    layout->addSpacing(5);
}

QString BeiDanCi::wordText() const
{
    return wordLabel->text();
}

QString BeiDanCi::progressText() const
{
    return progressLabel->text();
}

void BeiDanCi::showCurrentWord()
{
    shownWord = DrillState::words.value(DrillState::position);
    wordLabel->setText(shownWord);
    paraphraseBox->setText(DrillState::paraphrases.value(DrillState::position));
}

void BeiDanCi::writeProgress()
{
    progressLabel->setText(
        progressLine(DrillState::position, DrillState::unmasteredCount, DrillState::totalCount));
}

void BeiDanCi::setMarkIcon(bool marked)
{
    markShown = marked;
    markButton->setIcon(sharedIcon(marked ? QStringLiteral(":/image/checkbox_checked.png")
                                          : QStringLiteral(":/image/checkbox_unchecked.png")));
}

// Acts on shownWord rather than on the entry at the shared position, which another drill window
// may have moved.
void BeiDanCi::CheckBox_clicked()
{
    if (shownWord.isEmpty())
        return;
    const bool mark = DrillState::currentMarked == 0;
    // The icon follows the database: a failed write leaves both as they were.
    const RecordWrite marked = VocabularyStore::setDrillMark(shownWord, mark);
    if (!marked) {
        showRecordWriteFailure(marked, RecordItem::WordDrill);
        return;
    }
    // A second click replaces the word's earlier entry: mark then unmark leaves false, and if the
    // word is still listed the next step drops nothing for it.
    DrillState::marksSinceLoad.insert(shownWord, mark);
    setMarkIcon(mark);
    DrillState::currentMarked = mark ? 1 : 0;
}

// The caller passes the place it wants, which may lie past the end. Marks are applied before the
// clamp because they can shorten the list, and the clamp comes before the display so that the
// place names an entry.
void BeiDanCi::moveTo(int position, const QString &messageWhenEmpty)
{
    DrillState::position = position;
    DrillState::currentMarked = 0;
    setMarkIcon(false);
    applyMarksSinceLoad();
    clampPosition();
    if (!DrillState::words.isEmpty()) {
        showCurrentWord();
    } else {
        writeProgress();
        showMessageBoxOfKind(messageWhenEmpty, 0);
        return;
    }
    writeProgress();
}

// A marked word needs no correction here, since the entries before its row keep their index when
// it leaves. With a, b, c at place 1 and b marked, the target 0 shows a.
void BeiDanCi::btn_sure_clicked1()
{
    if (DrillState::position <= 0) {
        showMessageBoxOfKind(firstWordMessage, 0);
        return;
    }
    moveTo(DrillState::position - 1, firstWordMessage);
}

// With a, b, c at place 0, an unmarked a gives the target 1, which is b. A marked a gives the
// target 0, which is also b once a has left; adding 1 there would skip b.
void BeiDanCi::btn_sure_clicked2()
{
    const int count = DrillState::words.size();
    // An empty list ends here too, as count - 1 is then -1.
    if (DrillState::position >= count - 1) {
        if (DrillState::currentMarked == 1)
            DrillState::position = qMax(0, DrillState::position - 1);
        DrillState::currentMarked = 0;
        showMessageBoxOfKind(lastWordMessage, 0);
        return;
    }
    // A marked word leaves the list at the load, so the next word takes its place.
    moveTo(DrillState::currentMarked == 1 ? DrillState::position : DrillState::position + 1, lastWordMessage);
}
