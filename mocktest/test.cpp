#include "mocktest/test.h"

#include "app/examsession.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"

#include <QCloseEvent>

test::test(QWidget *parent)
    : QDialog(parent)
{
    connectRecordDatabase();
    setWindowTitle(UiState::windowTitle);
    setAttribute(Qt::WA_DeleteOnClose);
}

void test::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
