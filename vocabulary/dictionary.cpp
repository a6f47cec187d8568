/*
 * Looks up the text of the search line online, shows the answer and adds entries to the word or
 * sentence book. A change of the line runs queryWord(), which passes the text to YoudaoAPI through
 * lookUp(); the reply comes back by signal to processingData() or showLookupFailure(). The
 * pronunciation links and phonetics travel beside the signal in the shared WordLookup values,
 * which queryWord() clears before a new request. addEntry() uses an answer only when the text it
 * was requested for equals the entry being added.
 */
#include "vocabulary/dictionary.h"

#include "platform/richtextfilter.h"
#include "question/questionscreen.h"
#include "rules/dictionaryanswer.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "store/vocabularystore.h"
#include "ui/focusring.h"
#include "ui/messagebox.h"
#include "ui/outsidetextbrowser.h"
#include "ui/recordfailurebox.h"
#include "ui/screengeometry.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"
#include "ui/windowkeys.h"
#include "vocabulary/confirmationtoast.h"
#include "vocabulary/paraphrase.h"
#include "vocabulary/pronunciationmodule.h"
#include "vocabulary/pronunciationplayer.h"
#include "vocabulary/wordlookup.h"
#include "vocabulary/youdaoapi.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

// Exact, case-sensitive names: on any other screen the constructor does not follow the parent's
// text selection.
bool isQuestionScreen(const QString &screen)
{
    return screen == QLatin1String("test") || screen == QLatin1String("practice")
           || screen == QLatin1String("test_Jiexi") || screen == QLatin1String("practice_Jiexi");
}

// A phonetic of the answer as its label shows it. Phonetics are a few
// characters; whatever an answer holds beyond that is not shown.
QString phoneticText(const QString &phonetic)
{
    constexpr int maxPhoneticChars = 64;
    // Cut before filtering, so the filter never handles more than 64 characters. An empty phonetic
    // still gives the brackets, with two spaces between them.
    return QStringLiteral("[ ") + RichTextFilter::withoutDirectionControls(phonetic.left(maxPhoneticChars))
           + QStringLiteral(" ]");
}

// The button takes no focus, so a click leaves the keyboard where it was and Tab skips it.
QPushButton *iconButton(QWidget *parent, const QString &icon, const QSize &iconSize)
{
    auto *button = new QPushButton(parent);
    button->setIcon(sharedIcon(icon));
    button->setIconSize(iconSize);
    button->setStyleSheet(QStringLiteral("background-color:transparent"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // Flat: a transparent background on a raised button paints black.
    button->setFlat(true);
    return button;
}

} // namespace

QString Dictionary::failureText()
{
    return QStringLiteral("网络连接失败，请重新连接网络后重新查询。");
}

Dictionary::Dictionary(QWidget *parent)
    : QDialog(parent)
{
    // Made before buildWindow(), which connects its signals and may already start a look-up
    // through it.
    dictionaryApi = new YoudaoAPI(this);
    connectRecordDatabase();
    UiState::dictionaryOpen = 1;
    buildWindow();
    const QSize screen = referenceScreenSize();
    // Needs the fixed size that buildWindow() set: on a 1920 x 1080 reference screen the 565 x 460
    // window goes to 960 - 282 = 678, 540 - 230 = 310.
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
}

Dictionary::~Dictionary()
{
    // Repeats the reset of closeEvent(), because a window destroyed along with its parent gets no
    // close event.
    UiState::dictionaryOpen = 0;
    UiState::selectedText.clear();
}

void Dictionary::buildWindow()
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(565, 460);
    setWindowTitle(QStringLiteral("在线字典（必须联网）"));
    setStyleSheet(QStringLiteral("background-color:white"));
    setAttribute(Qt::WA_DeleteOnClose);

    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    // Restrains what is typed; text put in with setText(), as by undo() and updateNum(), is not
    // rejected by it.
    searchEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[a-zA-Z0-9.,:?' ]+$")), searchEdit));
    searchEdit->setPlaceholderText(QStringLiteral("输入单词或句子"));
    searchEdit->setStyleSheet(
        QStringLiteral("border-radius:16px;background-color:rgb(137, 207, 240);color:rgb(0, 0, 0)"));
    searchEdit->setFont(UiState::uiFont);
    auto *searchButton = new QPushButton(searchEdit);
    searchButton->setFixedSize(32, 32);
    searchButton->setCursor(Qt::PointingHandCursor);
    searchButton->setToolTip(QStringLiteral("搜索"));
    // It does nothing (the line looks up as it is typed): Tab passes it by.
    searchButton->setFocusPolicy(Qt::NoFocus);
    searchButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/search_dark.png);background:transparent;}"));
    QMargins margins = searchEdit->textMargins();
    // The right margin of 32 + 5 = 37 pixels keeps long text from running under the button, which
    // the layout below pins to the right end of the line.
    searchEdit->setTextMargins(margins.left() + 8, margins.top(), searchButton->width() + 5,
                               margins.bottom());
    auto *searchLayout = new QHBoxLayout(searchEdit);
    searchLayout->addStretch();
    searchLayout->addWidget(searchButton);
    searchLayout->setSpacing(0);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    // Set before textChanged is connected, so it does not start queryWord(); the first look-up is
    // made explicitly further down.
    searchEdit->setText(UiState::selectedText);

    ukTagLabel = new QLabel(this);
    ukPhoneticLabel = new QLabel(this);
    usTagLabel = new QLabel(this);
    usPhoneticLabel = new QLabel(this);
    ukTagLabel->setObjectName(QStringLiteral("ukTagLabel"));
    ukPhoneticLabel->setObjectName(QStringLiteral("ukPhoneticLabel"));
    usTagLabel->setObjectName(QStringLiteral("usTagLabel"));
    usPhoneticLabel->setObjectName(QStringLiteral("usPhoneticLabel"));
    // The phonetics come from the answer: shown as text, never as markup
    // (a label would load the pictures of markup from any file).
    for (QLabel *label : {ukTagLabel, ukPhoneticLabel, usTagLabel, usPhoneticLabel}) {
        label->setFont(UiState::uiFont);
        label->setTextFormat(Qt::PlainText);
    }

    // Both speakers the same size: the picture's own, so it is drawn unscaled.
    const QSize speakerSize(32, 32);
    ukSoundButton = iconButton(this, QStringLiteral(":/image/laba2.png"), speakerSize);
    usSoundButton = iconButton(this, QStringLiteral(":/image/laba2.png"), speakerSize);
    ukSoundButton->setObjectName(QStringLiteral("ukSoundButton"));
    usSoundButton->setObjectName(QStringLiteral("usSoundButton"));
    ukSoundButton->hide();
    usSoundButton->hide();

    // The answer comes from outside: the view loads pictures only from the
    // program's resources and follows no link.
    resultView = new OutsideTextBrowser(this);
    resultView->setObjectName(QStringLiteral("resultView"));
    // As wide as the window's margins leave: a 560-pixel minimum would push
    // the view's right edge (and its scroll bar) past the 565-pixel window.
    resultView->setMinimumHeight(360);
    resultView->setFont(UiState::uiFont);
    resultView->setStyleSheet(
        QStringLiteral("background-color: rgb(255,255,255);color: rgb(0,0,0); border: 0px"));
    // A start picture, not an answer: answerHtml stays empty, so an entry added now gets no
    // meaning.
    resultView->setHtml(QStringLiteral("<img src=':/image/zidian.png'/>"));
    // Tab stops there (the keys scroll and copy the answer): a frame shows it.
    FocusRing::install(resultView);

    QPushButton *pictureButton = iconButton(this, QStringLiteral(":/image/search.png"), QSize(88, 30));
    addWordButton = iconButton(this, QStringLiteral(":/image/word.png"), QSize(79, 30));
    addSentenceButton = iconButton(this, QStringLiteral(":/image/sentence.png"), QSize(79, 30));
    addWordButton->setObjectName(QStringLiteral("addWordButton"));
    addSentenceButton->setObjectName(QStringLiteral("addSentenceButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    auto *firstRow = new QHBoxLayout;
    firstRow->addSpacing(5);
    firstRow->addWidget(searchEdit);
    firstRow->addSpacing(10);
    firstRow->addWidget(pictureButton);
    firstRow->addWidget(addWordButton);
    firstRow->addWidget(addSentenceButton);
    firstRow->addSpacing(5);
    layout->addLayout(firstRow);
    layout->addSpacing(5);
    auto *secondRow = new QHBoxLayout;
    secondRow->addWidget(ukSoundButton);
    secondRow->addWidget(ukPhoneticLabel);
    secondRow->addWidget(ukTagLabel);
    secondRow->addSpacing(5);
    secondRow->addWidget(usSoundButton);
    secondRow->addWidget(usPhoneticLabel);
    secondRow->addWidget(usTagLabel);
    secondRow->addStretch();
    layout->addLayout(secondRow);
    layout->addStretch();
    layout->addWidget(resultView);
    layout->addSpacing(5);

    // Copied before the shared selection is cleared below.
    const QString preselected = trimBlanks(UiState::selectedText);
    if (!searchEdit->text().isEmpty()) {
        resultView->show();
        searchEdit->setFocus(Qt::OtherFocusReason);
        lookUp(preselected);
    } else {
        usTagLabel->clear();
        setPronunciationRowVisible(false);
        resultView->show();
    }
    // The selection is used up here, so that a window opened later does not start with it again.
    UiState::selectedText.clear();

    // Despite its name this action pastes. It works together with the event filter, which keeps
    // the line edit from claiming the paste keys before the shortcut is matched.
    undoAction = new QAction(QStringLiteral("Action_undo"), this);
    undoAction->setShortcut(QKeySequence(QStringLiteral("CTRL+V")));
    searchEdit->addAction(undoAction);
    searchEdit->installEventFilter(this);
    connect(undoAction, &QAction::triggered, this, &Dictionary::undo);

    // textChanged also fires when code changes the line, so a setText() with a new text starts a
    // look-up by itself. Return repeats the look-up of an unchanged text.
    connect(searchEdit, &QLineEdit::textChanged, this, &Dictionary::queryWord);
    connect(searchEdit, &QLineEdit::returnPressed, this, &Dictionary::queryWord);
    connect(dictionaryApi, &YoudaoAPI::searchWordFinished, this, &Dictionary::processingData);
    connect(dictionaryApi, &YoudaoAPI::searchWordFailed, this, &Dictionary::showLookupFailure);
    connect(ukSoundButton, &QPushButton::clicked, this, &Dictionary::EN_btn_clicked);
    connect(usSoundButton, &QPushButton::clicked, this, &Dictionary::US_btn_clicked);
    connect(addWordButton, &QPushButton::clicked, this, &Dictionary::tianjia_danci_clicked);
    connect(addSentenceButton, &QPushButton::clicked, this, &Dictionary::tianjia_juzi_clicked);

    if (isQuestionScreen(ExamSession::currentScreen))
        followSelectionOf(parentWidget());
}

void Dictionary::followSelectionOf(QWidget *host)
{
    // The cast gives null for a null host or another kind of window, and then nothing is
    // connected. UniqueConnection keeps a repeated call from running updateNum() twice per
    // selection.
    if (auto *screen = qobject_cast<QuestionScreen *>(host))
        connect(screen, &QuestionScreen::selectedsignal, this, &Dictionary::updateNum, Qt::UniqueConnection);
}

void Dictionary::moveToHost(QWidget *host)
{
    QWidget *oldHost = parentWidget();
    if (host == oldHost)
        return;
    // Without this the old screen, if it lives on, would go on changing the search line.
    if (auto *screen = qobject_cast<QuestionScreen *>(oldHost))
        disconnect(screen, &QuestionScreen::selectedsignal, this, &Dictionary::updateNum);
    // A new parent hides a window; it stays where the candidate put it.
    const QPoint at = pos();
    const bool shown = isVisible();
    // The flags are passed again because setParent() with the parent alone drops the window type
    // and would embed the dialog in the host as a plain child widget.
    setParent(host, windowFlags());
    move(at);
    if (shown)
        show();
    followSelectionOf(host);
    // Closed later, it gives the keys to the screen it is with by then.
    returnKeysTo(this, host);
}

Dictionary *Dictionary::openWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // A closed window is only waiting to be deleted.
        auto *dictionary = qobject_cast<Dictionary *>(window);
        if (dictionary && dictionary->isVisible())
            return dictionary;
    }
    return nullptr;
}

QString Dictionary::inputText() const
{
    return searchEdit->text();
}

void Dictionary::setPronunciationRowVisible(bool visible)
{
    // The casts give the list one element type, which the loop needs to deduce it from buttons and
    // labels.
    for (QWidget *widget : {static_cast<QWidget *>(ukSoundButton), static_cast<QWidget *>(ukPhoneticLabel),
                            static_cast<QWidget *>(ukTagLabel), static_cast<QWidget *>(usSoundButton),
                            static_cast<QWidget *>(usPhoneticLabel), static_cast<QWidget *>(usTagLabel)}) {
        widget->setVisible(visible);
    }
}

void Dictionary::hideResult()
{
    // The kept answer is not cleared here. That does no harm to a later add, as addEntry()
    // compares answeredText with the entry first.
    dictionaryApi->cancel();
    usTagLabel->clear();
    setPronunciationRowVisible(false);
    resultView->hide();
}

void Dictionary::lookUp(const QString &text)
{
    // Recorded before the request goes out, because processingData() marks the arriving answer
    // with it. It is trimmed while the request gets the text as given, so blanks around the text
    // do not count as a different text.
    requestedText = trimBlanks(text);
    dictionaryApi->searchWord(text);
}

void Dictionary::lookUpTrimmedOrHide()
{
    // A line of blanks counts as empty here, whereas queryWord() hides the result only for a line
    // with no characters at all.
    if (!trimBlanks(searchEdit->text()).isEmpty()) {
        resultView->show();
        searchEdit->setFocus(Qt::OtherFocusReason);
        lookUp(searchEdit->text());
    } else {
        hideResult();
    }
}

void Dictionary::queryWord()
{
    // Drops the links and phonetics of the previous word first, so the sound buttons cannot play
    // them for the new text. The buttons stay hidden until an answer brings links.
    WordLookup::clear();
    setPronunciationRowVisible(false);
    searchEdit->setFocus(Qt::OtherFocusReason);
    if (searchEdit->text().isEmpty()) {
        hideResult();
        return;
    }
    lookUp(searchEdit->text());
}

// The base class is not called, so QDialog's own handling, which rejects on Escape and clicks the
// default button on Enter, does not happen.
void Dictionary::keyPressEvent(QKeyEvent *event)
{
    // Escape and every other key stay here: only the close button closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        lookUpTrimmedOrHide();
}

void Dictionary::closeEvent(QCloseEvent *event)
{
    // Reset at once: with WA_DeleteOnClose the destructor runs only later, from the event loop.
    UiState::dictionaryOpen = 0;
    UiState::selectedText.clear();
    event->accept();
}

bool Dictionary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == searchEdit && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        // Before matching shortcuts Qt offers the key to the focused widget, and a line edit would
        // accept it as its own paste. Left ignored and stopped here, the key goes on to the
        // shortcut of undoAction.
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Dictionary::undo()
{
    // Replaces the whole line instead of inserting at the cursor. A text that differs from the
    // line's starts its look-up through textChanged.
    searchEdit->setText(QApplication::clipboard()->text(QClipboard::Clipboard));
    resultView->show();
}

void Dictionary::updateNum()
{
    // When the selection equals the line's text textChanged stays silent, so the explicit call
    // below is what looks it up again.
    searchEdit->setText(UiState::selectedText);
    lookUpTrimmedOrHide();
}

void Dictionary::processingData(QString name, QString ukLink, QString usLink, QString html)
{
    // A cut from an answer without <pron> holds the XML declaration.
    if (ukLink.contains(QLatin1String("version"))) {
        // The link and its phonetic are dropped together: first is the British pair, last the
        // American one.
        ukLink.clear();
        WordLookup::firstPhonetic.clear();
    }
    if (usLink.contains(QLatin1String("version"))) {
        usLink.clear();
        WordLookup::lastPhonetic.clear();
    }
    if (!ukLink.isEmpty() || !usLink.isEmpty()) {
        ukTagLabel->setText(QStringLiteral("[英]"));
        usTagLabel->setText(QStringLiteral("[美]"));
        usPhoneticLabel->setText(phoneticText(WordLookup::lastPhonetic));
        ukPhoneticLabel->setText(phoneticText(WordLookup::firstPhonetic));
        // Shows all six widgets, so the button of a missing link has to be hidden after this call,
        // not before.
        setPronunciationRowVisible(true);
        resultView->show();
        if (ukLink.isEmpty())
            ukSoundButton->hide();
        if (usLink.isEmpty())
            usSoundButton->hide();
    }
    // With a link the labels were filled just above and give, for example, "[ a ] [ b ]". Without
    // one they may still hold the phonetics of an earlier word, so nothing is taken from them.
    answerPhonetic = ukLink.isEmpty() && usLink.isEmpty()
                         ? QString()
                         : ukPhoneticLabel->text() + QLatin1Char(' ') + usPhoneticLabel->text();
    resultView->setHtml(html);
    // The answer and the text it belongs to change together; addEntry() relies on the pair
    // matching.
    answerHtml = html;
    answeredText = requestedText;
    // A space inside the trimmed name means several words: "look up" hides the row again, " apple
    // " does not. answerPhonetic keeps its value either way.
    if (trimBlanks(name).contains(QLatin1Char(' ')))
        setPronunciationRowVisible(false);
}

void Dictionary::showLookupFailure()
{
    // Forgets the earlier answer, so an add made while the failure text is on view stores neither
    // a meaning nor a phonetic.
    answerHtml.clear();
    answeredText.clear();
    answerPhonetic.clear();
    resultView->setText(failureText());
    resultView->show();
}

void Dictionary::play(const QString &link)
{
    // An empty result means there is nothing playable in the link, and no player is created for
    // it.
    const QUrl url = playablePronunciationUrl(link);
    if (url.isEmpty())
        return;
    // Tied to the window: a sound still playing stops when it closes.
    if (!player)
        player = PronunciationModule::createPlayer(this);
    // Still null when no player could be created; the next click then tries again.
    if (player)
        player->play(url);
}

void Dictionary::EN_btn_clicked()
{
    // Read at the time of the click, from the values queryWord() clears when the text changes.
    play(WordLookup::firstPronUrl);
}

void Dictionary::US_btn_clicked()
{
    play(WordLookup::lastPronUrl);
}

void Dictionary::tianjia_danci_clicked()
{
    addEntry(AddVariant::DictionaryWord);
}

void Dictionary::tianjia_juzi_clicked()
{
    addEntry(AddVariant::DictionarySentence);
}

void Dictionary::addEntry(AddVariant variant)
{
    const EntryCheck check = checkEntry(searchEdit->text(), variant);
    if (!check.accepted) {
        // The window may be closed and deleted while the message box is open, so the guarded
        // pointer is tested before the line is touched. Clearing the line runs queryWord(), which
        // hides the result.
        QPointer<Dictionary> self(this);
        showMessageBoxOfKind(check.message, 2);
        if (self && check.clearLine)
            searchEdit->clear();
        return;
    }
    // Only the answer to this very text gives a meaning: never the failure
    // text, the picture or the answer to an earlier text.
    const bool answered = !answerHtml.isEmpty() && answeredText == check.entry;
    // If the view still shows the answer to "run" while the line already reads "runs", the entry
    // is added without a meaning.
    const QString paraphrase = answered ? paraphraseFromAnswerHtml(answerHtml) : QString();
    const bool word = addsToWordBook(variant);
    // Sentences carry no phonetic, even when the answer had one.
    const QString phonetic = word && answered ? answerPhonetic : QString();
    RecordWrite failure;
    // The stored form is made only here; the comparison above uses the checked entry itself. Any
    // result other than Present or Added is reported as a failed write, with the details left in
    // `failure`.
    const VocabularyStore::AddResult result =
        VocabularyStore::addBookEntry(word ? VocabularyStore::Book::Words : VocabularyStore::Book::Sentences,
                                      storedEntryForm(check.entry), paraphrase, phonetic, &failure);
    if (result == VocabularyStore::AddResult::Present) {
        showMessageBoxOfKind(presentMessage(variant), 0);
    } else if (result == VocabularyStore::AddResult::Added) {
        auto *timer = ConfirmationToast::show(this, addedToastText(variant),
                                              [this](ConfirmationToast *fired) { timerDone(fired); });
        // These follow the latest toast only. After a second quick add the earlier toast still
        // ends by its own timer, and the guarded pointers become null when their objects are
        // deleted.
        toastTimer = timer;
        toast = timer->toast();
        toastLabel = timer->label();
    } else {
        showRecordWriteFailure(failure, word ? RecordItem::WordBook : RecordItem::SentenceBook);
    }
}

void Dictionary::timerDone(ConfirmationToast *fired)
{
    // Works on the timer that fired, not on toastTimer, which may already belong to a newer toast.
    ConfirmationToast::finishFiredTimer(fired);
}
