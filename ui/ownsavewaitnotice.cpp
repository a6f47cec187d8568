/*
 * Makes the notice label at the first wait, shows it again for later ones and hides it on clear().
 * A screen passes a failed read to waitFor() and calls clear() once a read succeeds.
 */
#include "ui/ownsavewaitnotice.h"

#include "store/ownrecordhold.h"
#include "ui/screennotice.h"
#include "ui/uistate.h"

#include <QLabel>

OwnSaveWaitNotice::OwnSaveWaitNotice(QWidget *screen)
    : screen(screen)
{
}

bool OwnSaveWaitNotice::waitFor(const RecordWrite &failure, std::function<void()> readAgain)
{
    // Other failures return before the label is touched or `readAgain` is registered, leaving the
    // caller to report them.
    if (failure || failure.failure != RecordFailure::OwnSaveUnfinished)
        return false;
    if (!label) {
        // Where the candidate looks below the table.
        label = createScreenNotice(screen, QStringLiteral("ownSaveNoticeLabel"));
        label->setGeometry(0, UiState::screenHeight - 70, UiState::screenWidth, 60);
    }
    label->setText(text());
    label->show();
    label->raise();
    OwnRecordHold::whenLetGo(screen, std::move(readAgain));
    return true;
}

void OwnSaveWaitNotice::clear()
{
    if (label)
        label->hide();
}

QString OwnSaveWaitNotice::text()
{
    return QStringLiteral("做题记录暂时未能读取：%1。保存完成后即自动显示，请稍候……")
        .arg(recordFailureText(RecordFailure::OwnSaveUnfinished));
}
