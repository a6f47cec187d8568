/*
 * Holds the record connection from construction until close; WA_DeleteOnClose then frees the
 * dialog, so create it with new.
 */
#include "mocktest/test_xiezuo.h"

#include "app/examsession.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"

#include <QCloseEvent>

test_xiezuo::test_xiezuo(QWidget *parent)
    : QDialog(parent)
{
    connectRecordDatabase();
    setWindowTitle(UiState::windowTitle);
    setAttribute(Qt::WA_DeleteOnClose);
}

void test_xiezuo::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
