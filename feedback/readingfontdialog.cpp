/*
 * Lets the user choose the family and size of the question font. A change in either drop-down runs
 * through one slot, which writes both settings, alters the shared UiState::readingFont and then
 * hands that font to the widgets the host's callback names. Restoring the defaults follows the
 * same order, then moves the drop-downs to match. The dialog has no parent, so run() controls its
 * lifetime, and the host's destruction merely ends the modal loop.
 */
#include "feedback/readingfontdialog.h"

#include "store/appconfig.h"
#include "ui/uistate.h"
#include "ui/windowkeys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The lookup is an exact text match. A current value missing from the list leaves the first entry
// selected, so a reading size of 9 shows as "10". The combo has no parent until its row joins the
// dialog's layout.
QComboBox *fontCombo(const QStringList &items, const QString &current)
{
    auto *combo = new QComboBox;
    combo->setFixedWidth(250);
    combo->setStyleSheet(QStringLiteral("color: rgb(0,0,0);"));
    combo->setFont(UiState::uiFont);
    combo->addItems(items);
    const int index = items.indexOf(current);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return combo;
}

QHBoxLayout *fontRow(const QString &caption, QComboBox *combo)
{
    auto *label = new QLabel(caption);
    label->setStyleSheet(QStringLiteral("color: rgb(0,0,0);"));
    label->setFont(UiState::uiFont);
    label->setAlignment(Qt::AlignCenter);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(label);
    row->addSpacing(5);
    row->addWidget(combo);
    row->addStretch();
    return row;
}

} // namespace

// Fixed names, not checked against the installed fonts; Qt substitutes another font for a family
// the system lacks.
QStringList ReadingFontDialog::families()
{
    return {QStringLiteral("Arial"),     QStringLiteral("Bodoni"),
            QStringLiteral("BatangChe"), QStringLiteral("Calibri"),
            QStringLiteral("Cambria"),   QStringLiteral("Candara"),
            QStringLiteral("Century"),   QStringLiteral("Dotum"),
            QStringLiteral("DotumChe"),  QStringLiteral("Futura"),
            QStringLiteral("Garamond"),  QStringLiteral("Georgia"),
            QStringLiteral("Gulim"),     QStringLiteral("Gungsuh"),
            QStringLiteral("Helvetica"), QStringLiteral("Meiryo"),
            QStringLiteral("Officina"),  QStringLiteral("Optima"),
            QStringLiteral("Univers"),   QStringLiteral("Verdana"),
            QStringLiteral("Tahoma"),    QStringLiteral("Times New Roman"),
            QStringLiteral("微软雅黑"),  QStringLiteral("宋体"),
            QStringLiteral("黑体"),      QStringLiteral("隶书"),
            QStringLiteral("楷体")};
}

QStringList ReadingFontDialog::sizes()
{
    QStringList list;
    // Both ends are included, giving "10" to "30". The plain number texts must match
    // QString::number(), which the constructor uses to find the current size.
    for (int size = 10; size <= 30; ++size)
        list << QString::number(size);
    return list;
}

// Changes the shared font in place, so its other attributes, such as weight, stay. The size text
// must be a positive whole number: toInt() gives 0 for anything else, and QFont refuses a point
// size of 0.
void ReadingFontDialog::storeChoice(QSettings &settings, const QString &family, const QString &sizeText)
{
    settings.beginGroup(QStringLiteral("setfont"));
    settings.setValue(QStringLiteral("style"), family);
    settings.setValue(QStringLiteral("size"), sizeText);
    // Balances beginGroup(), so the caller's settings object is back in the group it had before.
    settings.endGroup();
    UiState::readingFont.setPointSize(sizeText.toInt());
    UiState::readingFont.setFamily(family);
}

void ReadingFontDialog::storeDefault(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("setfont"));
    settings.setValue(QStringLiteral("style"), UiState::defaultFontFamily);
    // Stored as a number here but as text in storeChoice(), so a reader has to convert the value,
    // for example with toInt().
    settings.setValue(QStringLiteral("size"), UiState::defaultFontSize);
    settings.endGroup();
    UiState::readingFont.setPointSize(UiState::defaultFontSize);
    UiState::readingFont.setFamily(UiState::defaultFontFamily);
}

void ReadingFontDialog::run(QWidget *host, const Targets &targets, QPointer<ReadingFontDialog> &dialog)
{
    // Deleting a dialog that is still shown ends its modal loop. The run() call that opened it
    // then finds its own guard null, and its final delete does nothing.
    if (dialog)
        delete dialog.data();
    // A local guard: `dialog` belongs to the host, which may be gone when
    // exec() returns.
    QPointer<ReadingFontDialog> shown = new ReadingFontDialog(host, targets);
    // Set before the modal loop starts, so that the host can reach the dialog while it is open.
    dialog = shown;
    execWithKeys(shown, host);
    // Nothing uses a closed dialog.
    delete shown.data();
}

ReadingFontDialog::ReadingFontDialog(QWidget *host, const Targets &targets)
    : QDialog(nullptr, Qt::Tool)
    , m_targets(targets)
{
    setWindowTitle(QStringLiteral("字体设置"));
    // Without a parent the dialog would stay open after its host. reject() only ends the modal
    // loop; the deletion is left to run(), which is still on the stack.
    if (host)
        connect(host, &QObject::destroyed, this, &QDialog::reject);

    auto *restore = new QPushButton(QStringLiteral("恢复默认"));
    restore->setObjectName(QStringLiteral("restoreButton"));
    restore->setFont(UiState::uiFont);
    restore->setCursor(Qt::PointingHandCursor);
    restore->setStyleSheet(UiState::styleSheet);

    fontFamilyCombo = fontCombo(families(), UiState::readingFont.family());
    fontFamilyCombo->setObjectName(QStringLiteral("fontFamilyCombo"));
    fontSizeCombo = fontCombo(sizes(), QString::number(UiState::readingFont.pointSize()));
    fontSizeCombo->setObjectName(QStringLiteral("fontSizeCombo"));

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(restore);
    buttonRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->addStretch();
    layout->addLayout(fontRow(QStringLiteral("字体选择:"), fontFamilyCombo));
    layout->addStretch();
    layout->addLayout(fontRow(QStringLiteral("字号选择:"), fontSizeCombo));
    layout->addStretch();
    layout->addLayout(buttonRow);
    layout->addStretch();
    // A third of a small screen is narrower than the drop-downs and their
    // captions: the dialog then takes what its content needs.
    ensurePolished(); // measured in the style they are shown in
    // expandedTo() takes the larger value for width and height separately. A screen 800 wide
    // offers int(800 / 3.1) = 258, too little for a 250 wide drop-down with its caption, so the
    // layout's minimum width wins; 1920 offers 619.
    const QSize screenShare(int(UiState::screenWidth / 3.1), int(UiState::screenHeight / 3.5));
    setFixedSize(screenShare.expandedTo(layout->totalMinimumSize()));

    // Connected only now, so that building the dialog stores nothing.
    connect(restore, &QPushButton::clicked, this, &ReadingFontDialog::moren_clicked);
    // QOverload picks the int form, because Qt 5 also has a QString one. The signal comes only
    // when the index changes, so choosing the same entry again stores nothing.
    connect(fontFamilyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ReadingFontDialog::font_ziti1_change);
    connect(fontSizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ReadingFontDialog::font_daxiao1_change);
}

void ReadingFontDialog::applyToTargets()
{
    // Calling an empty std::function would throw. Null entries in the returned list are skipped
    // below.
    if (!m_targets)
        return;
    for (QWidget *widget : m_targets()) {
        if (widget)
            widget->setFont(UiState::readingFont);
    }
}

void ReadingFontDialog::font_ziti1_change()
{
    QSettings settings(AppConfig::appName, AppConfig::appName);
    // Reads both drop-downs, so the two keys are written as a pair whichever one changed.
    storeChoice(settings, fontFamilyCombo->currentText(), fontSizeCombo->currentText());
    applyToTargets();
}

void ReadingFontDialog::font_daxiao1_change()
{
    font_ziti1_change();
}

void ReadingFontDialog::moren_clicked()
{
    QSettings settings(AppConfig::appName, AppConfig::appName);
    // The shared font must be reset first, since applyToTargets() hands out whatever
    // UiState::readingFont holds.
    storeDefault(settings);
    applyToTargets();
    // The drop-downs follow without storing the in-between font again.
    const QSignalBlocker familyBlocker(fontFamilyCombo);
    const QSignalBlocker sizeBlocker(fontSizeCombo);
    // On a drop-down that is not editable, setCurrentText() selects the matching entry and does
    // nothing without one, so the default family and size have to stay in families() and sizes().
    fontFamilyCombo->setCurrentText(UiState::defaultFontFamily);
    fontSizeCombo->setCurrentText(QString::number(UiState::defaultFontSize));
}
