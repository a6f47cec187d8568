/*
 * Checks pure rule functions by feeding them literal texts and numbers and comparing what they
 * return, with no widgets, files or database. For the table-driven checks a _data slot names typed
 * columns and adds rows, and its partner slot fetches those columns by the same names, calls the
 * rule and compares. The rows cover how '#' and ';' separated texts are cut and joined, how a data
 * table is filled, sorted and sized, where sections end in the three section orders, and which
 * texts and request body come out. No state passes between the checks, so they can run singly or
 * in another order.
 */
#include <QtTest>
#include <QUrlQuery>

#include "rules/irlayouts.h"
#include "rules/sectionflow.h"

using namespace IrLayouts;
using namespace SectionFlow;

// Both types travel through QVariant when a row is stored and fetched, so QtTest needs their
// metatypes at global scope before addColumn uses them. Declaring DataColumn is enough for
// QVector<DataColumn> too, because Qt derives the container's metatype from its element's.
Q_DECLARE_METATYPE(SectionFlow::NextScreen)
Q_DECLARE_METATYPE(IrLayouts::DataColumn)

class tst_runner_logic : public QObject
{
    Q_OBJECT
private slots:
    // QtTest finds the table by name: partAt_data runs first, then partAt runs once for each row.
    // Renaming one slot of a pair without the other leaves the test without its columns.
    void partAt_data();
    void partAt();
    void partsFrom_data();
    void partsFrom();
    void joinChoices_data();
    void joinChoices();
    void storedAnswers_data();
    void storedAnswers();
    void twoPartLayout_data();
    void twoPartLayout();
    void dataTable_data();
    void dataTable();
    void sortedRowOrder_data();
    void sortedRowOrder();
    void dataColumnWidths_data();
    void dataColumnWidths();
    void sectionEnds_data();
    void sectionEnds();
    void everyOrderEndsSectionsOnce();
    void sectionPlace_data();
    void sectionPlace();
    void clockText_data();
    void clockText();
    void wrongCount_data();
    void wrongCount();
    void sectionContent_data();
    void sectionContent();
    void uploadBody_data();
    void uploadBody();
    void imagePaths();
};

void tst_runner_logic::partAt_data()
{
    // The index counts from 1, so "a#b#c" with 3 gives "c". An index of 0, a negative one or one
    // past the last part gives an empty text instead of an error. Empty parts keep their number:
    // in "a##c" the "c" is still part 3.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("part");
    QTest::newRow("first") << "a#b#c" << 1 << "a";
    QTest::newRow("last") << "a#b#c" << 3 << "c";
    QTest::newRow("past the end") << "a#b#c" << 4 << "";
    QTest::newRow("far past the end") << "a" << 99 << "";
    QTest::newRow("leading separator") << "#b" << 1 << "";
    QTest::newRow("empty part kept") << "a##c" << 3 << "c";
    QTest::newRow("empty text") << "" << 2 << "";
    QTest::newRow("index zero") << "a#b" << 0 << "";
    QTest::newRow("negative index") << "a#b" << -3 << "";
}

void tst_runner_logic::partAt()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, part);
    // The namespace must be written out here. Inside the class the plain name partAt finds the
    // test slot first and the using directive is not considered. The same holds for the other
    // rules that share a slot's name.
    QCOMPARE(IrLayouts::partAt(text, QLatin1Char('#'), index), part);
}

void tst_runner_logic::partsFrom_data()
{
    // The expected lists hold what is left after the first two parts are dropped. A text with
    // fewer than three parts gives an empty list, while "a#b#" has a third part that happens to be
    // empty and so gives a list with one empty string. The two results must stay distinct.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("three choices") << "Label#x#one#two#three" << QStringList{"one", "two", "three"};
    QTest::newRow("two parts only") << "Label#x" << QStringList();
    QTest::newRow("one part") << "Label" << QStringList();
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("empty choice kept") << "a#b#" << QStringList{""};
}

void tst_runner_logic::partsFrom()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    // The 3 is the 1-based number of the first part kept, so "Label#x#one#two#three" loses "Label"
    // and "x".
    QCOMPARE(IrLayouts::partsFrom(text, QLatin1Char('#'), 3), parts);
}

void tst_runner_logic::joinChoices_data()
{
    // Only empty entries at the end are dropped. Those in front or between must leave their
    // separator, since the place of a choice tells which row or column it belongs to: {"", "A"}
    // becomes ";A" and {"N", "", "N"} becomes "N;;N". When nothing is chosen no separators remain,
    // so the answer is truly empty.
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("answer");
    QTest::newRow("two-part both") << QStringList{"E", "B"} << "E;B";
    QTest::newRow("column 1 only") << QStringList{"D", ""} << "D";
    QTest::newRow("column 2 only") << QStringList{"", "A"} << ";A";
    QTest::newRow("yes/no gap") << QStringList{"N", "", "N"} << "N;;N";
    QTest::newRow("extra empty entries") << QStringList{"Y", "N", "Y", "", "", ""} << "Y;N;Y";
    QTest::newRow("nothing chosen") << QStringList{"", "", ""} << "";
    QTest::newRow("drop-down texts") << QStringList{"rises", "falls"} << "rises;falls";
}

void tst_runner_logic::joinChoices()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, answer);
    QCOMPARE(IrLayouts::joinChoices(choices), answer);
}

void tst_runner_logic::storedAnswers_data()
{
    // One stored text is read three ways in each row, because the text itself does not say which
    // layout wrote it. The yes/no reading has three places: "Y" stays, an empty or missing part
    // stays empty, and other text becomes "N". The two-part reading has two places and keeps only
    // capital letters that name an existing option.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("yesNo");
    QTest::addColumn<QStringList>("twoPartOfFive");
    QTest::addColumn<QStringList>("twoPartOfSix");
    QTest::newRow("empty") << "" << QStringList{"", "", ""} << QStringList{"", ""} << QStringList{"", ""};
    QTest::newRow("full yes/no") << "Y;N;Y" << QStringList{"Y", "N", "Y"} << QStringList{"", ""}
                                 << QStringList{"", ""};
    QTest::newRow("short yes/no") << "Y" << QStringList{"Y", "", ""} << QStringList{"", ""}
                                  << QStringList{"", ""};
    QTest::newRow("odd part reads as no")
        << "x;Y;N" << QStringList{"N", "Y", "N"} << QStringList{"", ""} << QStringList{"", ""};
    // F is the sixth letter, so it is kept with six options and dropped with five, while B fits
    // both. Read as yes/no, both letters are text other than "Y" and turn into "N", and the
    // missing third part stays empty.
    QTest::newRow("two-part B;F") << "B;F" << QStringList{"N", "N", ""} << QStringList{"B", ""}
                                  << QStringList{"B", "F"};
    QTest::newRow("two-part short") << "C" << QStringList{"N", "", ""} << QStringList{"C", ""}
                                    << QStringList{"C", ""};
    QTest::newRow("two-part lower case")
        << "a;b" << QStringList{"N", "N", ""} << QStringList{"", ""} << QStringList{"", ""};
}

void tst_runner_logic::storedAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, yesNo);
    QFETCH(QStringList, twoPartOfFive);
    QFETCH(QStringList, twoPartOfSix);
    // The yes/no reading takes no option count, whereas the two-part reading needs 5 or 6 to know
    // its last valid letter. These are the two list lengths that twoPartLayout produces.
    QCOMPARE(storedYesNo(answer), yesNo);
    QCOMPARE(storedTwoPart(answer, 5), twoPartOfFive);
    QCOMPARE(storedTwoPart(answer, 6), twoPartOfSix);
}

void tst_runner_logic::twoPartLayout_data()
{
    // Parts 2 to 4 of the '#' text are the headings and part 5 is the first option. A sixth part
    // becomes the second option and pushes the four separate options down, which makes six instead
    // of five. Missing parts become empty texts, so there are three headings and at least five
    // options even for an empty text.
    QTest::addColumn<QString>("answerA");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("five options") << "x#Col 1#Col 2#Option#first" << QStringList{"Col 1", "Col 2", "Option"}
                                  << QStringList{"first", "b", "c", "d", "e"};
    QTest::newRow("six options") << "x#Col 1#Col 2#Option#first#second"
                                 << QStringList{"Col 1", "Col 2", "Option"}
                                 << QStringList{"first", "second", "b", "c", "d", "e"};
    QTest::newRow("too short") << "x#Col 1" << QStringList{"Col 1", "", ""}
                               << QStringList{"", "b", "c", "d", "e"};
    QTest::newRow("empty") << "" << QStringList{"", "", ""} << QStringList{"", "b", "c", "d", "e"};
}

void tst_runner_logic::twoPartLayout()
{
    QFETCH(QString, answerA);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, options);
    const TwoPartLayout layout = IrLayouts::twoPartLayout(answerA, "b", "c", "d", "e");
    QCOMPARE(layout.headings, headings);
    QCOMPARE(layout.options, options);
}

using Rows = QVector<QStringList>;

void tst_runner_logic::dataTable_data()
{
    // The first stored row supplies the headings, each from the third '#' part of its cell, and
    // the empty cells after them add no columns. The heading row here has nine cells but gives
    // three columns. A used heading cell without a third part still counts as a column, with an
    // empty heading.
    QTest::addColumn<Rows>("stored");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<Rows>("rows");
    const QStringList heading{"1#x#Name", "2#x#Size", "3#x#Share", "", "", "", "", "", ""};
    QTest::newRow("three columns, two rows")
        << Rows{heading, {"a", "10", "5%", "", "", "", "", "", ""}, {"b", "9", "7%", "", "", "", "", "", ""}}
        << QStringList{"Name", "Size", "Share"} << Rows{{"a", "10", "5%"}, {"b", "9", "7%"}};
    QTest::newRow("short row leaves last cells empty")
        << Rows{heading, {"a", "10", "", "", "", "", "", "", ""}} << QStringList{"Name", "Size", "Share"}
        << Rows{{"a", "10", ""}};
    QTest::newRow("heading without third part")
        << Rows{{"only", "", "", "", "", "", "", "", ""}, {"cell"}} << QStringList{""} << Rows{{"cell"}};
    // With two columns the cells p, q, r, s come out as {p, q} and {r, s}. They fill the table in
    // reading order, and the break between the stored rows {p} and {q, r, s} is not kept.
    QTest::newRow("row with fewer than nine columns")
        << Rows{{"1#x#A", "2#x#B"}, {"p"}, {"q", "r", "s"}} << QStringList{"A", "B"}
        << Rows{{"p", "q"}, {"r", "s"}};
    QTest::newRow("heading row only") << Rows{heading} << QStringList{"Name", "Size", "Share"} << Rows();
    QTest::newRow("no rows") << Rows() << QStringList() << Rows();
}

void tst_runner_logic::dataTable()
{
    QFETCH(Rows, stored);
    QFETCH(QStringList, headings);
    QFETCH(Rows, rows);
    const DataTable table = IrLayouts::dataTable(stored);
    QCOMPARE(table.headings, headings);
    QCOMPARE(table.rows, rows);
    // matchingRows counts the heading row as well, unlike table.rows. Three stored rows give two
    // table rows but a count of 3, and a height of 3 * 32 = 96.
    QCOMPARE(table.matchingRows, stored.size());
    QCOMPARE(dataTableHeight(table.matchingRows), 32 * stored.size());
}

void tst_runner_logic::sortedRowOrder_data()
{
    // The result is a list of row indexes in display order, and the rows themselves are not moved.
    // In column 0 the texts are b, a, c, a: the two a's at 1 and 3 come first in their stored
    // order, then b at 0 and c at 2, giving {1, 3, 0, 2}. Ties must keep the stored order.
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVector<int>>("order");
    const Rows rows{{"b", "10", "x"}, {"a", "9", "y"}, {"c", "-2.5", "z"}, {"a", "100", "w"}};
    QTest::newRow("text column") << rows << 0 << QVector<int>{1, 3, 0, 2};
    // The cells compare as the numbers -2.5, 9, 10 and 100. Compared as texts, "100" would come
    // before "9".
    QTest::newRow("numeric column") << rows << 1 << QVector<int>{2, 1, 0, 3};
    QTest::newRow("third column") << rows << 2 << QVector<int>{3, 0, 1, 2};
    // Percent sign, dollar sign and thousands comma do not stop a cell from being a number: 9, 12
    // and 1000 give {1, 0, 2}.
    QTest::newRow("percent and money") << Rows{{"12%"}, {"$9"}, {"1,000"}} << 0 << QVector<int>{1, 0, 2};
    // One cell that is no number turns the whole column to text order, so "10" comes before "9",
    // and "n/a" is last.
    QTest::newRow("mixed column sorts as text") << Rows{{"9"}, {"10"}, {"n/a"}} << 0 << QVector<int>{1, 0, 2};
    QTest::newRow("column past the cells") << rows << 7 << QVector<int>{0, 1, 2, 3};
    QTest::newRow("no rows") << Rows() << 0 << QVector<int>();
}

void tst_runner_logic::sortedRowOrder()
{
    QFETCH(Rows, rows);
    QFETCH(int, column);
    QFETCH(QVector<int>, order);
    QCOMPARE(IrLayouts::sortedRowOrder(rows, column), order);
}

using Columns = QVector<DataColumn>;

void tst_runner_logic::dataColumnWidths_data()
{
    // Each row gives the columns' needs, the pixels available and the widths expected. As the room
    // shrinks the columns fall back from whole headings to whole words and then to cell width. A
    // column does not go below its cells, even when the sum then exceeds the room.
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<int>("room");
    QTest::addColumn<QVector<int>>("widths");
    // cells, the heading's longest word, the heading on one line
    const Columns staff{{109, 110, 110}, {40, 60, 60}, {30, 80, 200}, {30, 90, 190}, {30, 90, 120}};
    // Whole headings need 110 + 60 + 200 + 190 + 120 = 680. The 120 left of 800 all go to the last
    // column, 120 + 120 = 240, so the table has no gap at its right edge.
    QTest::newRow("everything fits: the last column takes the rest")
        << staff << 800 << QVector<int>{110, 60, 200, 190, 240};
    QTest::newRow("exactly the whole headings") << staff << 680 << QVector<int>{110, 60, 200, 190, 120};
    // 500 - 430 (whole words) = 70 for the 250 the headings lack.
    QTest::newRow("words whole, headings wrap") << staff << 500 << QVector<int>{110, 60, 114, 118, 98};
    QTest::newRow("exactly the longest words") << staff << 430 << QVector<int>{110, 60, 80, 90, 90};
    // 300 - 239 (cells) = 61: the words lacking 1 and 20 are made whole, the
    // 40 left is shared by the three that lack 50, 60 and 60.
    QTest::newRow("cells whole, some words cut") << staff << 300 << QVector<int>{110, 60, 42, 44, 44};
    QTest::newRow("exactly the cells") << staff << 239 << QVector<int>{109, 40, 30, 30, 30};
    // The same headings with their word starts ("Staff" whole, "Aver…"): each
    // keeps its start (304 px), and the 16 px left go by what the words lack.
    const Columns started{{109, 110, 110, 60},
                          {40, 60, 60, 60},
                          {30, 80, 200, 45},
                          {30, 90, 190, 45},
                          {30, 90, 120, 45}};
    // The first heading takes 1 pixel to become whole, 109 to 110, and the other three gain 5
    // each, 45 to 50. That makes 110 + 60 + 150 = 320.
    QTest::newRow("cells whole, every heading keeps its start")
        << started << 320 << QVector<int>{110, 60, 50, 50, 50};
    // The starts need 304, which is more than 300, so no pixel is shared out and the widths stay
    // at that lower limit.
    QTest::newRow("word starts wider than the room: the table scrolls")
        << started << 300 << QVector<int>{109, 60, 45, 45, 45};
    QTest::newRow("cells wider than the room: the table scrolls")
        << staff << 180 << QVector<int>{109, 40, 30, 30, 30};
    // The first column stays at 120 because its cells are wider than its heading. Both columns
    // need 150 in all, and the spare 10 go to the last one, 30 to 40.
    QTest::newRow("a heading narrower than its cells")
        << Columns{{120, 50, 70}, {20, 30, 30}} << 160 << QVector<int>{120, 40};
    QTest::newRow("no room at all") << Columns{{10, 20, 30}} << 0 << QVector<int>{10};
    QTest::newRow("no columns") << Columns() << 300 << QVector<int>();
}

void tst_runner_logic::dataColumnWidths()
{
    QFETCH(Columns, columns);
    QFETCH(int, room);
    QFETCH(QVector<int>, widths);
    QCOMPARE(IrLayouts::dataColumnWidths(columns, room), widths);
}

void tst_runner_logic::sectionEnds_data()
{
    // A section ends at the position just after its last question. In order 1 the essay is 1, IR
    // 2-13, Math 14-44 and Reading 45-80, so the ends are 2, 14, 45 and 81. Orders 2 and 3 start
    // with a section of questions at 1 and put the essay last, so their IR ends at 80 and leads to
    // the essay.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("isEnd");
    QTest::addColumn<QString>("finished");
    QTest::addColumn<QString>("type");
    QTest::addColumn<NextScreen>("next");
    // The essay ends a section like the others but has an empty upload type.
    QTest::newRow("1: after the essay") << "1" << 2 << true << "Writing"
                                        << "" << NextScreen::Instructions;
    QTest::newRow("1: IR done") << "1" << 14 << true << "IR"
                                << "IR" << NextScreen::Instructions;
    // The finished kind and the upload type are spelled differently, "Math" against "math" and
    // "Reading" against "reading", while "IR" is the same in both. The two columns must not be
    // swapped.
    QTest::newRow("1: quant done") << "1" << 45 << true << "Math"
                                   << "math" << NextScreen::Instructions;
    QTest::newRow("1: verbal done") << "1" << 81 << true << "Reading"
                                    << "reading" << NextScreen::ScoreReport;
    QTest::newRow("1: inside IR") << "1" << 13 << false << ""
                                  << "" << NextScreen::None;
    QTest::newRow("1: position 80") << "1" << 80 << false << ""
                                    << "" << NextScreen::None;
    QTest::newRow("2: verbal done") << "2" << 37 << true << "Reading"
                                    << "reading" << NextScreen::Instructions;
    QTest::newRow("2: quant done") << "2" << 68 << true << "Math"
                                   << "math" << NextScreen::Instructions;
    QTest::newRow("2: IR done") << "2" << 80 << true << "IR"
                                << "IR" << NextScreen::Essay;
    // Position 14 ends a section in order 1 but lies inside the first section of order 2, so the
    // position alone decides nothing.
    QTest::newRow("2: position 14") << "2" << 14 << false << ""
                                    << "" << NextScreen::None;
    QTest::newRow("3: quant done") << "3" << 32 << true << "Math"
                                   << "math" << NextScreen::Instructions;
    QTest::newRow("3: verbal done") << "3" << 68 << true << "Reading"
                                    << "reading" << NextScreen::Instructions;
    QTest::newRow("3: IR done") << "3" << 80 << true << "IR"
                                << "IR" << NextScreen::Essay;
    QTest::newRow("3: position 37") << "3" << 37 << false << ""
                                    << "" << NextScreen::None;
    QTest::newRow("unknown kind") << "4" << 14 << false << ""
                                  << "" << NextScreen::None;
    QTest::newRow("empty kind") << "" << 81 << false << ""
                                << "" << NextScreen::None;
}

void tst_runner_logic::sectionEnds()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(bool, isEnd);
    QFETCH(QString, finished);
    QFETCH(QString, type);
    QFETCH(NextScreen, next);
    const SectionEnd end = sectionEndAt(kind, position);
    QCOMPARE(end.isEnd, isEnd);
    QCOMPARE(end.finishedKind, finished);
    QCOMPARE(end.uploadType, type);
    QCOMPARE(end.next, next);
}

void tst_runner_logic::everyOrderEndsSectionsOnce()
{
    // Walking a whole order passes each uploaded section type exactly once.
    for (const QString kind : {"1", "2", "3"}) {
        QStringList types;
        // The walk must reach 81, because order 1 ends its last section there, while orders 2 and
        // 3 have their last end at 80.
        for (int position = 2; position <= 81; ++position) {
            const SectionEnd end = sectionEndAt(kind, position);
            if (end.isEnd && !end.uploadType.isEmpty())
                types << end.uploadType;
        }
        // The orders meet their sections in different sequence: order 2 ends Reading at 37, Math
        // at 68 and IR at 80. Sorting makes one expected list fit all three, with the capital "IR"
        // ahead of the lower-case names. A type met twice would still show as an extra entry.
        types.sort();
        // The inner parentheses keep the commas of the braced list from being read as further
        // arguments of the macro.
        QCOMPARE(types, (QStringList{"IR", "math", "reading"}));
    }
}

void tst_runner_logic::sectionPlace_data()
{
    // The location is the question's place within its section, counted from 1. Reading starts at
    // 45 in order 1, so position 47 is 47 - 45 + 1 = 3 of 36. In order 2 IR starts at 68, so 79 is
    // 12 of 12. The calculator is shown for IR and Math and hidden for Reading.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("calculator");
    QTest::newRow("1 IR first") << "1"
                                << "IR" << 2 << "--IR"
                                << "1"
                                << "12" << true;
    QTest::newRow("1 quant last") << "1"
                                  << "Math" << 44 << "--Quantitative"
                                  << "31"
                                  << "31" << true;
    QTest::newRow("1 verbal third") << "1"
                                    << "Reading" << 47 << "--Verbal"
                                    << "3"
                                    << "36" << false;
    QTest::newRow("2 verbal first") << "2"
                                    << "Reading" << 1 << "--Verbal"
                                    << "1"
                                    << "36" << false;
    QTest::newRow("2 quant first") << "2"
                                   << "Math" << 37 << "--Quantitative"
                                   << "1"
                                   << "31" << true;
    QTest::newRow("2 IR last") << "2"
                               << "IR" << 79 << "--IR"
                               << "12"
                               << "12" << true;
    QTest::newRow("3 quant first") << "3"
                                   << "Math" << 1 << "--Quantitative"
                                   << "1"
                                   << "31" << true;
    QTest::newRow("3 verbal first") << "3"
                                    << "Reading" << 32 << "--Verbal"
                                    << "1"
                                    << "36" << false;
    QTest::newRow("3 IR first") << "3"
                                << "IR" << 68 << "--IR"
                                << "1"
                                << "12" << true;
}

void tst_runner_logic::sectionPlace()
{
    QFETCH(QString, kind);
    QFETCH(QString, section);
    QFETCH(int, position);
    QFETCH(QString, suffix);
    QFETCH(QString, location);
    QFETCH(QString, total);
    QFETCH(bool, calculator);
    const SectionPlace place = SectionFlow::sectionPlace(kind, section, position);
    QVERIFY(place.known);
    QCOMPARE(place.headerSuffix, suffix);
    QCOMPARE(place.location, location);
    QCOMPARE(place.locationTotal, total);
    QCOMPARE(place.calculatorShown, calculator);
    // The essay has no numbered place in any of the orders, so known is false for "Writing"
    // whatever the position.
    QVERIFY(!SectionFlow::sectionPlace(kind, "Writing", position).known);
    QCOMPARE(locationText(location, total), QString("Location " + location + " of " + total));
}

void tst_runner_logic::clockText_data()
{
    // Minutes and seconds are written without padding: 125 is 2 * 60 + 5 and gives "2:5". Zero
    // still counts as time on the clock, and only the negative value switches to the timeout text.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("verbal") << 3899 << "Time Remaining 64:59";
    QTest::newRow("quant") << 3719 << "Time Remaining 61:59";
    QTest::newRow("IR") << 1799 << "Time Remaining 29:59";
    QTest::newRow("no leading zero") << 65 << "Time Remaining 1:5";
    QTest::newRow("125") << 125 << "Time Remaining 2:5";
    QTest::newRow("zero") << 0 << "Time Remaining 0:0";
    QTest::newRow("timed out") << -1 << "Time Remaining 已超时";
}

void tst_runner_logic::clockText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(SectionFlow::clockText(seconds), text);
}

void tst_runner_logic::wrongCount_data()
{
    // The count is kept as text. A right answer clears it to an empty text, not to "0". A wrong
    // one adds 1 to the loaded number, and a loaded text that is empty, negative or no number
    // counts as 0 and so gives "1".
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<bool>("correct");
    QTest::addColumn<QString>("stored");
    QTest::newRow("right clears") << "2" << true << "";
    QTest::newRow("first wrong") << "" << false << "1";
    QTest::newRow("adds one to loaded") << "1" << false << "2";
    QTest::newRow("not a number") << "x" << false << "1";
    QTest::newRow("negative") << "-4" << false << "1";
}

void tst_runner_logic::wrongCount()
{
    QFETCH(QString, loaded);
    QFETCH(bool, correct);
    QFETCH(QString, stored);
    QCOMPARE(nextWrongCount(loaded, correct), stored);
}

void tst_runner_logic::sectionContent_data()
{
    // An unanswered question keeps its number with nothing after the colon. Without that "2:" the
    // receiver could not tell a gap from a shorter section. The separators inside an answer, ';'
    // and '#', go through unchanged.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("content");
    QTest::newRow("gap") << QStringList{"B", "", "D"} << "1:B|2:|3:D|";
    QTest::newRow("nothing answered") << QStringList{"", ""} << "1:|2:|";
    QTest::newRow("IR composites") << QStringList{"Y;N;Y", "a#b"} << "1:Y;N;Y|2:a#b|";
    QTest::newRow("no questions") << QStringList() << "";
}

void tst_runner_logic::sectionContent()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, content);
    QCOMPARE(sectionAnswersContent(answers), content);
}

void tst_runner_logic::uploadBody_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("type");
    QTest::newRow("plain") << "1:B|2:|"
                           << "math";
    // This answer text contains the characters that have a meaning in a form body. Left raw, its
    // '&' would start a second "type" field, and the '%' would be taken for the start of an
    // escape.
    QTest::newRow("form characters") << "1:a&type=IR|2:1+1=2|3:50%#x|"
                                     << "IR";
    QTest::newRow("non-ASCII") << "1:答案 ü|"
                               << "reading";
}

void tst_runner_logic::uploadBody()
{
    QFETCH(QString, content);
    QFETCH(QString, type);
    GetAnswersRequest request;
    request.moudle = "zelk";
    request.content = content;
    request.partNumber = "ZELK7";
    request.softVersion = "V1.0.3";
    request.type = type;
    const QByteArray body = getAnswersBody(request);

    // Field order is fixed and nothing but the separators is left raw.
    QList<QByteArray> names;
    QStringList values;
    for (const QByteArray &pair : body.split('&')) {
        const QList<QByteArray> nv = pair.split('=');
        // A failed QCOMPARE leaves the function, so nv.at(1) below is reached only when the pair
        // has two halves.
        QCOMPARE(nv.size(), 2);
        names << nv.at(0);
        values << QUrl::fromPercentEncoding(nv.at(1));
        // fromPercentEncoding leaves '+' as it is, so a raw '+' would pass the comparison of
        // values below, although form decoding reads it as a space. It has to be looked for
        // separately.
        QVERIFY2(!nv.at(1).contains('+'), nv.at(1).constData());
    }
    QCOMPARE(names, (QList<QByteArray>{"method", "moudle", "content", "partNumber", "softVersion", "type"}));
    // "getanswers" is not set in the request: the body builder adds the method field itself and
    // puts it first.
    QCOMPARE(values, (QStringList{"getanswers", "zelk", content, "ZELK7", "V1.0.3", type}));
    QCOMPARE(getAnswersPath(), QString("/zep/getanswers"));
}

void tst_runner_logic::imagePaths()
{
    // The leading dot gives way to the given folder inside both kinds of quotes. The last path,
    // with a capital R and outside a tag, must come through untouched.
    const QString html = "<img src=\"./resource/image/q1.png\"> and <img src='./resource/image/b.png'>"
                         " ./Resource/image/keep.png";
    QCOMPARE(rewriteImagePaths(html, "/opt/zelk"),
             QString("<img src=\"/opt/zelk/resource/image/q1.png\"> and "
                     "<img src='/opt/zelk/resource/image/b.png'> ./Resource/image/keep.png"));
    QCOMPARE(rewriteImagePaths("no image", "/opt/zelk"), QString("no image"));
}

// The checks work on plain values, so no application object is created.
QTEST_APPLESS_MAIN(tst_runner_logic)
#include "tst_runner_logic.moc"
