/*
 * Compiles a folder of text sources into a question bank on disk. Loading parses papers, practice
 * sets, word lists and image names into one in-memory content object and validates it; writing
 * then stores that object in an encrypted database and puts the images and the exam date beside
 * it. Loading has to come first and succeed. Questions refer to passages by their index in one
 * list shared by the whole bank, and that index plus one becomes the database id. Every step
 * reports failure by storing one message and returning false, so the first error ends the run.
 */
#include "bank/questionbankbuilder.h"

#include "bank/mathquestiongenerator.h"
#include "store/recordschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>
#include <QUuid>

#include <cstdio>

namespace {

// The order matters, because paperKindFor() picks an entry by its index.
const QString kPaperKinds[] = {QStringLiteral("Writing"), QStringLiteral("IR"), QStringLiteral("Math"),
                               QStringLiteral("Reading")};
// The types allowed for questions 2 to 13 of a paper; practice sets accept none of them.
const QStringList kIrTypes{QStringLiteral("IR-03"), QStringLiteral("IR-04"),    QStringLiteral("IR-05"),
                           QStringLiteral("IR-06"), QStringLiteral("IR-RC-01"), QStringLiteral("IR-RC-02")};
// The sixth letter exists for two-part questions with an option F. Other code uses only the first
// five.
const QString kLetters = QStringLiteral("ABCDEF");

// Kind of a mock-test question by its number: 1 essay, 2-13 Integrated
// Reasoning, 14-44 Quantitative, 45-80 Verbal.
QString paperKindFor(int number)
{
    // The tests run upwards, so each needs only its upper limit: 44 is still Math and 45 is
    // already Reading. Numbers below 1 are refused before a question gets here.
    if (number == 1)
        return kPaperKinds[0];
    if (number <= 13)
        return kPaperKinds[1];
    if (number <= 44)
        return kPaperKinds[2];
    return kPaperKinds[3];
}

// Uses the same limits as paperKindFor(), and the two must change together, since validateGroup()
// checks a question's kind and type against both.
QStringList paperTypesFor(int number)
{
    if (number == 1)
        return {QStringLiteral("WR")};
    if (number <= 13)
        return kIrTypes;
    if (number <= 44)
        return {QStringLiteral("PS"), QStringLiteral("DS")};
    return {QStringLiteral("SC"), QStringLiteral("CR"), QStringLiteral("RC")};
}

// Types whose options A to E fill the five answer columns directly. buildQuestion() uses this to
// choose the permitted fields and validateQuestion() to choose the checks, so a type added here
// changes both.
bool isOrdinaryType(const QString &type)
{
    static const QStringList ordinary{QStringLiteral("PS"), QStringLiteral("DS"), QStringLiteral("SC"),
                                      QStringLiteral("CR"), QStringLiteral("RC"), QStringLiteral("IR-RC-02")};
    return ordinary.contains(type);
}

// Empty parts are kept, so "a||b" gives three parts with an empty one in the middle. The callers
// rely on this to notice missing cells and words.
QStringList splitList(const QString &text)
{
    QStringList parts;
    for (const QString &p : text.split(QLatin1Char('|')))
        parts.append(p.trimmed());
    return parts;
}

// Nothing is escaped, so a part that contains "#" would shift all later positions. The callers
// refuse such parts beforehand.
QString joinWithin(const QStringList &parts)
{
    return parts.join(QLatin1Char('#'));
}

// Both paths have to be on the same file system, which is why the callers put their temporary
// files beside the target.
bool moveOver(const QString &from, const QString &to)
{
    // rename(2) replaces the target in one step, so readers see the old file
    // or the new one, never a half-written one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Returns the names that follow the image folder in the markup. A name ends at a quote, blank, ">"
// or ")", so an img tag with "./resource/image/fig1.png" gives "fig1.png". Repeated names are
// returned repeatedly, and images under other paths are not reported.
QStringList imageReferences(const QString &html)
{
    static const QRegularExpression rx(QStringLiteral("\\./resource/image/([^\"'\\s>)]+)"));
    QStringList names;
    auto it = rx.globalMatch(html);
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

} // namespace

// Gives the first Saturday that is at least 90 days away, so the result lies 90 to 96 days ahead.
// The date passed in must be valid, because the loop ends only on a real Saturday.
QDate QuestionBankBuilder::defaultExamDate(const QDate &today)
{
    QDate d = today.addDays(90);
    while (d.dayOfWeek() != Qt::Saturday)
        d = d.addDays(1);
    return d;
}

QString QuestionBankBuilder::databasePath(const QString &installDir)
{
    return installDir + QStringLiteral("/resource/ZELK.db");
}

// Has to agree with the "./resource/image/" prefix that imageReferences() looks for in the
// question texts.
QString QuestionBankBuilder::imageFolder(const QString &installDir)
{
    return installDir + QStringLiteral("/resource/image");
}

QString QuestionBankBuilder::dateFilePath(const QString &installDir)
{
    return installDir + QStringLiteral("/date/date.txt");
}

// Lists the kinds a section accepts. An unknown section gives an empty list, so every kind is
// refused for it.
QStringList QuestionBankBuilder::practiceKinds(const QString &section)
{
    if (section == QLatin1String("Reading"))
        return {QStringLiteral("Reading")};
    if (section == QLatin1String("Writing and Language"))
        return {QStringLiteral("Writing and Language")};
    // The blank before the underscore is part of the names, and a source file must write them the
    // same way.
    if (section == QLatin1String("Math"))
        return {QStringLiteral("Math _NoCalculator"), QStringLiteral("Math _Calculator"),
                QStringLiteral("Math")};
    return {};
}

// Returns false so that callers can store the message and leave in a single return statement.
bool QuestionBankBuilder::fail(const QString &message)
{
    m_error = message;
    return false;
}

// Builds messages such as "set.txt:12: [question 3]: the type is missing".
bool QuestionBankBuilder::failAt(const QString &file, int line, const QString &what, const QString &message)
{
    // The last two texts are filled in by one call, so a percent sign and digit inside the first
    // of them is not mistaken for a placeholder.
    return fail(QStringLiteral("%1:%2: %3: %4").arg(file).arg(line).arg(what, message));
}

bool QuestionBankBuilder::readSourceFile(const QString &path, SourceFile &out)
{
    BankSourceReader reader;
    // The reader's message already names file and line, so it is passed on unchanged.
    if (!reader.readFile(path))
        return fail(reader.errorString());
    out.path = path;
    out.entries = reader.entries();
    return true;
}

// Reads papers, practice sets, word lists and image names in that order and checks the whole at
// the end. After a false return the content read so far is still in memory, so the caller must
// stop there and not call write().
bool QuestionBankBuilder::load(const QString &dataDir)
{
    // A fresh content object also restarts the passage indexes at 0, so a second load does not add
    // to the first.
    m_content = BankContent();
    m_error.clear();
    m_dataDir = dataDir;
    const QDir root(dataDir);
    if (!root.exists())
        return fail(QStringLiteral("%1: the data folder does not exist").arg(dataDir));

    // Papers: one file each; a larger bank cycles through them.
    const QDir paperDir(root.filePath(QStringLiteral("papers")));
    QVector<SourceFile> paperSources;
    // Files are taken in name order, and this order decides the paper ids in the database.
    // Renaming a file can therefore renumber papers.
    for (const QString &name : paperDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        SourceFile src;
        if (!readSourceFile(paperDir.filePath(name), src))
            return false;
        paperSources.append(src);
    }
    if (paperSources.isEmpty())
        return fail(QStringLiteral("%1: no paper sources (*.txt)").arg(paperDir.path()));
    // Without a requested count each source file gives one paper. A smaller count uses only the
    // first files and a larger one starts over from the first.
    const int paperCount = m_paperCount > 0 ? m_paperCount : paperSources.size();
    for (int i = 0; i < paperCount; ++i) {
        const SourceFile &src = paperSources.at(i % paperSources.size());
        BankQuestionGroup paper;
        // With three files and seven papers, index 3 reads the first file again and passes 3 as
        // seed offset. Only generated math questions differ in such a copy; written questions
        // repeat as they are.
        const bool copy = i >= paperSources.size();
        if (!buildGroup(src, copy ? quint64(i) : 0, false, QString(), paper))
            return false;
        // Papers of the first round keep the name from their file. A repeat is numbered by its
        // place in the bank with three digits, so index 3 becomes "ZELK Mock Test 004".
        if (copy)
            paper.name = QStringLiteral("ZELK Mock Test %1").arg(i + 1, 3, 10, QLatin1Char('0'));
        m_content.papers.append(paper);
    }

    // Practice sets: one file each, the section named in the file.
    const QDir practiceDir(root.filePath(QStringLiteral("practice")));
    // A missing or empty practice folder is not an error; it just gives no sets.
    for (const QString &name : practiceDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        SourceFile src;
        if (!readSourceFile(practiceDir.filePath(name), src))
            return false;
        // Tested here although buildGroup() tests it too, because the section in the first entry
        // has to be read before buildGroup() is called.
        if (src.entries.isEmpty() || src.entries.first().type != QLatin1String("set"))
            return failAt(src.path, src.entries.isEmpty() ? 1 : src.entries.first().line,
                          QStringLiteral("[set]"),
                          QStringLiteral("a practice file starts with a [set] entry"));
        const BankSourceEntry &head = src.entries.first();
        const QString section = head.value(QStringLiteral("section"));
        // Points at the list of the section, so the loop below is the same for all three.
        QVector<BankQuestionGroup> *target = nullptr;
        if (section == QLatin1String("Reading"))
            target = &m_content.readingSets;
        else if (section == QLatin1String("Writing and Language"))
            target = &m_content.writingSets;
        else if (section == QLatin1String("Math"))
            target = &m_content.mathSets;
        else
            return failAt(src.path, head.lineOf(QStringLiteral("section")), QStringLiteral("[set]"),
                          QStringLiteral(
                              "section must be \"Reading\", \"Writing and Language\" or \"Math\", not \"%1\"")
                              .arg(section));
        // The file is built at least once. Copy 0 uses the seeds as written, and later copies
        // shift them.
        for (int copy = 0; copy < qMax(1, scaleCopies); ++copy) {
            BankQuestionGroup set;
            if (!buildGroup(src, quint64(copy), true, section, set))
                return false;
            // The second copy gets " (2)" after its name, so the suffix counts from the first set.
            if (copy > 0)
                set.name += QStringLiteral(" (%1)").arg(copy + 1);
            target->append(set);
        }
    }

    const QDir wordDir(root.filePath(QStringLiteral("words")));
    // The number is how many parts a line must have: name and meaning, or name, phonetic spelling
    // and meaning. The first list that fails ends the load, and all three files have to exist.
    if (!readWordList(wordDir.filePath(QStringLiteral("dictionary.txt")), 2, m_content.dictionary)
        || !readWordList(wordDir.filePath(QStringLiteral("wordbook.txt")), 3, m_content.wordBook)
        || !readWordList(wordDir.filePath(QStringLiteral("sentences.txt")), 2, m_content.sentences))
        return false;

    // Full paths are kept because write() copies from them; validate() compares only the file
    // names.
    const QDir imageDir(root.filePath(QStringLiteral("images")));
    for (const QString &name : imageDir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        m_content.imageFiles.append(imageDir.filePath(name));

    // Comes last because the checks need the complete image list and all passages.
    return validate();
}

// Turns one source file into one paper or practice set. Passages are collected in a first pass and
// appended to the bank's shared list, then questions and math ranges are added in file order. A
// file built several times adds its passages each time, so every copy refers to its own.
bool QuestionBankBuilder::buildGroup(const SourceFile &source, quint64 seedOffset, bool practice,
                                     const QString &section, BankQuestionGroup &group)
{
    const QString headType = practice ? QStringLiteral("set") : QStringLiteral("paper");
    if (source.entries.isEmpty() || source.entries.first().type != headType)
        return failAt(source.path, source.entries.isEmpty() ? 1 : source.entries.first().line,
                      QStringLiteral("[%1]").arg(headType),
                      QStringLiteral("the file must start with a [%1] entry").arg(headType));
    const BankSourceEntry &head = source.entries.first();
    // A paper takes its section and kinds from the question numbers, so its head has only a name.
    const QSet<QString> headKeys =
        practice ? QSet<QString>{QStringLiteral("name"), QStringLiteral("section"), QStringLiteral("kind")}
                 : QSet<QString>{QStringLiteral("name")};
    // Unknown fields are refused everywhere in this method, since a misspelled key would otherwise
    // be lost without notice.
    for (const BankSourceField &f : head.fields)
        if (!headKeys.contains(f.key))
            return failAt(source.path, f.line, QStringLiteral("[%1]").arg(headType),
                          QStringLiteral("unknown field \"%1\"").arg(f.key));
    group.name = head.value(QStringLiteral("name"));
    // Kept for validateGroup(), which runs later and no longer sees the source entry.
    group.origin = QStringLiteral("%1:%2 [%3]").arg(source.path).arg(head.line).arg(headType);
    if (group.name.isEmpty())
        return failAt(source.path, head.line, QStringLiteral("[%1]").arg(headType),
                      QStringLiteral("the name is missing"));
    // Applies to practice questions without a kind of their own. The section name is itself a
    // permitted kind of each section, so leaving the field out is valid.
    QString defaultKind = head.value(QStringLiteral("kind"));
    if (practice && defaultKind.isEmpty())
        defaultKind = section;
    if (practice && !practiceKinds(section).contains(defaultKind))
        return failAt(source.path, head.lineOf(QStringLiteral("kind")), QStringLiteral("[set]"),
                      QStringLiteral("kind \"%1\" does not belong to section \"%2\"")
                          .arg(defaultKind, section));

    // Passages first, so questions may refer to passages written after them.
    QHash<QString, int> passageIndex;
    // Remembers where each passage starts, for the message about unused passages at the end.
    QHash<QString, int> passageLine;
    for (const BankSourceEntry &e : source.entries) {
        if (e.type != QLatin1String("passage"))
            continue;
        const QString what = QStringLiteral("[passage %1]").arg(e.argument);
        if (e.argument.isEmpty())
            return failAt(source.path, e.line, QStringLiteral("[passage]"),
                          QStringLiteral("the passage needs a name"));
        // Names must be unique only within a file. The map belongs to this call, so other files
        // may use the same name.
        if (passageIndex.contains(e.argument))
            return failAt(source.path, e.line, what, QStringLiteral("a passage of this name exists already"));
        static const QSet<QString> keys{QStringLiteral("text"),    QStringLiteral("tab1"),
                                        QStringLiteral("source1"), QStringLiteral("tab2"),
                                        QStringLiteral("source2"), QStringLiteral("above"),
                                        QStringLiteral("below")};
        for (const BankSourceField &f : e.fields)
            if (!keys.contains(f.key))
                return failAt(source.path, f.line, what, QStringLiteral("unknown field \"%1\"").arg(f.key));
        BankPassage p;
        p.origin = QStringLiteral("%1:%2 %3").arg(source.path).arg(e.line).arg(what);
        // A passage has one of three forms, plain text, two tabbed sources or texts around a
        // table, and the form is recognised by the fields present.
        const bool plain = e.has(QStringLiteral("text"));
        const bool sources = e.has(QStringLiteral("tab1")) || e.has(QStringLiteral("source1"))
                             || e.has(QStringLiteral("tab2")) || e.has(QStringLiteral("source2"));
        const bool table = e.has(QStringLiteral("above")) || e.has(QStringLiteral("below"));
        // Counts the forms that occur. None gives 0 and a mixture such as "text" with "tab1" gives
        // 2, and both are refused.
        if (int(plain) + int(sources) + int(table) != 1)
            return failAt(
                source.path, e.line, what,
                QStringLiteral(
                    "give either \"text\", or \"tab1\"/\"source1\"/\"tab2\"/\"source2\", or \"above\"/\"below\""));
        if (plain) {
            // Plain text is stored as it stands and may contain "#", because it is not assembled
            // from parts.
            p.text = e.value(QStringLiteral("text"));
        } else {
            // The order here is the order of the stored parts. Two sources become
            // "sources#tab1#source1#tab2#source2", and a table passage becomes
            // "table#above#table#below".
            const QStringList keysInOrder =
                sources ? QStringList{QStringLiteral("tab1"), QStringLiteral("source1"),
                                      QStringLiteral("tab2"), QStringLiteral("source2")}
                        : QStringList{QStringLiteral("above"), QStringLiteral("below")};
            QStringList parts{sources ? QStringLiteral("sources") : QStringLiteral("table")};
            for (const QString &k : keysInOrder) {
                const QString v = e.value(k);
                // All four source fields are needed, but a table passage may leave out one of its
                // two texts, which leaves that part empty.
                if (sources && v.isEmpty())
                    return failAt(source.path, e.line, what,
                                  QStringLiteral("field \"%1\" is missing").arg(k));
                if (v.contains(QLatin1Char('#')))
                    return failAt(source.path, e.lineOf(k), what,
                                  QStringLiteral("field \"%1\" must not contain \"#\"").arg(k));
                parts.append(v);
                if (table && k == QLatin1String("above"))
                    parts.append(QStringLiteral("table")); // part 3 lies between the texts above and below
            }
            p.text = joinWithin(parts);
        }
        // The size before the append is the index the new passage will get, so this line has to
        // stay ahead of the append.
        passageIndex.insert(e.argument, m_content.passages.size());
        passageLine.insert(e.argument, e.line);
        m_content.passages.append(p);
    }

    // Collects what the questions refer to, so that passages nobody uses can be reported
    // afterwards.
    QSet<int> usedPassages;
    // Starts after the head entry. A second head further down is not skipped and ends in the
    // unknown-entry error.
    for (int i = 1; i < source.entries.size(); ++i) {
        const BankSourceEntry &e = source.entries.at(i);
        if (e.type == QLatin1String("passage"))
            continue;
        if (e.type == QLatin1String("question")) {
            BankQuestion q;
            if (!buildQuestion(source, e, practice, defaultKind, passageIndex, q))
                return false;
            if (q.passage >= 0)
                usedPassages.insert(q.passage);
            group.questions.append(q);
            continue;
        }
        if (e.type == QLatin1String("math")) {
            const QString what = QStringLiteral("[math %1]").arg(e.argument);
            static const QRegularExpression rangeRx(QStringLiteral("^(\\d+)-(\\d+)$"));
            const QRegularExpressionMatch m = rangeRx.match(e.argument);
            // The pattern guarantees digits, but the order still needs a check: 44-16 and 0-5 are
            // refused. A number too large for int converts to 0 and fails here as well.
            if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < m.captured(1).toInt())
                return failAt(source.path, e.line, what,
                              QStringLiteral("expected a range of question numbers such as 16-44"));
            static const QSet<QString> keys{QStringLiteral("seed"), QStringLiteral("mix"),
                                            QStringLiteral("kind")};
            for (const BankSourceField &f : e.fields)
                if (!keys.contains(f.key))
                    return failAt(source.path, f.line, what,
                                  QStringLiteral("unknown field \"%1\"").arg(f.key));
            bool ok = false;
            // There is no default seed. A missing or non-numeric value fails the conversion and is
            // reported.
            const quint64 seed = e.value(QStringLiteral("seed")).toULongLong(&ok);
            if (!ok)
                return failAt(source.path, e.lineOf(QStringLiteral("seed")), what,
                              QStringLiteral("seed must be a whole number"));
            QStringList mix = e.value(QStringLiteral("mix")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Without a mix all questions of the range have five options.
            if (mix.isEmpty())
                mix = QStringList{QStringLiteral("PS")};
            // Checked here because the generator would silently make a "PS" question out of an
            // unknown style.
            for (const QString &style : mix)
                if (style != QLatin1String("PS") && style != QLatin1String("DS")
                    && style != QLatin1String("FI"))
                    return failAt(source.path, e.lineOf(QStringLiteral("mix")), what,
                                  QStringLiteral("mix lists PS, DS or FI, not \"%1\"").arg(style));
            // Offset 0 leaves the written seed unchanged. The wide spacing keeps a copy from
            // reaching the seed of another entry when the seeds in the sources are close together.
            // One generator serves the whole range, so its templates keep rotating from question
            // to question.
            MathQuestionGenerator generator(seed + seedOffset * 1000003ULL);
            // Both ends are included, so 16-44 gives 29 questions. Styles repeat by distance from
            // the start: with the mix "PS DS", 16 is PS, 17 is DS and 18 is PS again.
            for (int n = m.captured(1).toInt(); n <= m.captured(2).toInt(); ++n) {
                const GeneratedMathQuestion g =
                    generator.next(mix.at((n - m.captured(1).toInt()) % mix.size()));
                BankQuestion q;
                q.qNumber = n;
                // The entry's own kind wins, then the default of a practice set, and in a paper
                // the kind follows from the number.
                q.kind = e.has(QStringLiteral("kind")) ? e.value(QStringLiteral("kind"))
                                                       : (practice ? defaultKind : paperKindFor(n));
                q.type = g.type;
                q.question = g.question;
                // Five empty columns stand for a typed answer. validateQuestion() recognises this
                // by the empty option A and refuses it in papers.
                q.answers = g.options.isEmpty()
                                ? QStringList{QString(), QString(), QString(), QString(), QString()}
                                : g.options;
                q.trueAnswer = g.trueAnswer;
                q.solution = g.solution;
                // Adds the number, because all questions of the range share one source line.
                q.origin =
                    QStringLiteral("%1:%2 %3 question %4").arg(source.path).arg(e.line).arg(what).arg(n);
                group.questions.append(q);
            }
            continue;
        }
        return failAt(source.path, e.line, QStringLiteral("[%1 %2]").arg(e.type, e.argument),
                      QStringLiteral("unknown entry; expected [passage], [question] or [math]"));
    }
    // Only [question] entries can refer to a passage. If several are unused, the one reported
    // first is arbitrary, since a hash has no fixed order.
    for (auto it = passageIndex.constBegin(); it != passageIndex.constEnd(); ++it)
        if (!usedPassages.contains(it.value()))
            return failAt(source.path, passageLine.value(it.key()),
                          QStringLiteral("[passage %1]").arg(it.key()),
                          QStringLiteral("no question refers to this passage"));
    return true;
}

// Converts one entry into the column layout of the database. It checks which fields a type may
// have and whether parts can be joined; whether options and answer make sense is left to
// validateQuestion(), which also sees generated questions.
bool QuestionBankBuilder::buildQuestion(const SourceFile &source, const BankSourceEntry &e, bool practice,
                                        const QString &defaultKind, const QHash<QString, int> &passageIndex,
                                        BankQuestion &q)
{
    const QString what = QStringLiteral("[question %1]").arg(e.argument);
    bool ok = false;
    q.qNumber = e.argument.toInt(&ok);
    // The whole argument has to be a number, so "14a" is refused along with 0 and negative
    // numbers.
    if (!ok || q.qNumber < 1)
        return failAt(source.path, e.line, what,
                      QStringLiteral("the question needs its number, such as [question 14]"));
    q.origin = QStringLiteral("%1:%2 %3").arg(source.path).arg(e.line).arg(what);
    q.type = e.value(QStringLiteral("type"));
    q.kind = e.has(QStringLiteral("kind")) ? e.value(QStringLiteral("kind"))
                                           : (practice ? defaultKind : paperKindFor(q.qNumber));
    if (q.type.isEmpty())
        return failAt(source.path, e.line, what, QStringLiteral("the type is missing"));

    // Fields open to every type. The branches below add those of the given type, and any other
    // field is an error, so options written under an essay do not vanish unnoticed.
    QSet<QString> keys{QStringLiteral("kind"),     QStringLiteral("type"),   QStringLiteral("ref"),
                       QStringLiteral("question"), QStringLiteral("answer"), QStringLiteral("solution")};
    const bool twoPart = q.type == QLatin1String("IR-03") || q.type == QLatin1String("IR-06");
    const bool yesNo = q.type == QLatin1String("IR-04") || q.type == QLatin1String("IR-RC-01");
    if (isOrdinaryType(q.type))
        keys += {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                 QStringLiteral("E")};
    else if (twoPart)
        keys += {QStringLiteral("col1"), QStringLiteral("col2"), QStringLiteral("optcol"),
                 QStringLiteral("A"),    QStringLiteral("B"),    QStringLiteral("C"),
                 QStringLiteral("D"),    QStringLiteral("E"),    QStringLiteral("F")};
    else if (yesNo)
        keys += {QStringLiteral("yes"),        QStringLiteral("no"),         QStringLiteral("statement1"),
                 QStringLiteral("statement2"), QStringLiteral("statement3"), QStringLiteral("table")};
    else if (q.type == QLatin1String("IR-05"))
        keys += {QStringLiteral("before"), QStringLiteral("between"), QStringLiteral("after"),
                 QStringLiteral("choices1"), QStringLiteral("choices2")};
    else if (q.type != QLatin1String("WR"))
        return failAt(source.path, e.lineOf(QStringLiteral("type")), what,
                      QStringLiteral("unknown type \"%1\"").arg(q.type));
    // The two yes/no types share their other fields, but only IR-04 has a data table.
    if (q.type != QLatin1String("IR-04"))
        keys.remove(QStringLiteral("table"));
    for (const BankSourceField &f : e.fields)
        if (!keys.contains(f.key))
            return failAt(source.path, f.line, what,
                          QStringLiteral("field \"%1\" does not belong to a %2 question").arg(f.key, q.type));

    if (e.has(QStringLiteral("ref"))) {
        const QString ref = e.value(QStringLiteral("ref"));
        // The passage map is already complete at this point, so a missing name is a real error and
        // not a matter of order in the file.
        if (!passageIndex.contains(ref))
            return failAt(source.path, e.lineOf(QStringLiteral("ref")), what,
                          QStringLiteral("no passage \"%1\" in this file").arg(ref));
        // This is the index in the bank's shared passage list, not a position within the file.
        q.passage = passageIndex.value(ref);
    }
    q.question = e.value(QStringLiteral("question"));
    q.solution = e.value(QStringLiteral("solution"));
    q.trueAnswer = e.value(QStringLiteral("answer"));
    // All types fill exactly five columns; types that use none of them keep these empty texts.
    q.answers = QStringList{QString(), QString(), QString(), QString(), QString()};

    // Pieces that become parts of a "#"- or ";"-list must not hold the separator.
    auto piece = [&](const QString &key, const QString &fallback, bool required, QString &out) -> bool {
        // The fallback applies only when the field is absent. A field that is present but empty
        // stays empty and fails the test below if it is required.
        out = e.has(key) ? e.value(key) : fallback;
        if (required && out.isEmpty())
            return failAt(source.path, e.line, what, QStringLiteral("field \"%1\" is missing").arg(key));
        if (out.contains(QLatin1Char('#')))
            return failAt(source.path, e.lineOf(key), what,
                          QStringLiteral("field \"%1\" must not contain \"#\"").arg(key));
        return true;
    };

    // These options have columns of their own, so they may contain "#". Missing ones are not an
    // error yet, because an empty option A can mean a fill-in question.
    if (isOrdinaryType(q.type)) {
        for (int i = 0; i < 5; ++i)
            q.answers[i] = e.value(QString(kLetters.at(i)));
    } else if (twoPart) {
        QString col1, col2, optcol;
        if (!piece(QStringLiteral("col1"), QString(), true, col1)
            || !piece(QStringLiteral("col2"), QString(), true, col2)
            || !piece(QStringLiteral("optcol"), QString(), true, optcol))
            return false;
        QStringList options;
        // A to E are required and F is optional, so the list ends up with five or six options.
        for (int i = 0; i < 6; ++i) {
            QString text;
            if (!piece(QString(kLetters.at(i)), QString(), i < 5, text))
                return false;
            if (!text.isEmpty())
                options.append(text);
        }
        // Five options: A in Answer_A, B-E in Answer_B..E; six: A and B in Answer_A.
        QStringList first{QString(), col1, col2, optcol, options.at(0)};
        // Position of the next option to place. Option A is already in the first column, behind an
        // empty part and the three headings.
        int next = 1;
        // With six options the first column takes B too and the others get C, D, E and F. With
        // five they get B, C, D and E, so all five columns are filled either way.
        if (options.size() == 6)
            first.append(options.at(next++));
        q.answers[0] = joinWithin(first);
        for (int i = 1; i < 5; ++i)
            q.answers[i] = options.value(next++);
    } else if (yesNo) {
        QString yes, no, s1, s2, s3;
        // The headings fall back to "Yes" and "No", while the three statements have no default.
        if (!piece(QStringLiteral("yes"), QStringLiteral("Yes"), true, yes)
            || !piece(QStringLiteral("no"), QStringLiteral("No"), true, no)
            || !piece(QStringLiteral("statement1"), QString(), true, s1)
            || !piece(QStringLiteral("statement2"), QString(), true, s2)
            || !piece(QStringLiteral("statement3"), QString(), true, s3))
            return false;
        // The headings take columns A and B and the statements C to E, which is also the order of
        // the three parts of the answer.
        q.answers = QStringList{yes, no, s1, s2, s3};
        if (e.has(QStringLiteral("table"))) {
            const QStringList lines =
                e.value(QStringLiteral("table")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVector<QStringList> rows;
            for (const QString &line : lines)
                rows.append(splitList(line));
            // An empty table gives an empty list here and passes; validateQuestion() later asks
            // for a heading and a data row.
            const QStringList headings = rows.value(0);
            if (headings.size() > 9)
                return failAt(source.path, e.lineOf(QStringLiteral("table")), what,
                              QStringLiteral("a table has at most nine columns"));
            for (int r = 0; r < rows.size(); ++r) {
                QStringList cells = rows.at(r);
                for (const QString &c : cells)
                    if (c.contains(QLatin1Char('#')))
                        return failAt(source.path, e.lineOf(QStringLiteral("table")) + 1 + r, what,
                                      QStringLiteral("table cells must not contain \"#\""));
                if (r == 0) {
                    // Heading cells are "number#form#heading"; form says whether the
                    // column holds numbers.
                    for (int c = 0; c < cells.size(); ++c) {
                        // Starts as false when there are no data rows, since a heading alone says
                        // nothing about its column.
                        bool numeric = rows.size() > 1;
                        for (int d = 1; d < rows.size(); ++d) {
                            bool isNumber = false;
                            // A column counts as numeric only if every data row has a number in
                            // it. One "n/a" or a missing cell makes the whole column text.
                            rows.at(d).value(c).toDouble(&isNumber);
                            numeric = numeric && isNumber;
                        }
                        // A second column "Sales" with the values 120 and 95 becomes
                        // "2#number#Sales". The numbers count from 1.
                        cells[c] = QStringLiteral("%1#%2#%3")
                                       .arg(c + 1)
                                       .arg(numeric ? QStringLiteral("number") : QStringLiteral("text"),
                                            cells.at(c));
                    }
                }
                // The database table has nine cell columns, so shorter rows are filled up. The
                // padding stays empty, which is how the checks tell it from real cells.
                while (cells.size() < 9)
                    cells.append(QString());
                q.irTable.append(cells.mid(0, 9));
            }
        }
    } else if (q.type == QLatin1String("IR-05")) {
        QString before, between, after;
        // The text after the second menu may be left out, but the texts before and between are
        // needed.
        if (!piece(QStringLiteral("before"), QString(), true, before)
            || !piece(QStringLiteral("between"), QString(), true, between)
            || !piece(QStringLiteral("after"), QString(), false, after))
            return false;
        QStringList lists[2];
        for (int k = 0; k < 2; ++k) {
            const QString key = QStringLiteral("choices%1").arg(k + 1);
            QString raw;
            if (!piece(key, QString(), true, raw))
                return false;
            lists[k] = splitList(raw);
            // An answer joins one choice of each list with ";", so a choice containing it could
            // not be matched later.
            for (const QString &c : lists[k])
                if (c.isEmpty() || c.contains(QLatin1Char(';')))
                    return failAt(source.path, e.lineOf(key), what,
                                  QStringLiteral(
                                      "choices are separated by \"|\", none empty and none with \";\""));
            // Two prepends in reverse order give "menu#1#up#down" for the first list and
            // "menu#2#..." for the second. validateQuestion() drops these two leading parts again.
            lists[k].prepend(QString::number(k + 1));
            lists[k].prepend(QStringLiteral("menu"));
        }
        q.answers = QStringList{before, between, after, joinWithin(lists[0]), joinWithin(lists[1])};
    }
    return true;
}

// Reads one entry per line with its parts separated by "|". Blank lines and lines starting with
// "//" are skipped, and any other line must be complete, so a damaged line stops the build instead
// of losing a word.
bool QuestionBankBuilder::readWordList(const QString &path, int pieces, QVector<BankWord> &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1:0: cannot read the word list (%2)").arg(path, file.errorString()));
    // Records how many bytes could not be decoded. Without it they would turn into replacement
    // characters unnoticed.
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(file.readAll().constData(), int(file.size()), &state);
    if (state.invalidChars > 0)
        return fail(QStringLiteral("%1:0: the file is not valid UTF-8").arg(path));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QSet<QString> seen;
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        const QStringList parts = splitList(line);
        // The count has to match exactly and no part may be empty. With two parts expected, "a | b
        // | c" and "a |" are both refused.
        bool complete = parts.size() == pieces;
        for (const QString &p : parts)
            complete = complete && !p.isEmpty();
        if (!complete)
            return fail(QStringLiteral("%1:%2: entry \"%3\": expected %4 non-empty parts separated by \"|\"")
                            .arg(path)
                            .arg(i + 1)
                            .arg(line)
                            .arg(pieces));
        // The comparison is exact, so the same word in different capitals counts as two entries.
        if (seen.contains(parts.first()))
            return fail(
                QStringLiteral("%1:%2: entry \"%3\": listed twice").arg(path).arg(i + 1).arg(parts.first()));
        seen.insert(parts.first());
        BankWord w;
        w.name = parts.first();
        // The two-part lists have no phonetic spelling, so their second part is the meaning.
        if (pieces == 3) {
            w.phonetic = parts.at(1);
            w.meaning = parts.at(2);
        } else {
            w.meaning = parts.at(1);
        }
        out.append(w);
    }
    // A file with nothing but comments is treated like a missing list.
    if (out.isEmpty())
        return fail(QStringLiteral("%1:0: the word list is empty").arg(path));
    return true;
}

// Checks groups first, then passages and images, all on the finished content. Messages use the
// stored origins, because the source entries are gone by now.
bool QuestionBankBuilder::validate()
{
    if (m_content.papers.isEmpty())
        return fail(QStringLiteral("the bank has no paper"));
    for (const BankQuestionGroup &paper : qAsConst(m_content.papers))
        if (!validateGroup(paper, true, QString()))
            return false;
    // Pairs each practice list with its section name, from which validateGroup() derives the
    // allowed kinds and types.
    const QPair<const QVector<BankQuestionGroup> *, QString> sections[] =
        {{&m_content.readingSets, QStringLiteral("Reading")},
         {&m_content.writingSets, QStringLiteral("Writing and Language")},
         {&m_content.mathSets, QStringLiteral("Math")}};
    for (const auto &s : sections)
        for (const BankQuestionGroup &set : *s.first)
            if (!validateGroup(set, false, s.second))
                return false;

    // Bare file names, since the texts refer to images by name within the install folder.
    QSet<QString> images;
    for (const QString &path : qAsConst(m_content.imageFiles))
        images.insert(QFileInfo(path).fileName());
    // Reports a reference without a file. The opposite case, an image that no text uses, is
    // accepted and still copied.
    auto checkImages = [&](const QString &html, const QString &origin) {
        for (const QString &name : imageReferences(html))
            if (!images.contains(name))
                return fail(QStringLiteral("%1: image \"%2\" is not in the images folder").arg(origin, name));
        return true;
    };
    for (const BankPassage &p : qAsConst(m_content.passages)) {
        if (p.text.trimmed().isEmpty())
            return fail(QStringLiteral("%1: the passage is empty").arg(p.origin));
        if (!checkImages(p.text, p.origin))
            return false;
    }
    const QVector<BankQuestionGroup> *groups[] = {&m_content.papers, &m_content.readingSets,
                                                  &m_content.writingSets, &m_content.mathSets};
    for (const auto *list : groups)
        for (const BankQuestionGroup &g : *list)
            for (const BankQuestion &q : g.questions) {
                // All texts of a question are joined and searched at once. The answers belong to
                // it because options can contain images too.
                QString html = q.question + q.solution;
                for (const QString &a : q.answers)
                    html += a;
                if (!checkImages(html, q.origin))
                    return false;
            }
    return true;
}

// Checks the numbering, then kind and type of each question for its place, then the question
// itself. A paper must have exactly 80 questions, while a practice set may have any number above
// zero.
bool QuestionBankBuilder::validateGroup(const BankQuestionGroup &group, bool paper, const QString &section)
{
    if (paper && group.questions.size() != 80)
        return fail(QStringLiteral("%1: a paper has 80 questions, this one has %2")
                        .arg(group.origin)
                        .arg(group.questions.size()));
    if (group.questions.isEmpty())
        return fail(QStringLiteral("%1: the set has no question").arg(group.origin));
    for (int i = 0; i < group.questions.size(); ++i) {
        const BankQuestion &q = group.questions.at(i);
        // Nothing sorts the questions, so entries must appear in the file in the order of their
        // numbers. Together with the count this makes a paper hold each number from 1 to 80
        // exactly once.
        if (q.qNumber != i + 1)
            return fail(QStringLiteral("%1: expected question %2 here (numbers run 1, 2, ... in order)")
                            .arg(q.origin)
                            .arg(i + 1));
        if (paper) {
            // In a paper an explicit kind can only repeat what the number already implies.
            if (q.kind != paperKindFor(q.qNumber))
                return fail(QStringLiteral("%1: question %2 is of kind \"%3\", not \"%4\"")
                                .arg(q.origin)
                                .arg(q.qNumber)
                                .arg(paperKindFor(q.qNumber), q.kind));
            if (!paperTypesFor(q.qNumber).contains(q.type))
                return fail(QStringLiteral("%1: question %2 must be of type %3, not \"%4\"")
                                .arg(q.origin)
                                .arg(q.qNumber)
                                .arg(paperTypesFor(q.qNumber).join(QLatin1Char('/')), q.type));
        } else {
            // Questions of one set may differ in kind, for example with and without calculator, as
            // long as the section has it.
            if (!practiceKinds(section).contains(q.kind))
                return fail(QStringLiteral("%1: kind \"%2\" does not belong to section \"%3\"")
                                .arg(q.origin, q.kind, section));
            // Essays and Integrated Reasoning types are missing here, so they are limited to
            // papers.
            const QStringList types =
                section == QLatin1String("Math")
                    ? QStringList{QStringLiteral("PS"), QStringLiteral("DS")}
                    : QStringList{QStringLiteral("SC"), QStringLiteral("CR"), QStringLiteral("RC")};
            if (!types.contains(q.type))
                return fail(QStringLiteral("%1: type \"%2\" does not belong to section \"%3\"")
                                .arg(q.origin, q.type, section));
        }
        if (!validateQuestion(q, paper))
            return false;
    }
    return true;
}

// Checks a question in its stored column form, so written and generated questions pass through the
// same rules. Text checks come first, then answer and options by type, then what the type needs
// from passage and table.
bool QuestionBankBuilder::validateQuestion(const BankQuestion &q, bool paper)
{
    auto bad = [&](const QString &message) { return fail(QStringLiteral("%1: %2").arg(q.origin, message)); };
    if (q.answers.size() != 5)
        return bad(QStringLiteral("a question has five answer columns"));
    if (q.question.trimmed().isEmpty())
        return bad(QStringLiteral("the question text is missing"));
    if (q.solution.trimmed().isEmpty())
        return bad(QStringLiteral("the solution is missing"));
    // A negative index means that the question has no passage, and the layout checks below then
    // see an empty text.
    const QString passage = q.passage >= 0 ? m_content.passages.value(q.passage).text : QString();
    // "@" separates answers that are each accepted. Every alternative has to pass the checks of
    // the type on its own.
    const QStringList alternatives = q.trueAnswer.split(QLatin1Char('@'));

    // Has to come before the test for a missing answer, since an essay is the one type that must
    // not have one.
    if (q.type == QLatin1String("WR")) {
        if (!q.trueAnswer.isEmpty())
            return bad(QStringLiteral("an essay has no answer"));
        return true;
    }
    if (q.trueAnswer.isEmpty())
        return bad(QStringLiteral("the answer is missing"));
    // Catches a stray separator: "A@" splits into "A" and an empty text.
    for (const QString &alt : alternatives)
        if (alt.isEmpty())
            return bad(QStringLiteral("answer \"%1\" has an empty alternative").arg(q.trueAnswer));

    if (isOrdinaryType(q.type)) {
        // An empty first option decides that the answer is typed; a forgotten option A with B to E
        // filled in is then reported.
        if (q.answers.at(0).isEmpty()) {
            // A fill-in question: only practice shows a typed-answer field.
            for (const QString &a : q.answers)
                if (!a.isEmpty())
                    return bad(QStringLiteral("a fill-in question (empty option A) has no other options"));
            if (paper || q.type.startsWith(QLatin1String("IR")))
                return bad(
                    QStringLiteral("option A is missing (fill-in questions exist only in practice sets)"));
            // Keeps typed answers comparable: for "0.25@.25@1/4" each of the three is tested by
            // itself.
            for (const QString &alt : alternatives)
                if (alt.contains(QLatin1Char(';')) || alt != alt.trimmed())
                    return bad(
                        QStringLiteral("a typed answer \"%1\" has no \";\" and no outer blanks").arg(alt));
        } else {
            for (int i = 0; i < 5; ++i)
                if (q.answers.at(i).isEmpty())
                    return bad(QStringLiteral("option %1 is missing").arg(kLetters.at(i)));
            // The length test is needed because contains() would also accept a run of letters such
            // as "AB".
            for (const QString &alt : alternatives)
                if (alt.size() != 1 || !QStringLiteral("ABCDE").contains(alt))
                    return bad(QStringLiteral("answer \"%1\" does not name an option A to E").arg(alt));
        }
    } else if (q.type == QLatin1String("IR-05")) {
        // Skips the leading "menu" and list number, so "menu#1#up#down" leaves "up" and "down".
        const QStringList menu1 = q.answers.at(3).split(QLatin1Char('#')).mid(2);
        const QStringList menu2 = q.answers.at(4).split(QLatin1Char('#')).mid(2);
        if (q.answers.at(0).isEmpty() || menu1.isEmpty() || menu2.isEmpty())
            return bad(QStringLiteral("a two-menu question needs its first text and both choice lists"));
        for (const QString &alt : alternatives) {
            const QStringList parts = alt.split(QLatin1Char(';'));
            // An answer such as "up;fast" has to repeat the text of both choices exactly,
            // including capitals.
            if (parts.size() != 2 || !menu1.contains(parts.at(0)) || !menu2.contains(parts.at(1)))
                return bad(
                    QStringLiteral(
                        "answer \"%1\" is not a choice of the first list and a choice of the second joined by \";\"")
                        .arg(alt));
        }
    } else if (q.type == QLatin1String("IR-04") || q.type == QLatin1String("IR-RC-01")) {
        for (const QString &a : q.answers)
            if (a.isEmpty())
                return bad(QStringLiteral("the yes/no headings and the three statements are needed"));
        for (const QString &alt : alternatives) {
            const QStringList parts = alt.split(QLatin1Char(';'));
            // Expects one letter per statement in order, such as "Y;N;Y".
            bool ok = parts.size() == 3;
            for (const QString &p : parts)
                ok = ok && (p == QLatin1String("Y") || p == QLatin1String("N"));
            if (!ok)
                return bad(QStringLiteral("answer \"%1\" is not three of Y/N joined by \";\"").arg(alt));
        }
    } else if (q.type == QLatin1String("IR-03") || q.type == QLatin1String("IR-06")) {
        // Five parts mean an empty start, three headings and option A; a sixth part is option B.
        const QStringList first = q.answers.at(0).split(QLatin1Char('#'));
        if (first.size() != 5 && first.size() != 6)
            return bad(
                QStringLiteral("option column A has %1 \"#\"-parts instead of 5 or 6").arg(first.size()));
        // Starts at 1 because the first part is empty on purpose.
        for (int i = 1; i < first.size(); ++i)
            if (first.at(i).isEmpty())
                return bad(QStringLiteral("part %1 of option column A is empty").arg(i + 1));
        for (int i = 1; i < 5; ++i)
            if (q.answers.at(i).isEmpty())
                return bad(QStringLiteral("option column %1 is empty").arg(kLetters.at(i)));
        // F is a valid letter only if there are six options, which shows in the sixth part of the
        // first column.
        const QString letters = kLetters.left(first.size() == 6 ? 6 : 5);
        for (const QString &alt : alternatives) {
            const QStringList parts = alt.split(QLatin1Char(';'));
            bool ok = parts.size() == 2;
            // The letters stand for the two answer columns. Both may name the same option, so
            // "B;B" passes.
            for (const QString &p : parts)
                ok = ok && p.size() == 1 && letters.contains(p);
            if (!ok)
                return bad(QStringLiteral("answer \"%1\" is not two option letters %2 joined by \";\"")
                               .arg(alt, letters));
        }
    }

    // Layout needs of the passage and the data table.
    if (q.type == QLatin1String("IR-RC-01") || q.type == QLatin1String("IR-RC-02")) {
        // Checks the form that buildGroup() writes for two sources: the leading word and four
        // fields. A plain text or table passage fails here.
        if (q.passage < 0 || !passage.startsWith(QLatin1String("sources#"))
            || passage.split(QLatin1Char('#')).size() != 5)
            return bad(QStringLiteral(
                "a multi-source question needs a passage with tab1, source1, tab2 and source2"));
    }
    if (q.type == QLatin1String("IR-04")) {
        if (q.passage < 0 || !passage.startsWith(QLatin1String("table#")))
            return bad(
                QStringLiteral("a table question needs a passage with the texts above and below the table"));
        if (q.irTable.size() < 2)
            return bad(QStringLiteral("a table question needs a heading row and at least one data row"));
        // Counts the real headings; the padding up to nine cells is empty and left out.
        int columns = 0;
        for (const QString &cell : q.irTable.first()) {
            if (cell.isEmpty())
                continue;
            ++columns;
            // The cell always has a number and form, so a blank heading shows up as an empty third
            // part, as in "2#text#".
            if (cell.split(QLatin1Char('#')).value(2).isEmpty())
                return bad(QStringLiteral("heading column %1 has no heading").arg(columns));
        }
        for (int r = 1; r < q.irTable.size(); ++r) {
            int cells = 0;
            // Only filled cells count, so a blank cell inside a data row makes the row too short
            // and is refused.
            for (const QString &cell : q.irTable.at(r))
                cells += cell.isEmpty() ? 0 : 1;
            if (cells != columns)
                return bad(QStringLiteral("table row %1 has %2 cells, the heading row %3 columns")
                               .arg(r)
                               .arg(cells)
                               .arg(columns));
        }
    } else if (!q.irTable.isEmpty()) {
        return bad(QStringLiteral("only IR-04 questions have a data table"));
    }
    // The other verbal types may refer to a passage but do not need one.
    if (q.type == QLatin1String("RC") && q.passage < 0)
        return bad(QStringLiteral("a reading question needs its passage (ref)"));
    return true;
}

namespace {

// Runs one prepared insert per row; the first failure ends the build.
class RowWriter
{
public:
    // Table and column names go straight into the statement, because placeholders can stand only
    // for values. The values of each row must follow the order of the columns given here.
    RowWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : query(db)
        , m_table(table)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        // A failure, such as an unknown column, is remembered and comes out with the first insert.
        m_ok = query.prepare(
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        if (!m_ok)
            m_error = query.lastError().text();
    }

    // After one failure later calls do nothing and return false, so the error text keeps
    // describing the first problem.
    bool insert(const QVariantList &values)
    {
        if (!m_ok)
            return false;
        // Bindings survive from one row to the next. All rows of a writer have the same length, so
        // each call overwrites every one of them.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!query.exec()) {
            m_ok = false;
            m_error = query.lastError().text();
        }
        return m_ok;
    }

    QString error() const { return QStringLiteral("%1: %2").arg(m_table, m_error); }

private:
    // Holds on to the database connection, so a writer must be destroyed before its connection is
    // removed.
    QSqlQuery query;
    QString m_table;
    bool m_ok = false;
    QString m_error;
};

// Empty but not null: the screens compare these columns with empty text.
const QString kEmpty = QLatin1String("");

// A null string would be bound as SQL NULL, which does not compare equal to empty text.
QString nonNull(const QString &s)
{
    return s.isNull() ? kEmpty : s;
}

// Builds the 21 values in exactly the order of questionColumns(); a column added to one has to be
// added to the other at the same place. The same layout serves the paper table and the three
// practice tables.
QVariantList questionRow(int answerId, int testId, const BankQuestion &q, int refId)
{
    QVariantList row{answerId, testId, q.qNumber, nonNull(q.question)};
    for (int i = 0; i < 5; ++i)
        row.append(nonNull(q.answers.value(i)));
    row << nonNull(q.solution) << nonNull(q.trueAnswer) << nonNull(q.kind) << nonNull(q.type) << refId;
    // The candidate has done nothing yet, so these columns start out as empty text.
    for (int i = 0; i < 7; ++i) // PersonalAnswer, Answered, Collect, Note, Wrong, Time, CostTime
        row.append(kEmpty);
    return row;
}

// Only the order links these names to the values of questionRow(), so a swap here would store data
// in the wrong columns without an error.
QStringList questionColumns()
{
    return {QStringLiteral("AnswerId"),     QStringLiteral("TestId"),        QStringLiteral("Q_number"),
            QStringLiteral("Question"),     QStringLiteral("Answer_A"),      QStringLiteral("Answer_B"),
            QStringLiteral("Answer_C"),     QStringLiteral("Answer_D"),      QStringLiteral("Answer_E"),
            QStringLiteral("Solution"),     QStringLiteral("TrueAnswer"),    QStringLiteral("QuestionKind"),
            QStringLiteral("QuestionType"), QStringLiteral("QuestionRefId"), QStringLiteral("PersonalAnswer"),
            QStringLiteral("Answered"),     QStringLiteral("Collect"),       QStringLiteral("Note"),
            QStringLiteral("Wrong"),        QStringLiteral("Time"),          QStringLiteral("CostTime")};
}

} // namespace

// Creates the tables in a new encrypted file and fills them from the loaded content. The path
// should not hold a database already, so write() clears it first.
bool QuestionBankBuilder::writeDatabase(const QString &path, const QString &passPhrase)
{
    // Connection names are shared by the whole process; a random suffix keeps this build away from
    // other open connections.
    const QString connection =
        QStringLiteral("bankbuilder-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString error;
    {
        // The block around this object ends its life, and that of all queries, before
        // removeDatabase() is called. Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), connection);
        db.setDatabaseName(path);
        db.setPassword(passPhrase);
        // Pass phrase and options take effect when the connection opens, so both are set before
        // open().
        db.setConnectOptions(QStringLiteral("SQLITECIPHER_CREATE"));
        if (!db.open()) {
            // The chain stops at the first step that fails and leaves ok false, so no rows are
            // written without tables and an open transaction.
            error = QStringLiteral("cannot create %1: %2").arg(path, db.lastError().text());
        } else if (!RecordSchema::create(db, &error)) {
            error = QStringLiteral("cannot create the tables: %1").arg(error);
        } else if (!db.transaction()) {
            error = db.lastError().text();
        } else {
            ok = true;
            // Wraps every insert. The first failure is noted and all later rows are passed over,
            // which lets the loops below run on without their own error handling.
            auto check = [&](RowWriter &w, const QVariantList &values) {
                if (ok && !w.insert(values)) {
                    ok = false;
                    error = w.error();
                }
            };

            RowWriter passages(db, QStringLiteral("PassageContext"),
                               {QStringLiteral("QuestionRefId"), QStringLiteral("RefPassageContext")});
            // Ids start at 1, so passage index i has id i + 1. The question rows add 1 in the same
            // way, and an index of -1 becomes 0, which matches no passage.
            for (int i = 0; ok && i < m_content.passages.size(); ++i)
                check(passages, {i + 1, m_content.passages.at(i).text});

            // Papers and their questions; ids run 1, 2, ... in stored order,
            // which the migration of a candidate's records relies on.
            RowWriter tests(db, QStringLiteral("Test"),
                            {QStringLiteral("TestId"), QStringLiteral("TestName"), QStringLiteral("TestKind"),
                             QStringLiteral("Score"), QStringLiteral("TestDate"), QStringLiteral("Choice")});
            RowWriter context(db, QStringLiteral("TestContext"), questionColumns());
            QStringList irColumns{QStringLiteral("AnswerId")};
            // Gives the names Colum1 to Colum9, spelled as the insert statement needs them.
            for (int k = 1; k <= 9; ++k)
                irColumns.append(QStringLiteral("Colum%1").arg(k));
            RowWriter irRows(db, QStringLiteral("TestContextIR"), irColumns);
            // Runs on across papers: with 80 questions each, the first question of the second
            // paper has id 81.
            int answerId = 0;
            for (int p = 0; ok && p < m_content.papers.size(); ++p) {
                const BankQuestionGroup &paper = m_content.papers.at(p);
                check(tests, {p + 1, paper.name, QStringLiteral("1"), kEmpty, kEmpty, QStringLiteral("1")});
                for (const BankQuestion &q : paper.questions) {
                    if (!ok)
                        break;
                    // Raised before use, so ids start at 1, and the table rows below can share the
                    // id of their question.
                    ++answerId;
                    check(context, questionRow(answerId, p + 1, q, q.passage + 1));
                    // The heading row is written first, followed by the data rows in source order.
                    // Questions without a table add nothing here.
                    for (const QStringList &row : q.irTable) {
                        QVariantList values{answerId};
                        for (int k = 0; k < 9; ++k)
                            values.append(nonNull(row.value(k)));
                        check(irRows, values);
                    }
                }
            }

            // The three practice sections differ only in their list and two table names, so one
            // loop writes them all.
            const struct
            {
                const QVector<BankQuestionGroup> *sets;
                const char *setTable;
                const char *questionTable;
            } practice[] = {{&m_content.readingSets, "Practice_R", "TestContext_R"},
                            {&m_content.writingSets, "Practice_W", "TestContext_W"},
                            {&m_content.mathSets, "Practice_M", "TestContext_M"}};
            for (const auto &section : practice) {
                RowWriter sets(db, QLatin1String(section.setTable),
                               {QStringLiteral("TestId"), QStringLiteral("TestName"),
                                QStringLiteral("Status")});
                RowWriter questions(db, QLatin1String(section.questionTable), questionColumns());
                // Question ids start again at 1 for each section because each has its own table.
                int id = 0;
                for (int s = 0; ok && s < section.sets->size(); ++s) {
                    const BankQuestionGroup &set = section.sets->at(s);
                    check(sets, {s + 1, set.name, kEmpty});
                    for (const BankQuestion &q : set.questions)
                        check(questions, questionRow(++id, s + 1, q, q.passage + 1));
                }
            }

            // Unlike the two books below, this table has no id column and keeps apostrophes as
            // they are.
            RowWriter dictionary(db, QStringLiteral("Dictionary"),
                                 {QStringLiteral("Name"), QStringLiteral("Paraphrasing"),
                                  QStringLiteral("Biaoji"), QStringLiteral("Shanchu")});
            for (const BankWord &w : qAsConst(m_content.dictionary))
                check(dictionary, {w.name, w.meaning, kEmpty, kEmpty});
            // The books keep an apostrophe as "*".
            RowWriter wordBook(db, QStringLiteral("Dictionary_Us"),
                               {QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Phonetic"),
                                QStringLiteral("Paraphrasing"), QStringLiteral("Fenlei"),
                                QStringLiteral("Biaoji"), QStringLiteral("Shanchu")});
            for (int i = 0; i < m_content.wordBook.size(); ++i) {
                const BankWord &w = m_content.wordBook.at(i);
                // The name is copied first because replace() changes the string it is called on. A
                // word such as "don't" is stored as "don*t".
                check(wordBook, {i + 1, QString(w.name).replace(QLatin1Char('\''), QLatin1Char('*')),
                                 nonNull(w.phonetic), w.meaning, QStringLiteral("ZEP词汇"), kEmpty, kEmpty});
            }
            RowWriter sentences(db, QStringLiteral("Juziben"),
                                {QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Phonetic"),
                                 QStringLiteral("Paraphrasing"), QStringLiteral("Fenlei")});
            for (int i = 0; i < m_content.sentences.size(); ++i) {
                const BankWord &w = m_content.sentences.at(i);
                // Sentences have no phonetic part, so that column is written as empty text.
                check(sentences, {i + 1, QString(w.name).replace(QLatin1Char('\''), QLatin1Char('*')), kEmpty,
                                  w.meaning, QStringLiteral("ZEP句子")});
            }
            // All rows belong to one transaction, so they become permanent together. A failed
            // commit is treated like a failed insert.
            if (ok && !db.commit()) {
                ok = false;
                error = db.lastError().text();
            }
            // Discards whatever was inserted; the unfinished file itself is deleted by write().
            if (!ok)
                db.rollback();
        }
        db.close();
    }
    // Frees the connection name after the block above has destroyed everything that used it.
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        return fail(error);
    return true;
}

// Installs the loaded bank in a fixed order: folders, database under a temporary name, images,
// database in place, exam date. The arguments are checked before anything on disk is touched. If a
// step before the final move of the database fails, the previous database stays in use.
bool QuestionBankBuilder::write(const QString &installDir, const QString &passPhrase, const QDate &examDate)
{
    m_error.clear();
    if (passPhrase.isEmpty())
        return fail(QStringLiteral("no database pass phrase"));
    if (!examDate.isValid())
        return fail(QStringLiteral("no valid exam date"));
    if (m_content.papers.isEmpty())
        return fail(QStringLiteral("nothing loaded"));
    const QString imageDir = imageFolder(installDir);
    const QString dbPath = databasePath(installDir);
    // Creating the image folder also creates the parent that holds the database; the date file has
    // a folder of its own.
    if (!QDir().mkpath(imageDir) || !QDir().mkpath(QFileInfo(dateFilePath(installDir)).path()))
        return fail(QStringLiteral("%1: cannot create the install folders").arg(installDir));

    // Build beside the target and move it over at the end, so a failed build
    // leaves the bank that was there.
    const QString partial = dbPath + QStringLiteral(".building");
    // A file left by an interrupted build would be opened and not created anew, and its old tables
    // would get in the way.
    QFile::remove(partial);
    if (!writeDatabase(partial, passPhrase)) {
        QFile::remove(partial);
        return false;
    }
    // Images go in before the new database, so a reader that sees the new questions finds their
    // pictures too. Images that no longer belong to the bank are not removed.
    for (const QString &image : qAsConst(m_content.imageFiles)) {
        const QString target = imageDir + QLatin1Char('/') + QFileInfo(image).fileName();
        const QString part = target + QStringLiteral(".part");
        // QFile::copy() refuses to overwrite, so a leftover part file would make the copy fail.
        QFile::remove(part);
        // The copy can take a while, but the rename after it is a single step, so a reader does
        // not meet a partly copied image.
        if (!QFile::copy(image, part) || !moveOver(part, target)) {
            // Both temporary files are removed on failure. Images already moved in this run stay.
            QFile::remove(part);
            QFile::remove(partial);
            return fail(QStringLiteral("%1: cannot copy the image to %2").arg(image, target));
        }
    }
    // From here on the new bank is in use, and the failures below no longer bring back the old
    // one.
    if (!moveOver(partial, dbPath)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot replace %1").arg(dbPath));
    }
    // Writes to a temporary file and replaces the real one only in commit(), so a failed write
    // keeps the earlier date. The text is year, month and day in digits, which Latin-1 holds
    // without loss.
    QSaveFile date(dateFilePath(installDir));
    if (!date.open(QIODevice::WriteOnly)
        || date.write(examDate.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()) < 0 || !date.commit())
        return fail(QStringLiteral("cannot write %1").arg(dateFilePath(installDir)));
    return true;
}
