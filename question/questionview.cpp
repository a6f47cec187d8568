#include "question/questionview.h"

#include "rules/irlayouts.h"
#include "rules/sectionflow.h"
#include "store/answercheck.h"
#include "store/appconfig.h"
#include "ui/elidedbutton.h"
#include "ui/elidedcombobox.h"
#include "ui/focusring.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"
#include "ui/wheelguard.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString chosenTabStyle =
    QStringLiteral("QPushButton{ color:rgb(0,0,0); background-color:rgba(14 , 150 , 254 , 20%); "
                   "border: 1.2px solid rgba(14 , 150 , 254 , 20%); border-radius:8px;}");
const QString plainTabStyle = QStringLiteral(
    "QPushButton{ color:black;background-color: transparent;border: 1.2px solid rgb(0 , 0 , 0);"
    "border-radius:8px;}QPushButton:hover{ color:rgb(255,255,255); "
    "background-color:rgba(14 , 150 , 254 , 20%); border: 1.2px solid rgba(14 , 150 , 254 , 20%); "
    "border-radius:8px;}");
// On the box alone: a bare rule would also reach its pop-up list.
// The analysis viewers show the candidate's drop-down choices disabled: the
// greyed box says they cannot be changed, the text must still read.
// The box the keys go to wears the dark frame of the program's focused
// controls; its padding gives way to the frame at the sides, so the choice
// stays put. Above and below it keeps the program's padding: its open list
// takes its margins from there, when it is laid out and when it opens, and
// a padding that changed with the keys left the list short of its entries.
const QString comboStyle =
    QStringLiteral("QComboBox{border: 1px solid rgb(0 , 0 , 0);border-radius:5px;}"
                   "QComboBox:focus{border: 2px solid rgb(10, 31, 51);padding: 1px 17px 1px 2px;}"
                   "QComboBox:disabled{color: rgb(51, 51, 51);background-color: rgb(242, 242, 242);}");
const QString paneStyle =
    QStringLiteral("background-color: rgb(255, 255, 255);border-width:0;border-style:outset");
const QString correctOptionStyle = QStringLiteral("background-color: rgb(255, 0, 0);");
const QString otherOptionStyle = QStringLiteral("background-color: rgb(255, 255, 255);");
const QString fillInHintText = QStringLiteral("请输入答案(输入格式示例：0.25或者1/4)");
const QString letters = QStringLiteral("ABCDEF");

const QChar hashSeparator = QLatin1Char('#');

// The size a picture of the passage asks for, kept on its format once it
// has been drawn smaller.
const int kAskedWidth = QTextFormat::UserProperty + 1;
const int kAskedHeight = QTextFormat::UserProperty + 2;

// The size of a picture the document holds or loads, empty when unknown.
QSizeF pictureSize(QTextDocument *document, const QString &name)
{
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.canConvert<QImage>() && !resource.value<QImage>().isNull())
        return resource.value<QImage>().size();
    if (resource.canConvert<QPixmap>() && !resource.value<QPixmap>().isNull())
        return resource.value<QPixmap>().size();
    if (resource.type() == QVariant::ByteArray)
        return QImage::fromData(resource.toByteArray()).size();
    return QSizeF();
}

void setRed(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

// The style's menu-like pop-up draws the highlighted entry without the
// style sheet's colours (white on white inside the white panes); plain view
// items take them.
void usePlainItems(QComboBox *box)
{
    box->setItemDelegate(new QStyledItemDelegate(box));
}

bool isOptionLetter(const QString &text)
{
    return text.size() == 1 && text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('E');
}

// `heading` broken at its blanks into lines of at most `room` pixels; a
// word longer than that ends with "…" (and `cut` is set).
QStringList headingLines(const QString &heading, int room, const QFontMetrics &metrics, bool *cut)
{
    QStringList lines;
    QString line;
    for (const QString &word : heading.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    for (QString &shown : lines) {
        if (metrics.horizontalAdvance(shown) > room) {
            shown = metrics.elidedText(shown, Qt::ElideRight, room);
            *cut = true;
        }
    }
    return lines;
}

// Letters a cut heading word keeps before its "…"; a word one letter longer
// shows whole, as its "…" would take that letter's room anyway.
constexpr int kHeadingWordStart = 4;

// The room `word` needs in a heading to show at least its first letters:
// all of it when it is short.
int headingWordStartWidth(const QString &word, const QFontMetrics &metrics)
{
    if (word.size() <= kHeadingWordStart + 1)
        return metrics.horizontalAdvance(word);
    const int letters = kHeadingWordStart + 1; // with the "…"
    int width = metrics.horizontalAdvance(word.left(kHeadingWordStart) + QChar(0x2026));
    // elidedText wants a pixel or two more than the advance of what it draws.
    for (int more = 0; more < 4 && metrics.elidedText(word, Qt::ElideRight, width).size() < letters; ++more)
        ++width;
    return width;
}

// What a header section keeps beside its text (the style sheet's padding
// and rule), and a pixel for glyphs measured in fractions.
int headingMargin(QHeaderView *header)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.rect = QRect(0, 0, 1000, header->height());
    const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    return option.rect.width() - label.width() + 1;
}

} // namespace

QuestionView::QuestionView(QuestionTable table, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_mode(mode)
    , yesNo{QString(), QString(), QString()}
    , twoPart{QString(), QString()} // Shared, never rebuilt: a fresh icon per question or per screen would
    // leave new pixmaps in Qt's pixmap cache every time.
    , normalIcon(sharedIcon(QStringLiteral(":/image/radio_normal.png")))
    , selectedIcon(sharedIcon(QStringLiteral(":/image/radio_selected.png")))
{
    setObjectName(QStringLiteral("questionView"));
    build();
    clear();
}

QuestionView::~QuestionView() = default;

QPushButton *QuestionView::makeButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(normalIcon);
    button->setIconSize(QSize(30, 30));
    return button;
}

QLabel *QuestionView::makeLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setFont(UiState::readingFont);
    return label;
}

void QuestionView::build()
{
    // Passage side.
    passageArea = new QScrollArea(this);
    passageArea->setObjectName(QStringLiteral("passageArea"));
    passageArea->setStyleSheet(paneStyle);
    passageArea->setWidgetResizable(true);
    FocusRing::install(passageArea);
    auto *passageWidget = new QWidget;
    auto *passageColumn = new QVBoxLayout(passageWidget);
    passageColumn->setSpacing(0);

    for (int i = 0; i < 2; ++i) {
        auto *tab = new ElidedButton(passageWidget);
        tab->setObjectName(QStringLiteral("sourceTab%1").arg(i + 1));
        tab->setFont(UiState::largeFont);
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setStyleSheet(i == 0 ? chosenTabStyle : plainTabStyle);
        sourceTabs << tab;
    }
    tabRow = new QHBoxLayout;
    tabRow->addWidget(sourceTabs[0]);
    tabRow->addSpacing(20);
    tabRow->addWidget(sourceTabs[1]);
    tabRow->addStretch();

    passageView = new QTextBrowser(passageWidget);
    passageView->setObjectName(QStringLiteral("passageView"));
    passageView->setAlignment(Qt::AlignTop);
    passageView->setFont(UiState::readingFont);
    passageView->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);border-width:0;"));
    passageView->viewport()->installEventFilter(this);
    // The panes and the passage take Tab, since the keys scroll them: they
    // show it with a frame over their edge.
    FocusRing::install(passageView);

    tableTextAbove = makeLabel(QStringLiteral("tableTextAbove"), passageWidget);
    tableTextBelow = makeLabel(QStringLiteral("tableTextBelow"), passageWidget);
    tableTextAbove->setContentsMargins(0, 0, 0, 8);
    sortByLabel = makeLabel(QStringLiteral("sortByLabel"), passageWidget);
    sortByLabel->setText(QStringLiteral("Sort By:"));
    sortByLabel->setWordWrap(false); // a caption, not prose
    // A long heading in the box gives way to the pane's width.
    sortBox = new ElidedComboBox(passageWidget);
    sortBox->setObjectName(QStringLiteral("sortBox"));
    sortBox->setFont(UiState::readingFont);
    sortBox->setStyleSheet(comboStyle);
    usePlainItems(sortBox);
    // A wheel turned to scroll the passage never re-sorts the table, even
    // right after the candidate sorted it.
    WheelGuard::install(sortBox);
    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(sortByLabel);
    sortRow->addStretch();
    sortRow->addWidget(sortBox);

    dataTable = new QTableWidget(passageWidget);
    dataTable->setObjectName(QStringLiteral("dataTable"));
    dataTable->setContextMenuPolicy(Qt::CustomContextMenu);
    dataTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dataTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    dataTable->setSelectionMode(QAbstractItemView::SingleSelection);
    dataTable->setFocusPolicy(Qt::NoFocus);
    dataTable->verticalHeader()->hide();
    dataTable->horizontalHeader()->setFixedHeight(30);
    dataTable->horizontalHeader()->setHighlightSections(false);
    dataTable->verticalHeader()->setDefaultSectionSize(30);
    dataTable->setAlternatingRowColors(true);
    dataTable->setMinimumHeight(200);
    dataTable->setStyleSheet(UiState::styleSheet);
    dataTable->horizontalHeader()->setStretchLastSection(true);
    // The style's least section is as wide as the font's widest glyph: a few
    // columns of it would not fit a narrow pane.
    dataTable->horizontalHeader()->setMinimumSectionSize(20);
    // The table is as tall as its rows and as wide as its pane: long
    // headings wrap, and columns wider than the pane scroll into view.
    dataTable->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    dataTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dataTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    dataTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dataTable->installEventFilter(this);

    passageColumn->addLayout(tabRow);
    passageColumn->addWidget(passageView, 1);
    passageColumn->addWidget(tableTextAbove);
    passageColumn->addLayout(sortRow);
    passageColumn->addWidget(dataTable);
    passageColumn->addWidget(tableTextBelow);
    passageColumn->addStretch(0);
    passageArea->setWidget(passageWidget);
    passageArea->viewport()->installEventFilter(this);

    // Question side.
    questionArea = new QScrollArea(this);
    questionArea->setObjectName(QStringLiteral("questionArea"));
    questionArea->setStyleSheet(paneStyle);
    questionArea->setWidgetResizable(true);
    FocusRing::install(questionArea);
    auto *questionWidget = new QWidget;
    questionColumn = new QVBoxLayout(questionWidget);
    questionColumn->setSpacing(0);

    questionLabel = makeLabel(QStringLiteral("questionLabel"), questionWidget);
    questionLabel->setContentsMargins(0, 0, 0, 8);
    questionColumn->addWidget(questionLabel); // 0
    for (int i = 0; i < 3; ++i) {
        dropDownLabels << makeLabel(QStringLiteral("dropDownLabel%1").arg(i + 1), questionWidget);
        if (i < 2) {
            auto *box = new ElidedComboBox(questionWidget);
            box->setObjectName(QStringLiteral("dropDown%1").arg(i + 1));
            box->setFont(UiState::readingFont);
            box->setStyleSheet(comboStyle);
            usePlainItems(box);
            // Nor does one turned to scroll the question change an answer,
            // chosen or not.
            WheelGuard::install(box);
            dropDowns << box;
        }
    }
    questionColumn->addWidget(dropDownLabels[0]); // 1
    questionColumn->addWidget(dropDowns[0]);      // 2
    questionColumn->addWidget(dropDownLabels[1]); // 3
    questionColumn->addWidget(dropDowns[1]);      // 4
    questionColumn->addWidget(dropDownLabels[2]); // 5

    // Each option row, and each grid, sits on a widget of its own: a hidden
    // widget takes no room, while an empty layout would keep its margins.
    for (int i = 0; i < 5; ++i) {
        auto *rowWidget = new QWidget(questionWidget);
        rowWidget->setObjectName(QStringLiteral("optionRow") + letters.at(i));
        QPushButton *button = makeButton(QString(letters.at(i)), rowWidget);
        QLabel *label = makeLabel(QStringLiteral("optionLabel") + letters.at(i), rowWidget);
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(10, 10, 10, 10);
        row->addWidget(button, 0, Qt::AlignTop);
        row->addSpacing(5);
        row->addWidget(label, 1);
        optionButtons << button;
        optionLabels << label;
        optionRowWidgets << rowWidget;
        questionColumn->addWidget(rowWidget); // 6..10
    }

    fillInRow = new QWidget(questionWidget);
    fillInRow->setObjectName(QStringLiteral("fillInRow"));
    fillInEdit = new QLineEdit(fillInRow);
    fillInEdit->setObjectName(QStringLiteral("fillInEdit"));
    fillInEdit->setMinimumHeight(40);
    fillInEdit->setFixedWidth(80);
    fillInEdit->setFont(UiState::uiFont);
    fillInEdit->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);border-width:1;"));
    fillInHint = new QLabel(fillInHintText, fillInRow);
    fillInHint->setObjectName(QStringLiteral("fillInHint"));
    fillInHint->setMinimumSize(320, 40);
    fillInHint->setFont(UiState::uiFont);
    auto *fillInLayout = new QHBoxLayout(fillInRow);
    fillInLayout->setContentsMargins(10, 10, 10, 10);
    fillInLayout->addWidget(fillInEdit);
    fillInLayout->addSpacing(5);
    fillInLayout->addWidget(fillInHint);
    fillInLayout->addStretch();
    questionColumn->addWidget(fillInRow);

    yesNoPanel = new QWidget(questionWidget);
    yesNoPanel->setObjectName(QStringLiteral("yesNoPanel"));
    auto *yesNoGrid = new QGridLayout(yesNoPanel);
    yesNoGrid->setHorizontalSpacing(10);
    yesNoGrid->setVerticalSpacing(10);
    yesNoGrid->setContentsMargins(10, 10, 10, 10);
    for (int i = 0; i < 2; ++i) {
        QLabel *heading = makeLabel(QStringLiteral("yesNoHeading%1").arg(i + 1), yesNoPanel);
        if (i == 1)
            setRed(heading);
        yesNoHeadings << heading;
        yesNoGrid->addWidget(heading, 0, i);
    }
    for (const char *prefix : {"Y", "N"}) {
        for (int k = 1; k <= 3; ++k) {
            QPushButton *button = makeButton(QLatin1String(prefix) + QString::number(k), yesNoPanel);
            yesNoButtons << button;
            yesNoGrid->addWidget(button, k, prefix[0] == 'Y' ? 0 : 1);
        }
    }
    for (int k = 1; k <= 3; ++k) {
        QLabel *statement = makeLabel(QStringLiteral("statementLabel%1").arg(k), yesNoPanel);
        statementLabels << statement;
        yesNoGrid->addWidget(statement, k, 2, 1, 30);
    }
    questionColumn->addWidget(yesNoPanel);

    twoPartPanel = new QWidget(questionWidget);
    twoPartPanel->setObjectName(QStringLiteral("twoPartPanel"));
    auto *twoPartGrid = new QGridLayout(twoPartPanel);
    twoPartGrid->setHorizontalSpacing(10);
    twoPartGrid->setVerticalSpacing(10);
    twoPartGrid->setContentsMargins(10, 10, 10, 10);
    for (int i = 0; i < 3; ++i) {
        QLabel *heading = makeLabel(QStringLiteral("twoPartHeading%1").arg(i + 1), twoPartPanel);
        if (i == 1)
            setRed(heading);
        twoPartHeadings << heading;
        // The heading over the option texts is as wide as they are.
        if (i == 2)
            twoPartGrid->addWidget(heading, 0, i, 1, 30);
        else
            twoPartGrid->addWidget(heading, 0, i);
    }
    for (int column = 1; column <= 2; ++column) {
        for (int i = 0; i < 6; ++i) {
            QPushButton *button = makeButton(letters.at(i) + QString::number(column), twoPartPanel);
            twoPartButtons << button;
            twoPartGrid->addWidget(button, i + 1, column - 1);
        }
    }
    for (int i = 0; i < 6; ++i) {
        QLabel *label = makeLabel(QStringLiteral("twoPartOptionLabel") + letters.at(i), twoPartPanel);
        twoPartOptionLabels << label;
        twoPartGrid->addWidget(label, i + 1, 2, 1, 30);
    }
    questionColumn->addWidget(twoPartPanel);
    questionColumn->addStretch();
    questionArea->setWidget(questionWidget);

    auto *panes = new QHBoxLayout(this);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    panes->addWidget(passageArea);
    panes->addSpacing(10);
    panes->addWidget(questionArea);

    for (QPushButton *button : qAsConst(optionButtons))
        connect(button, &QPushButton::clicked, this, [this, button] { xuanxiang_clicked(button); });
    for (QPushButton *button : qAsConst(yesNoButtons))
        connect(button, &QPushButton::clicked, this, [this, button] { IR_4_btn_clicked(button); });
    for (QPushButton *button : qAsConst(twoPartButtons))
        connect(button, &QPushButton::clicked, this, [this, button] { IR_3_btn_clicked(button); });
    connect(sortBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QuestionView::IR_4_combobox_sort_by_change);
    connect(sourceTabs[0], &QPushButton::clicked, this, &QuestionView::IR_RC_01_btn_1_clicked);
    connect(sourceTabs[1], &QPushButton::clicked, this, &QuestionView::IR_RC_01_btn_2_clicked);
    connect(fillInEdit, &QLineEdit::textEdited, this, &QuestionView::fillInEdited);
    connect(passageView, &QTextBrowser::cursorPositionChanged, this, [this] {
        const QTextCursor cursor = passageView->textCursor();
        emit passageSelectionChanged(cursor.hasSelection() ? cursor.selectedText() : QString());
    });
}

// ---------------------------------------------------------------- loading

RecordReadOutcome QuestionView::load(int testId, int qNumber)
{
    const RecordRead<QuestionRecord> row = QuestionStore::loadQuestion(m_table, testId, qNumber);
    if (!row)
        clear();
    else
        showQuestion(*row);
    return row;
}

void QuestionView::clear()
{
    showQuestion(QuestionRecord());
}

void QuestionView::showQuestion(const QuestionRecord &question)
{
    m_question = question;
    QuestionRecord &q = m_question;

    // An Integrated Reasoning question without a shared passage shows its
    // own text in the passage pane.
    if (isIr() && q.questionRefId == 0) {
        q.passage = q.question;
        q.question.clear();
    }
    for (QString *text :
         {&q.passage, &q.question, &q.answerA, &q.answerB, &q.answerC, &q.answerD, &q.answerE})
        *text = SectionFlow::rewriteImagePaths(*text, AppConfig::appDir);

    // A stored letter is marked; a typed or Integrated Reasoning answer
    // shows in its own controls.
    showChosenOption(q.personalAnswer);
    fillInEdit->setText(chosenOption.isEmpty() ? q.personalAnswer : QString());

    render();
    // The question pane is never narrower than its content: the passage
    // pane gives way (its prose wraps, its table wraps or cuts its headings
    // and scrolls its cells), while the question side would have to scroll
    // sideways. Its earlier width (another layout's) says nothing of this
    // question's.
    QWidget *content = questionArea->widget();
    questionArea->setMinimumWidth(content->minimumSizeHint().width() + 2 * questionArea->frameWidth()
                                  + questionArea->verticalScrollBar()->sizeHint().width());
    applyMode();
    scrollToTop();
}

void QuestionView::render()
{
    for (QComboBox *box : {dropDowns[0], dropDowns[1], sortBox}) {
        const QSignalBlocker blocker(box);
        box->clear();
    }
    tableRows.clear();

    QList<QWidget *> controls{questionLabel, passageArea, sortByLabel, tableTextAbove, tableTextBelow,
                              sortBox,       dataTable,   fillInRow,   yesNoPanel,     twoPartPanel};
    for (QLabel *label : qAsConst(optionLabels))
        controls << label;
    for (QPushButton *button : qAsConst(optionButtons))
        controls << button;
    for (QPushButton *button : qAsConst(yesNoButtons))
        controls << button;
    for (QLabel *label : qAsConst(yesNoHeadings))
        controls << label;
    for (QLabel *label : qAsConst(statementLabels))
        controls << label;
    for (ElidedButton *tab : qAsConst(sourceTabs))
        controls << tab;
    for (QLabel *label : qAsConst(dropDownLabels))
        controls << label;
    for (QComboBox *box : qAsConst(dropDowns))
        controls << box;
    for (QPushButton *button : qAsConst(twoPartButtons))
        controls << button;
    for (QLabel *label : qAsConst(twoPartOptionLabels))
        controls << label;
    for (QLabel *label : qAsConst(twoPartHeadings))
        controls << label;
    for (QWidget *row : qAsConst(optionRowWidgets))
        controls << row;
    for (QWidget *control : qAsConst(controls))
        control->hide();
    // No marker of an earlier question stays behind, shown or not.
    for (QPushButton *button : qAsConst(yesNoButtons))
        button->setIcon(normalIcon);
    for (QPushButton *button : qAsConst(twoPartButtons))
        button->setIcon(normalIcon);

    const QuestionRecord &q = m_question;
    passageView->setText(q.passage);
    fitPassagePictures();
    questionLabel->setText(q.question);
    const QString options[5] = {q.answerA, q.answerB, q.answerC, q.answerD, q.answerE};
    for (int i = 0; i < 5; ++i)
        optionLabels[i]->setText(options[i]);

    // Option rows stay at places 6 to 10 of the question column; a layout
    // that does not use them hides them.
    m_optionRowsInColumn = true;
    if (!isIr()) {
        const bool hasPassage = !passageView->toPlainText().trimmed().isEmpty();
        passageView->setVisible(hasPassage);
        passageArea->setVisible(hasPassage);
    } else {
        passageArea->show();
        passageView->show();
        m_optionRowsInColumn = typeHas("IR-RC-02");
    }

    if (!q.answerA.isEmpty()) {
        questionLabel->setVisible(!questionLabel->text().isEmpty() || !isIr());
        if (m_optionRowsInColumn) {
            for (int i = 0; i < 5; ++i) {
                optionRowWidgets[i]->show();
                optionLabels[i]->show();
                optionButtons[i]->show();
            }
        }
    } else if (m_table != QuestionTable::Mock && !isIr() && q.answerId != 0) {
        // The practice tables' questions without options take a typed answer.
        questionLabel->show();
        fillInRow->show();
    }

    if (!isIr())
        return;
    if (typeHas("IR-05"))
        renderDropDowns();
    if (typeHas("IR-04"))
        renderDataTable();
    if (typeHas("IR-RC-01")) {
        renderYesNo();
        renderSourceTabs();
    }
    if (typeHas("IR-RC-02"))
        renderSourceTabs();
    if (typeHas("IR-03") || typeHas("IR-06"))
        renderTwoPart();
}

void QuestionView::renderDropDowns()
{
    const QuestionRecord &q = m_question;
    const QString texts[3] = {q.answerA, q.answerB, q.answerC};
    for (int i = 0; i < 3; ++i) {
        dropDownLabels[i]->setText(texts[i]);
        dropDownLabels[i]->show();
    }
    const QString lists[2] = {q.answerD, q.answerE};
    const QStringList stored = IrLayouts::storedChoices(q.personalAnswer, 2);
    for (int i = 0; i < 2; ++i) {
        for (const QString &choice : IrLayouts::partsFrom(lists[i], hashSeparator, 3))
            dropDowns[i]->addItem(choice, QString());
        // An unanswered box, or a stored text that is not among its choices,
        // shows nothing rather than a choice the candidate never made.
        dropDowns[i]->setCurrentIndex(stored.at(i).isEmpty() ? -1 : dropDowns[i]->findText(stored.at(i)));
        dropDowns[i]->show();
    }
}

void QuestionView::renderYesNo()
{
    const QuestionRecord &q = m_question;
    yesNo = IrLayouts::storedYesNo(q.personalAnswer);
    while (yesNo.size() < 3)
        yesNo << QString();

    yesNoHeadings[0]->setText(q.answerA);
    yesNoHeadings[1]->setText(q.answerB);
    const QString statements[3] = {q.answerC, q.answerD, q.answerE};
    for (int k = 0; k < 3; ++k)
        statementLabels[k]->setText(statements[k]);
    markYesNo();
    for (QLabel *label : qAsConst(yesNoHeadings))
        label->show();
    for (QLabel *label : qAsConst(statementLabels))
        label->show();
    for (QPushButton *button : qAsConst(yesNoButtons))
        button->show();
    yesNoPanel->show();
}

void QuestionView::renderDataTable()
{
    renderYesNo();
    passageView->hide();

    const QString &passage = m_question.passage;
    tableTextAbove->setText(IrLayouts::partAt(passage, hashSeparator, 2));
    tableTextBelow->setText(IrLayouts::partAt(passage, hashSeparator, 4));
    tableTextAbove->setVisible(!tableTextAbove->text().isEmpty());
    tableTextBelow->setVisible(!tableTextBelow->text().isEmpty());

    const IrLayouts::DataTable table = IrLayouts::dataTable(m_question.irTableRows);
    tableRows = table.rows;
    tableHeadings = table.headings;
    {
        const QSignalBlocker blocker(sortBox);
        for (const QString &heading : table.headings)
            sortBox->addItem(heading, QString());
    }
    dataTable->clear();
    dataTable->setColumnCount(table.headings.size());
    dataTable->setRowCount(table.rows.size());
    dataTable->setHorizontalHeaderLabels(table.headings);
    dataTable->setMinimumHeight(0);
    dataTable->setFixedHeight(IrLayouts::dataTableHeight(table.matchingRows));
    fillDataTable();
    fitDataTable();

    sortByLabel->show();
    sortBox->show();
    dataTable->show();
}

void QuestionView::fillDataTable()
{
    for (int r = 0; r < tableRows.size(); ++r) {
        for (int c = 0; c < dataTable->columnCount(); ++c)
            dataTable->setItem(r, c, new QTableWidgetItem(tableRows.at(r).value(c)));
    }
}

void QuestionView::fitDataTable()
{
    const int columns = dataTable->columnCount();
    if (columns == 0)
        return;
    QHeaderView *header = dataTable->horizontalHeader();
    const int available = dataTable->width() - 2 * dataTable->frameWidth();
    // Measured on the whole headings; a narrower table may have cut them.
    for (int c = 0; c < columns; ++c) {
        if (QTableWidgetItem *item = dataTable->horizontalHeaderItem(c)) {
            item->setText(tableHeadings.value(c));
            item->setToolTip(QString());
        }
    }

    // A candidate answers from the values: every cell shows whole, and
    // where the cells do not fit the pane the table scrolls sideways. The
    // headings take what is left, wrapping at their blanks.
    const int margin = headingMargin(header);
    const QFontMetrics metrics = header->fontMetrics();
    const QAbstractItemView *view = dataTable;
    QVector<IrLayouts::DataColumn> wanted;
    for (int c = 0; c < columns; ++c) {
        int word = 0;
        int wordStart = 0;
        for (const QString &part : tableHeadings.value(c).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            word = qMax(word, metrics.horizontalAdvance(part));
            wordStart = qMax(wordStart, headingWordStartWidth(part, metrics));
        }
        wanted.append(
            {view->sizeHintForColumn(c), word + margin, header->sectionSizeHint(c), wordStart + margin});
    }
    const QVector<int> widths = IrLayouts::dataColumnWidths(wanted, available);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        header->resizeSection(c, widths.at(c));
        total += widths.at(c);
    }

    // The heading row grows with the lines of its longest wrapped heading; a
    // word wider than its column ends with "…" and the heading shows whole
    // on hover.
    int headingHeight = 0;
    for (int c = 0; c < columns; ++c) {
        const int width = qMax(widths.at(c) - margin, 1);
        QString shown = tableHeadings.value(c);
        bool cut = false;
        const QStringList lines = headingLines(shown, width, metrics, &cut);
        QTableWidgetItem *item = dataTable->horizontalHeaderItem(c);
        if (cut && item) {
            shown = lines.join(QLatin1Char('\n'));
            item->setText(shown);
            item->setToolTip(tableHeadings.value(c));
        }
        headingHeight =
            qMax(headingHeight,
                 metrics.boundingRect(QRect(0, 0, width, 10000), Qt::AlignCenter | Qt::TextWordWrap, shown)
                     .height());
    }
    header->setFixedHeight(qMax(30, headingHeight + 10));

    // Every row in sight, and the sideways scroll bar under them when the
    // columns are wider than the pane.
    int height = header->height() + 2 * dataTable->frameWidth();
    for (int r = 0; r < dataTable->rowCount(); ++r)
        height += dataTable->rowHeight(r);
    if (total > available)
        height += dataTable->horizontalScrollBar()->sizeHint().height();
    dataTable->setFixedHeight(qMax(height, IrLayouts::dataTableHeight(dataTable->rowCount() + 1)));
}

// Pictures wider than the passage view are drawn at its width, their height
// in proportion: a chart cut at the pane's edge cannot be read.
void QuestionView::fitPassagePictures()
{
    // Drawing a picture smaller may take the view's scroll bar away, and
    // the wider view may leave room for more: a few rounds settle it.
    if (fittingPictures) {
        picturesToRefit = true;
        return;
    }
    fittingPictures = true;
    for (int round = 0; round < 3; ++round) {
        picturesToRefit = false;
        fitPassagePicturesOnce();
        if (!picturesToRefit)
            break;
    }
    fittingPictures = false;
}

void QuestionView::fitPassagePicturesOnce()
{
    QTextDocument *document = passageView->document();
    const qreal room = passageView->viewport()->width() - 2 * document->documentMargin() - 2;
    struct Picture
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    QVector<Picture> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!format.isValid())
                continue;
            if (!format.hasProperty(kAskedWidth)) {
                QSizeF asked(format.width(), format.height());
                const QSizeF own =
                    asked.width() > 0 && asked.height() > 0 ? asked : pictureSize(document, format.name());
                if (asked.width() <= 0 && own.width() > 0)
                    asked = QSizeF(own.width(), asked.height() > 0 ? asked.height() : own.height());
                if (asked.height() <= 0 && own.height() > 0)
                    asked.setHeight(own.height() * asked.width() / own.width());
                if (asked.width() <= 0 || asked.height() <= 0)
                    continue; // nothing to go by
                format.setProperty(kAskedWidth, asked.width());
                format.setProperty(kAskedHeight, asked.height());
            }
            const qreal askedWidth = format.doubleProperty(kAskedWidth);
            const qreal askedHeight = format.doubleProperty(kAskedHeight);
            const qreal width = room > 0 ? qMin(askedWidth, room) : askedWidth;
            if (qFuzzyCompare(format.width(), width) && format.hasProperty(QTextFormat::ImageHeight))
                continue;
            format.setWidth(width);
            format.setHeight(askedHeight * width / askedWidth);
            pictures.append({fragment.position(), fragment.length(), format});
        }
    }
    QTextCursor cursor(document);
    for (Picture &picture : pictures) {
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
        // The line holding a picture may need a few pixels more than the
        // picture itself: take them off the picture.
        const QRectF line =
            document->documentLayout()->blockBoundingRect(document->findBlock(picture.position));
        const qreal over = line.right() - (passageView->viewport()->width() - document->documentMargin());
        if (room > 0 && over > 0 && picture.format.width() > over) {
            const qreal width = picture.format.width() - over;
            picture.format.setHeight(picture.format.height() * width / picture.format.width());
            picture.format.setWidth(width);
            cursor.setCharFormat(picture.format);
        }
    }
}

// Two captions that do not both fit: the wider gives way first, so a short
// one stays whole while the other ends with "…".
void QuestionView::fitSourceTabs()
{
    // The row's spacing falls only between the tabs: spacers take none.
    const QMargins margins = passageArea->widget()->layout()->contentsMargins();
    const int room =
        passageArea->viewport()->width() - margins.left() - margins.right() - 20 - qMax(tabRow->spacing(), 0);
    const int first = sourceTabs[0]->sizeHint().width();
    const int second = sourceTabs[1]->sizeHint().width();
    const int cap = first + second <= room ? QWIDGETSIZE_MAX : qMax(room - qMin(first, second), room / 2);
    for (ElidedButton *tab : qAsConst(sourceTabs))
        tab->setMaximumWidth(qMax(cap, tab->minimumSizeHint().width()));
}

bool QuestionView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == passageArea->viewport() && event->type() == QEvent::Resize)
        fitSourceTabs();
    if (watched == passageView->viewport() && event->type() == QEvent::Resize)
        fitPassagePictures();
    if (watched == dataTable && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fitDataTable();
    return QWidget::eventFilter(watched, event);
}

void QuestionView::renderSourceTabs()
{
    const QString &passage = m_question.passage;
    sourceTabs[0]->setCaption(IrLayouts::partAt(passage, hashSeparator, 2));
    sourceTabs[1]->setCaption(IrLayouts::partAt(passage, hashSeparator, 4));
    fitSourceTabs();
    passageView->setText(IrLayouts::partAt(passage, hashSeparator, 3));
    fitPassagePictures();
    // The first source is on show, so its tab is the chosen one.
    sourceTabs[0]->setStyleSheet(chosenTabStyle);
    sourceTabs[1]->setStyleSheet(plainTabStyle);
    sourceTabs[0]->show();
    sourceTabs[1]->show();
}

void QuestionView::renderTwoPart()
{
    const QuestionRecord &q = m_question;
    const IrLayouts::TwoPartLayout layout =
        IrLayouts::twoPartLayout(q.answerA, q.answerB, q.answerC, q.answerD, q.answerE);
    twoPartOptionCount = layout.options.size();
    twoPartPanel->show();
    for (int i = 0; i < 3; ++i) {
        twoPartHeadings[i]->setText(layout.headings.value(i));
        twoPartHeadings[i]->show();
    }
    for (int i = 0; i < 6; ++i) {
        const bool used = i < twoPartOptionCount;
        twoPartOptionLabels[i]->setText(layout.options.value(i));
        twoPartOptionLabels[i]->setVisible(used);
        twoPartButtons[i]->setVisible(used);
        twoPartButtons[i + 6]->setVisible(used);
    }
    twoPart = IrLayouts::storedTwoPart(q.personalAnswer, twoPartOptionCount).mid(0, 2);
    while (twoPart.size() < 2)
        twoPart << QString();
    markTwoPart();
}

// ------------------------------------------------------------------ modes

void QuestionView::setMode(Mode mode)
{
    m_mode = mode;
    applyMode();
}

void QuestionView::applyMode()
{
    const bool answering = m_mode == Mode::Answering;
    for (QComboBox *box : qAsConst(dropDowns))
        box->setEnabled(answering);
    fillInEdit->setReadOnly(!answering);
    for (int i = 0; i < optionLabels.size(); ++i) {
        QString style;
        if (m_mode == Mode::Analysis)
            style = m_question.trueAnswer == QString(letters.at(i)) ? correctOptionStyle : otherOptionStyle;
        optionLabels[i]->setStyleSheet(style);
    }
}

void QuestionView::scrollToTop()
{
    for (QAbstractScrollArea *area :
         {static_cast<QAbstractScrollArea *>(passageArea), static_cast<QAbstractScrollArea *>(questionArea),
          static_cast<QAbstractScrollArea *>(passageView)}) {
        area->verticalScrollBar()->setValue(0);
        area->horizontalScrollBar()->setValue(0);
    }
}

// ---------------------------------------------------------------- marking

void QuestionView::showChosenOption(const QString &letter)
{
    chosenOption = isOptionLetter(letter) ? letter : QString();
    markOptions(chosenOption);
}

void QuestionView::markOptions(const QString &letter)
{
    for (QPushButton *button : qAsConst(optionButtons))
        button->setIcon(button->objectName() == letter ? selectedIcon : normalIcon);
}

void QuestionView::markYesNo()
{
    for (QPushButton *button : qAsConst(yesNoButtons)) {
        const QString name = button->objectName();
        const int k = name.mid(1).toInt();
        const bool chosen = k >= 1 && k <= 3 && yesNo.value(k - 1) == name.left(1);
        button->setIcon(chosen ? selectedIcon : normalIcon);
    }
}

void QuestionView::markTwoPart()
{
    for (QPushButton *button : qAsConst(twoPartButtons)) {
        const QString name = button->objectName();
        const int column = name.mid(1).toInt();
        const bool chosen = twoPart.value(column - 1) == name.left(1);
        button->setIcon(chosen ? selectedIcon : normalIcon);
    }
}

// ---------------------------------------------------------------- clicks

void QuestionView::xuanxiang_clicked(QPushButton *button)
{
    const QString letter = button ? button->objectName() : QString();
    if (m_mode != Mode::Answering || !isOptionLetter(letter))
        return;
    chosenOption = letter;
    markOptions(letter);
    emit optionChosen(letter);
}

void QuestionView::IR_4_btn_clicked(QPushButton *button)
{
    if (!button || m_mode != Mode::Answering)
        return;
    const QString name = button->objectName();
    const int k = name.mid(1).toInt();
    if (name.size() != 2 || k < 1 || k > 3
        || (name.at(0) != QLatin1Char('Y') && name.at(0) != QLatin1Char('N')))
        return;
    yesNo[k - 1] = name.left(1);
    markYesNo();
    emit choicesChanged();
}

void QuestionView::IR_3_btn_clicked(QPushButton *button)
{
    if (!button || m_mode != Mode::Answering)
        return;
    const QString name = button->objectName();
    const int column = name.mid(1).toInt();
    if (name.size() != 2 || (column != 1 && column != 2) || name.at(0) < QLatin1Char('A')
        || name.at(0) > QLatin1Char('F'))
        return;
    twoPart[column - 1] = name.left(1);
    markTwoPart();
    emit choicesChanged();
}

void QuestionView::IR_4_combobox_sort_by_change()
{
    const int column = sortBox->currentIndex();
    if (column < 0 || tableRows.isEmpty())
        return;
    const QVector<int> order = IrLayouts::sortedRowOrder(tableRows, column);
    QVector<QStringList> sorted;
    sorted.reserve(order.size());
    for (int index : order)
        sorted << tableRows.at(index);
    tableRows = sorted;
    fillDataTable();
}

void QuestionView::IR_RC_01_btn_1_clicked()
{
    chooseSourceTab(0);
}

void QuestionView::IR_RC_01_btn_2_clicked()
{
    chooseSourceTab(1);
}

void QuestionView::chooseSourceTab(int tab)
{
    passageView->setText(IrLayouts::partAt(m_question.passage, hashSeparator, tab == 0 ? 3 : 5));
    fitPassagePictures();
    sourceTabs[tab]->setStyleSheet(chosenTabStyle);
    sourceTabs[1 - tab]->setStyleSheet(plainTabStyle);
}

// ---------------------------------------------------------------- answers

bool QuestionView::isIr() const
{
    return m_question.questionKind == QLatin1String("IR");
}

bool QuestionView::typeHas(const char *code) const
{
    return m_question.questionType.contains(QLatin1String(code));
}

QuestionView::AnswerForm QuestionView::answerForm() const
{
    if (m_question.answerId == 0 && m_question.questionKind.isEmpty())
        return AnswerForm::None;
    if (isIr()) {
        if (typeHas("IR-05"))
            return AnswerForm::DropDowns;
        if (typeHas("IR-04") || typeHas("IR-RC-01"))
            return AnswerForm::YesNo;
        if (typeHas("IR-03") || typeHas("IR-06"))
            return AnswerForm::TwoPart;
        return typeHas("IR-RC-02") ? AnswerForm::Option : AnswerForm::None;
    }
    if (m_question.answerA.isEmpty() && m_table != QuestionTable::Mock)
        return AnswerForm::FillIn;
    return AnswerForm::Option;
}

QString QuestionView::answer() const
{
    switch (answerForm()) {
    case AnswerForm::Option: return chosenOption;
    case AnswerForm::DropDowns:
        return IrLayouts::joinChoices({dropDowns[0]->currentText(), dropDowns[1]->currentText()});
    case AnswerForm::YesNo: return IrLayouts::joinChoices(yesNo);
    case AnswerForm::TwoPart: return IrLayouts::joinChoices(twoPart);
    case AnswerForm::FillIn: return fillInEdit->text();
    case AnswerForm::None: break;
    }
    return QString();
}

bool QuestionView::answerComplete() const
{
    switch (answerForm()) {
    case AnswerForm::Option: return !chosenOption.isEmpty();
    case AnswerForm::DropDowns:
        return !dropDowns[0]->currentText().isEmpty() && !dropDowns[1]->currentText().isEmpty();
    case AnswerForm::YesNo: return !yesNo.contains(QString());
    case AnswerForm::TwoPart: return !twoPart.contains(QString());
    case AnswerForm::FillIn: return !fillInEdit->text().trimmed().isEmpty();
    case AnswerForm::None: break;
    }
    return false;
}

bool QuestionView::answeredCorrectly() const
{
    return isAnswerCorrect(m_question.personalAnswer, m_question.trueAnswer);
}

// ------------------------------------------------------- host services

QList<QWidget *> QuestionView::readingFontWidgets() const
{
    QList<QWidget *> widgets{passageView,    questionLabel, tableTextAbove,
                             tableTextBelow, sortByLabel,   sortBox};
    for (QLabel *label : dropDownLabels)
        widgets << label;
    for (QComboBox *box : dropDowns)
        widgets << box;
    for (QLabel *label : optionLabels)
        widgets << label;
    for (QLabel *label : yesNoHeadings)
        widgets << label;
    for (QLabel *label : statementLabels)
        widgets << label;
    for (QLabel *label : twoPartHeadings)
        widgets << label;
    for (QLabel *label : twoPartOptionLabels)
        widgets << label;
    return widgets;
}

void QuestionView::setReadingFont(const QFont &font)
{
    for (QWidget *widget : readingFontWidgets())
        widget->setFont(font);
}

QString QuestionView::selectedText() const
{
    return passageView->textCursor().selectedText();
}

void QuestionView::addBelowAnswers(QWidget *widget)
{
    // Before the closing stretch.
    questionColumn->insertWidget(questionColumn->count() - 1, widget);
}
