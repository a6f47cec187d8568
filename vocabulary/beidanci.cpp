/*
 * Opens the shared database connection, then builds a fixed-size tool window scaled to the
 * reference screen. The size is set first because centring uses it.
 */
#include "vocabulary/beidanci.h"

#include "app/recorddatabase.h"
#include "app/screengeometry.h"

BeiDanCi::BeiDanCi(QWidget *parent)
    : QDialog(parent)
{
    connectRecordDatabase();
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("背单词"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize screen = referenceScreenSize();
    setFixedSize(int(screen.width() / 2.3), int(screen.height() / 1.9));
    move(centredPosition(screen, size()));
}
