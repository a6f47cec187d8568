#include "vocabulary/dictionary.h"

#include "app/examsession.h"
#include "app/recorddatabase.h"
#include "app/screengeometry.h"
#include "app/uistate.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QVBoxLayout>

Dictionary::Dictionary(QWidget *parent)
    : QDialog(parent)
{
    connectRecordDatabase();
    UiState::dictionaryOpen = 1;
    setWindowTitle(QStringLiteral("查字典"));
    setAttribute(Qt::WA_DeleteOnClose);
    inputEdit = new QLineEdit(this);
    inputEdit->setObjectName(QStringLiteral("inputEdit"));
    inputEdit->setText(UiState::selectedText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(inputEdit);
    const QSize screen = referenceScreenSize();
    setFixedSize(screen.width() / 3, screen.height() / 2);

    const QString &screenName = ExamSession::currentScreen;
    const bool fromQuestionScreen = screenName == QLatin1String("test")
                                    || screenName == QLatin1String("test_Jiexi")
                                    || screenName == QLatin1String("practice")
                                    || screenName == QLatin1String("practice_Jiexi");
    if (fromQuestionScreen && parent
        && parent->metaObject()->indexOfSignal("selectedsignal(QString)") >= 0) {
        connect(parent, SIGNAL(selectedsignal(QString)), this, SLOT(followSelection(QString)));
    }
}

Dictionary::~Dictionary()
{
    UiState::dictionaryOpen = 0;
}

QString Dictionary::inputText() const
{
    return inputEdit->text();
}

void Dictionary::followSelection(const QString &text)
{
    inputEdit->setText(text);
}

void Dictionary::closeEvent(QCloseEvent *event)
{
    UiState::dictionaryOpen = 0;
    UiState::selectedText.clear();
    event->accept();
}
