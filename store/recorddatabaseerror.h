#pragma once

#include <QString>

#include <functional>

class QSqlError;

// Why a write of the candidate's records failed, in the candidate's words.
//
// The stores that write records (answers, Wrong, Time, TestDate, essays,
// notes, marks, scores) return a RecordWrite: success, or the failure with
// its reason (so does runInRecordTransaction). A screen that wrote on the
// candidate's behalf must never show the new value when the write failed:
// it puts its control back to the stored value and passes the failure to
// showRecordWriteFailure() (ui/recordfailurebox.h), which says what was not
// saved and why:
//
//     const RecordWrite saved = QuestionStore::updateQuestion(table, answerId, {{"Note", note}});
//     if (!saved) {
//         restoreControlFromStoredValue();
//         showRecordWriteFailure(saved, RecordItem::Note);
//         return;
//     }
//
// The reason is one of the recordFailure* texts below, chosen from the
// SQLite error (disk full, read-only file, damaged file) or the file error.

enum class RecordFailure {
    None,
    DiskFull,             // no space left, or the file-size limit reached
    ReadOnly,             // the file, its folder or the connection is read-only
    Damaged,              // not a database, wrong pass phrase, malformed pages
    Unavailable,          // the file is missing or cannot be opened for another reason
    Busy,                 // another program held the file for the whole wait
    OwnSaveUnfinished,    // held as Busy, by a save of the program's own still under
                          // way on a thread of its own (OwnRecordHold): a disk that
                          // does not answer in its commit
    CryptoLibraryMissing, // the system's libcrypto is missing or broken: no
                          // record can be opened on this machine
    Other,
};

// Outcome of a write of records: success, or failure with its reason.
struct RecordWrite
{
    bool ok = true;
    RecordFailure failure = RecordFailure::None;
    QString reason; // text for the candidate; empty on success

    explicit operator bool() const { return ok; }

    static RecordWrite success() { return RecordWrite(); }
    static RecordWrite failed(RecordFailure failure);
    // The failure of a statement, an open or a transaction
    // (classifyRecordError()). The value only: the query idiom's
    // recordQueryFailure() (store/recorddatabase.h) also tells the press's
    // stall.
    static RecordWrite fromSqlError(const QSqlError &error);

    // The file was held (Busy or OwnSaveUnfinished): what failed may go
    // through once it is let go.
    bool foundFileHeld() const
    {
        return failure == RecordFailure::Busy || failure == RecordFailure::OwnSaveUnfinished;
    }
};

// Two writes of one group, the later tried only once the earlier was kept:
// fails with the first failure. What follows a failed write is not run: in
// a transaction it would be rolled back all the same, and on a held file it
// would wait once more.
RecordWrite combinedRecordWrite(const RecordWrite &earlier, const std::function<RecordWrite()> &later);

// Sorts an error of the "SQLITECIPHER" driver (statement, transaction or
// open error) by what the candidate can do about it, on any thread. A file
// found held while a save of the program's own holds it on another thread
// (OwnRecordHold) is OwnSaveUnfinished, never another program's: every
// word about a held record file comes from here.
RecordFailure classifyRecordError(const QSqlError &error);
// The same for an errno value of a file operation.
RecordFailure classifyFileErrno(int error);

// "磁盘空间已满", "记录文件是只读的", ... : the reason as the candidate reads it.
QString recordFailureText(RecordFailure failure);

// What a failed write was to do; the message names it.
enum class RecordItem {
    Answer,       // "答案未能保存": answers, their times, the seconds left
    Note,         // "笔记未能保存"
    Collect,      // "收藏未能保存": collection marks
    Progress,     // "做题记录未能保存": the shown mark, a set's "完成"
    Score,        // "成绩未能保存"
    Order,        // "考试题型顺序未能保存": a paper's section order
    Reset,        // "做题记录未能清除": redo, and marks taken out of a book
    WordBook,     // "生词本未能保存": a word added or deleted
    SentenceBook, // "句子本未能保存": a sentence added or deleted
    WordDrill,    // "背单词标记未能保存": the drill's mastered mark
    Read,         // "做题记录未能读取": a question, paper or set that could not be
                  // read, so nothing was done with it
};

// The text of the one message box of a failed write: "‹item›未能保存：‹reason›。"
// ("做题记录未能清除：‹reason›。" for a reset, "做题记录未能读取：‹reason›。" for
// a read). The box is shown by the
// screens (ui/recordfailurebox.h).
QString recordWriteFailureMessage(const RecordWrite &write, RecordItem item = RecordItem::Answer);
