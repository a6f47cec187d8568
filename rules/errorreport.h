#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The rules of a question error report, free of widgets: what the form's
// information line names, the fields sent to "/zep/submitmessage" and what
// a reply means.
namespace ErrorReport {

// The screens that offer the form; they differ in the paper label, in how
// section and number are found, and in the "关闭" button.
enum class Host {
    MockAnalysis,     // test_jiexi
    PracticeRunner,   // practice
    PracticeAnalysis, // practice_jiexi
};

// Where the candidate is (the ExamSession values the rules read).
struct Question
{
    int testId = 0;
    QString section; // ExamSession::section
    int questionNumber = 0;
    QString testKind; // mock-test section order "1", "2" or "3"
    int position = 1; // place in the mock-test run
    QString location; // ExamSession::location
};

// Paper label, set, section and number of a question. `location` is the
// new ExamSession::location (unchanged when nothing matched).
struct Place
{
    QString label;
    QString setNumber;
    QString section;
    QString number;
    QString location;
};

// "ZELK完整真题" for the mock-test viewer, "ZELK练习题" otherwise.
QString paperLabel(Host host);

// What the form shows: the practice side by section and question number;
// the mock-test side by section, section order and position in the run.
Place formPlace(Host host, const Question &question);

// What is sent: as the form, except that the mock-test side counts in the
// paper's own numbering (Q_number - 1, - 13, - 44), and the practice viewer
// names the math sections "Quant".
Place sentPlace(Host host, const Question &question);

// "ZELK练习题 第12套 Verbal 第5题".
QString infoLine(const Place &place);

// True when the description holds nothing but U+0020 blanks.
bool isDescriptionEmpty(const QString &description);

// The form fields in their order, values as typed (the service client
// percent-encodes each one).
QList<QPair<QString, QString>> formFields(const QString &errorType, const QString &description,
                                          const Place &place, const QString &softVersion, const QString &qq,
                                          const QString &mobile);

enum class ReplyKind {
    Known,   // a status code of the service: close the form, show the box
    Unknown, // no known code: nothing shown, the form stays open
    Empty,   // empty body: "server busy" box, the form stays open
};

struct ReplyMeaning
{
    ReplyKind kind = ReplyKind::Unknown;
    QString text;    // box text (Known, Empty)
    int boxKind = 2; // frmMessageBox kind
};

// The reply body decoded as UTF-8 up to its first NUL byte and read for the
// text between the first "<statusCode>" and the first "</statusCode>".
ReplyMeaning readReply(const QByteArray &body);

// The box text of a failed transfer.
QString networkFailureText();
// The box text of an empty description.
QString emptyDescriptionText();

} // namespace ErrorReport
