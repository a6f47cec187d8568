/*
 * Makes the essay screen's decisions from plain values: how many words there are, whether the
 * essay is only read, where each way out leads, where the clock starts and when a keep is due.
 * Screens come in as names compared with exact case, and the ways out go back as a Target, None
 * when no rule fits. Nothing here opens a screen or writes a record; the caller acts on the
 * results. The notices at the end only supply texts.
 */
#include "rules/essayflow.h"

namespace EssayFlow {

int wordCount(const QString &essay)
{
    const QString text = essay.simplified();
    if (text.isEmpty())
        return 0;
    static const QString separators = QStringLiteral(" !:;'?,.");
    int count = 1;
    // The last character is left out so that a closing mark starts no word: "It's ok." counts 1,
    // plus one for the apostrophe and one for the blank, which makes 3.
    for (int i = 0; i < text.size() - 1; ++i) {
        if (separators.contains(text.at(i)))
            ++count;
    }
    return count;
}

QString wordCountText(int count)
{
    return QStringLiteral("Word Count: ") + QString::number(count);
}

bool isViewingMode(const QString &currentScreen, const QString &listOrigin, int browseMode)
{
    return currentScreen == QLatin1String("test_Jiexi") || listOrigin == QLatin1String("test_Pingfen")
           || browseMode == 1;
}

Target viewingTarget(bool fromNext, int position, const QString &currentScreen, const QString &listOrigin,
                     int browseMode)
{
    // The order of the tests matters: Next at position 1 goes to the analysis viewer even when the
    // essay was opened from the score report.
    if (fromNext && position == 1)
        return Target::AnalysisViewer;
    const bool fromAnalysis = currentScreen == QLatin1String("test_Jiexi");
    const bool fromReport = listOrigin == QLatin1String("test_Pingfen");
    // A browse that came from neither the analysis viewer nor the score report returns to the
    // paper list.
    if (!fromAnalysis && !fromReport && browseMode == 1)
        return Target::PaperList;
    if (fromAnalysis && listOrigin == QLatin1String("test_List") && browseMode == 1)
        return Target::PaperList;
    if (fromReport)
        return Target::ScoreReport;
    return Target::None;
}

Target submitTarget(int position)
{
    return position == 1 ? Target::Runner : Target::ScoreReport;
}

Target endTarget(const QString &listOrigin)
{
    if (listOrigin == QLatin1String("test_List"))
        return Target::PaperList;
    if (listOrigin == QLatin1String("test_Ctb"))
        return Target::WrongAnswerBook;
    if (listOrigin == QLatin1String("test_Scb"))
        return Target::CollectionBook;
    return Target::None;
}

SectionFlow::GetAnswersRequest essayUpload(const QString &essay, int testId, const QString &moudle,
                                           const QString &softVersion)
{
    SectionFlow::GetAnswersRequest request;
    request.moudle = moudle;
    request.content = essay;
    // Test 12 is sent as "ZELK12".
    request.partNumber = QStringLiteral("ZELK") + QString::number(testId);
    request.softVersion = softVersion;
    request.type = QStringLiteral("writing");
    return request;
}

int openingSeconds(int openerSeconds, std::optional<int> keptSeconds)
{
    // With 1799 from the opener and 1200 kept, the clock starts at 1200; with 900 from the opener
    // it starts at 900.
    const int seconds = keptSeconds ? qMin(openerSeconds, *keptSeconds) : openerSeconds;
    return qMax(seconds, -1);
}

bool draftKeepDue(const QString &essay, int seconds, const QString &keptEssay, std::optional<int> keptSeconds)
{
    // The clock alone is kept every few seconds, not at every tick.
    const int clockSlack = 5;
    // With 1200 kept, 1196 is not yet due and 1195 is. A clock above the kept one is due at once.
    // keptSeconds is tested before it is read, so that order must stay.
    return essay != keptEssay || !keptSeconds || *keptSeconds - seconds >= clockSlack
           || seconds > *keptSeconds;
}

QString keepFailureNotice(const QString &reason)
{
    // The reason is placed right before a full stop, so it should bring no closing mark of its
    // own.
    return QStringLiteral("您写的作文暂时未能保存：%1。程序每隔一两秒重试一次；保存成功之前，请不要关闭本页，"
                          "必要时先复制文字另存。")
        .arg(reason);
}

QString draftUnreadableNotice(const QString &reason)
{
    return QStringLiteral("您上次写的作文暂时无法读取：%1。读取之前不能书写，程序正在重试；"
                          "上次写的内容不会被覆盖。")
        .arg(reason);
}

QString essayUnreadableNotice(const QString &reason)
{
    return QStringLiteral("这篇作文的题目和已写的内容暂时无法读取：%1。读取之前不能书写，程序正在重试；"
                          "上次写的内容不会被覆盖。")
        .arg(reason);
}

QString keepingNotice()
{
    return QStringLiteral("正在保存您写的作文，请稍候……");
}

QString handInWaitNotice()
{
    return QStringLiteral("正在等待作文上一次的保存完成（磁盘响应较慢），完成后即自动交卷，请稍候……");
}

QString leaveUnkeptQuestion(const QString &reason)
{
    return QStringLiteral(
               "您最近写的文字还没有保存下来（最近一次保存时：%1）。程序仍在重试，"
               "保存成功后本提示会自动关闭。\n现在离开，离开前会再试一次；仍未保存的文字将会丢失。\n"
               "仍要离开吗？（点取消留在本页，可先复制文字另存。）")
        .arg(reason);
}

// EssayLeave::decide puts this into leaveUnkeptQuestion when the bound is reached and no held-up
// reason is given, so it is worded as a clause, not a full sentence.
QString keepStuckReason()
{
    return QStringLiteral("磁盘长时间没有响应，保存尚未完成");
}

} // namespace EssayFlow
