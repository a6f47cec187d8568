/*
 * Turns errors of the driver, of SQLite and of file operations into a RecordFailure, and that into
 * the text the candidate reads. A QSqlError is sorted by its native code first and by its message
 * second; a Busy result is then checked against the program's own saves.
 * RecordWrite::fromSqlError() wraps the result as a failed write with its reason, and
 * recordWriteFailureMessage() joins that reason to the words for what was not done. Nothing is
 * stored here between calls.
 */
#include "store/recorddatabaseerror.h"

#include "platform/cryptoondemand.h"
#include "store/ownrecordhold.h"

#include <QSqlError>

#include <cerrno>

namespace {

// Primary SQLite result codes (the driver reports extended ones).
enum {
    kSqliteBusy = 5,
    kSqliteReadOnly = 8,
    kSqliteCorrupt = 11,
    kSqliteFull = 13,
    kSqliteCantOpen = 14,
    kSqliteNotADb = 26,
};

} // namespace

// A failed write never carries None: None becomes Other, so `reason` is never empty when `ok` is
// false.
RecordWrite RecordWrite::failed(RecordFailure failure)
{
    RecordWrite write;
    write.ok = false;
    write.failure = failure == RecordFailure::None ? RecordFailure::Other : failure;
    write.reason = recordFailureText(write.failure);
    return write;
}

RecordWrite RecordWrite::fromSqlError(const QSqlError &error)
{
    return failed(classifyRecordError(error));
}

RecordWrite combinedRecordWrite(const RecordWrite &earlier, const std::function<RecordWrite()> &later)
{
    return earlier ? later() : earlier;
}

namespace {

RecordFailure classifyDriverError(const QSqlError &error)
{
    // Compared as text, before any number is taken from the code, so a missing library is not
    // sorted as an SQLite result.
    if (error.nativeErrorCode() == CryptoOnDemand::unavailableErrorCode())
        return RecordFailure::CryptoLibraryMissing;
    bool numeric = false;
    // The low byte of an extended code is its primary code: 517 (busy, snapshot) & 0xff gives 5.
    // An empty code leaves `numeric` false.
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    if (numeric) {
        switch (code) {
        case kSqliteFull: return RecordFailure::DiskFull;
        case kSqliteReadOnly: return RecordFailure::ReadOnly;
        case kSqliteCorrupt:
        case kSqliteNotADb: return RecordFailure::Damaged;
        case kSqliteCantOpen: return RecordFailure::Unavailable;
        case kSqliteBusy: return RecordFailure::Busy;
        // A number without a case here does not settle it; the message is still searched below.
        default: break;
        }
    }
    // Transaction and open errors carry only SQLite's message.
    const QString text = (error.databaseText() + QLatin1Char(' ') + error.driverText()).toLower();
    // The first match wins, and the text is already in lower case. "database disk image is
    // malformed" passes this test, as it lacks "disk is full", and ends as Damaged.
    if (text.contains(QLatin1String("disk is full")) || text.contains(QLatin1String("no space")))
        return RecordFailure::DiskFull;
    if (text.contains(QLatin1String("readonly")) || text.contains(QLatin1String("read-only")))
        return RecordFailure::ReadOnly;
    // "database table is locked", a conflict over a table and not the file, does not contain these
    // words and so is not Busy.
    if (text.contains(QLatin1String("database is locked")))
        return RecordFailure::Busy;
    if (text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database"))
        || text.contains(QLatin1String("damaged")) || text.contains(QLatin1String("truncated"))
        || text.contains(QLatin1String("pass phrase")))
        return RecordFailure::Damaged;
    if (text.contains(QLatin1String("does not exist")) || text.contains(QLatin1String("not open"))
        || text.contains(QLatin1String("unable to open")))
        return RecordFailure::Unavailable;
    return RecordFailure::Other;
}

} // namespace

RecordFailure classifyRecordError(const QSqlError &error)
{
    // The hold is looked up while the error is sorted, so sort an error soon after it arises: once
    // the own save has ended, the result may be plain Busy.
    const RecordFailure failure = classifyDriverError(error);
    // Held by the program's own save, not by another program.
    if (failure == RecordFailure::Busy && OwnRecordHold::heldElsewhere())
        return RecordFailure::OwnSaveUnfinished;
    return failure;
}

RecordFailure classifyFileErrno(int error)
{
    switch (error) {
    case 0: return RecordFailure::None;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    // Not every platform defines EDQUOT. A used-up quota reads as a full disk to the candidate.
    case EDQUOT:
#endif
        return RecordFailure::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return RecordFailure::ReadOnly;
    case ENOENT:
    case ENOTDIR:
    case EISDIR: return RecordFailure::Unavailable;
    default: return RecordFailure::Other;
    }
}

QString recordFailureText(RecordFailure failure)
{
    switch (failure) {
    case RecordFailure::None: return QString();
    case RecordFailure::DiskFull: return QStringLiteral("磁盘空间已满");
    case RecordFailure::ReadOnly: return QStringLiteral("记录文件或其所在文件夹是只读的");
    case RecordFailure::Damaged: return QStringLiteral("记录文件已损坏，或与数据库密码不符");
    case RecordFailure::Unavailable: return QStringLiteral("记录文件不存在或无法打开");
    case RecordFailure::Busy: return QStringLiteral("记录文件正被另一个程序使用");
    case RecordFailure::OwnSaveUnfinished: return QStringLiteral("本程序上一次保存作文尚未完成");
    // Both names go into one arg() call, so a "%2" inside the first would not be replaced by the
    // second.
    case RecordFailure::CryptoLibraryMissing:
        return QStringLiteral("系统缺少 %1 或它已损坏，请安装软件包 %2")
            .arg(CryptoOnDemand::libraryName(), CryptoOnDemand::packageName());
    case RecordFailure::Other: break;
    }
    return QStringLiteral("写入记录文件时出错");
}

namespace {

// What the box says was not done.
QString notDoneText(RecordItem item)
{
    switch (item) {
    // Answer takes the text after the switch, which is also the fallback for a value without a
    // case.
    case RecordItem::Answer: break;
    case RecordItem::Note: return QStringLiteral("笔记未能保存");
    case RecordItem::Collect: return QStringLiteral("收藏未能保存");
    case RecordItem::Progress: return QStringLiteral("做题记录未能保存");
    case RecordItem::Score: return QStringLiteral("成绩未能保存");
    case RecordItem::Order: return QStringLiteral("考试题型顺序未能保存");
    case RecordItem::Reset: return QStringLiteral("做题记录未能清除");
    case RecordItem::WordBook: return QStringLiteral("生词本未能保存");
    case RecordItem::SentenceBook: return QStringLiteral("句子本未能保存");
    case RecordItem::WordDrill: return QStringLiteral("背单词标记未能保存");
    case RecordItem::Read: return QStringLiteral("做题记录未能读取");
    }
    return QStringLiteral("答案未能保存");
}

} // namespace

QString recordWriteFailureMessage(const RecordWrite &write, RecordItem item)
{
    // A RecordWrite filled in by hand may lack a reason; the general text then keeps the sentence
    // whole. DiskFull with Note gives "笔记未能保存：磁盘空间已满。".
    const QString reason = write.reason.isEmpty() ? recordFailureText(RecordFailure::Other) : write.reason;
    return QStringLiteral("%1：%2。").arg(notDoneText(item), reason);
}
