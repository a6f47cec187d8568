// zelk-bankbuilder: builds the shipped question bank of an install folder
// from the readable sources in data/.
//   zelk-bankbuilder --data <data dir> --out <install dir> [--papers N]
//                    [--scale-copies N] [--exam-date yyyy-MM-dd]
#include "bank/questionbankbuilder.h"
#include "platform/passphrase.h"
#include "platform/recordlocation.h"
#include "platform/sqlitecipherdriver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

// Turns command-line options into one run of a QuestionBankBuilder, which carries the state from
// step to step. The paper count and scale copies are set before load(), the pass phrase is
// obtained only after load() succeeds, and write() comes last. The summary then takes its totals
// from content(). The checks made here return 2 for bad arguments and 1 for a failed load, pass
// phrase or write, with the reason on stderr; the summary goes to stdout.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelk-bankbuilder"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds resource/ZELK.db, resource/image/ and date/date.txt "
                       "of an install folder from the bank sources."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the bank sources."),
                                        QStringLiteral("dir"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Install folder to write into."),
                                       QStringLiteral("dir"));
    const QCommandLineOption
        papersOption(QStringLiteral("papers"),
                     QStringLiteral("Number of papers (more than the sources hold makes a scale bank)."),
                     QStringLiteral("N"));
    const QCommandLineOption copiesOption(QStringLiteral("scale-copies"),
                                          QStringLiteral("Write every practice set N times."),
                                          QStringLiteral("N"));
    const QCommandLineOption dateOption(QStringLiteral("exam-date"),
                                        QStringLiteral(
                                            "Exam date (default: a Saturday about three months ahead)."),
                                        QStringLiteral("yyyy-MM-dd"));
    parser.addOptions({dataOption, outOption, papersOption, copiesOption, dateOption});
    // process() ends the program itself after --help, an unknown option or a missing option value,
    // so the code below sees only options that parsed.
    parser.process(app);

    if (!parser.isSet(dataOption) || !parser.isSet(outOption)) {
        err << "zelk-bankbuilder: --data and --out are required\n";
        return 2;
    }
    QuestionBankBuilder builder;
    // An absent option counts as success and leaves out at the caller's default. Otherwise "12"
    // stores 12, while "0", "-3" and "2.5" print a message and return false. By then out may
    // already be overwritten, so the caller must stop.
    auto count = [&](const QCommandLineOption &option, int &out) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        out = parser.value(option).toInt(&ok);
        if (!ok || out < 1) {
            err << "zelk-bankbuilder: --" << option.names().first()
                << " needs a whole number of at least 1\n";
            return false;
        }
        return true;
    };
    // Since count() refuses values below 1, a 0 reaching setPaperCount() means that --papers was
    // not given.
    int papers = 0;
    int copies = 1;
    if (!count(papersOption, papers) || !count(copiesOption, copies))
        return 2;
    builder.setPaperCount(papers);
    builder.setScaleCopies(copies);
    QDate examDate = QuestionBankBuilder::defaultExamDate(QDate::currentDate());
    if (parser.isSet(dateOption)) {
        // fromString() yields an invalid date for text in another format and for days that do not
        // exist, such as 2025-02-30.
        examDate = QDate::fromString(parser.value(dateOption), QStringLiteral("yyyy-MM-dd"));
        if (!examDate.isValid()) {
            err << "zelk-bankbuilder: --exam-date needs a date yyyy-MM-dd\n";
            return 2;
        }
    }

    // Loading first means that unusable sources end the run before a pass phrase is requested.
    if (!builder.load(parser.value(dataOption))) {
        err << "zelk-bankbuilder: " << builder.errorString() << "\nNothing was written.\n";
        return 1;
    }
    // The pass phrase is created once and then kept: the candidate's record
    // database is encrypted with it.
    QString refusal;
    const QString passPhrase = PassPhrase::ensureForNewBank(RecordLocation::recordDatabasePath(), &refusal);
    // An empty pass phrase signals refusal, with the reason in refusal; write() is then never
    // reached.
    if (passPhrase.isEmpty()) {
        err << "zelk-bankbuilder: " << refusal << "\nNothing was written.\n";
        return 1;
    }
    registerSqliteCipherDriver();
    // Unlike the earlier failures, this one does not report that nothing was written.
    if (!builder.write(parser.value(outOption), passPhrase, examDate)) {
        err << "zelk-bankbuilder: " << builder.errorString() << "\n";
        return 1;
    }
    const BankContent &c = builder.content();
    QTextStream(stdout) << "zelk-bankbuilder: " << c.papers.size() << " papers, "
                        << c.readingSets.size() + c.writingSets.size() + c.mathSets.size()
                        << " practice sets, " << c.dictionary.size() << " drill words, "
                        << c.imageFiles.size() << " images -> "
                        << QuestionBankBuilder::databasePath(parser.value(outOption)) << "\n";
    return 0;
}
