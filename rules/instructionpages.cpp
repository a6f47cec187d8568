/*
 * Builds the titles and HTML of the exam's instruction screens from texts compiled into the
 * program. A general page takes its body from a table, has its marked headings expanded and then
 * gets the closing continue line. A section page is put together from headings and a fixed body by
 * a function of its own, and gets the same closing line. General pages are looked up by page
 * number, section pages by question number, which also decides the clock. Nothing is kept between
 * calls, so each call builds its text anew and the order of calls does not matter.
 */
#include "rules/instructionpages.h"

namespace InstructionPages {

namespace {

// A path that begins with ':/' names a Qt resource, so the picture appears only if it is built
// into the program under exactly this path. The same holds for the pictures in the texts below.
const char *const kContinueLine = "<p>Click<img src=':/image/next.png' align='absmiddle'/>to continue.</p>";

// The text goes in unescaped, so a '<' or '&' in it would be read as markup. The result is a
// paragraph of its own and therefore has to stand between other paragraphs, not inside one.
QString heading(const char *text)
{
    return QStringLiteral("<p align='center'><strong>") + QString::fromUtf8(text)
           + QStringLiteral("</strong></p>");
}

// General and section pages both pass through here last, so a change to the closing line reaches
// all of them. The line is simply appended, so the body must have closed its own tags.
QString withEnding(const QString &body)
{
    return body + QString::fromUtf8(kContinueLine);
}

// Page N is entry N - 1. Adjacent literals join into one body and only a comma ends it, so a lost
// comma would merge two pages, shift the later ones and leave the last entry null, all without a
// compile error. The first page tells the reader that twelve more follow, so that sentence has to
// change together with generalPageCount. The bytes are decoded as UTF-8, which the Chinese text
// depends on.
const char *const kPageBodies[generalPageCount] = {
    // 1
    "<p><strong>请先阅读：</strong></p>"
    "<p>本页及随后的十二页是考试的说明部分，真实考试中同样包含这些内容。"
    "在本模考系统中，您可以点击右下角的跳过按钮直接进入考试，真实考试中则不允许跳过。</p>"
    "@@Welcome to Velora Test System@@"
    "<p>Welcome to the ZELK exam. Before the exam begins, you will see a few screens "
    "that explain the policies that apply while you take the exam and how the "
    "exam works.</p>"
    "<ul><li>Keep your identification with you during the whole exam.</li>"
    "<li>Do not leave the testing room without permission.</li>"
    "<li>Do not use any notes, books, phones or other aids during the exam or the breaks.</li>"
    "<li>Misconduct may lead to the cancellation of your scores.</li></ul>",
    // 2
    "@@ZELK Nondisclosure Agreement and General Terms of Use.@@"
    "<p>The questions of this exam are confidential. Before the exam begins you must "
    "accept that you will not disclose, reproduce or pass on any question or any part "
    "of a question, in any form, to anyone.</p>"
    "<p>By continuing you agree to these terms of use. If you do not agree, the exam "
    "ends and your fee is not refunded.</p>",
    // 3
    "@@School Selection@@"
    "<p>Before the exam you may choose up to five programmes that will receive your "
    "scores. The scores are sent to them after the exam without further cost.</p>"
    "<p>You may leave the choice empty and send your scores later.</p>",
    // 4
    "@@Differences between Velora Test System and the ZELK Exam@@"
    "<p>This mock test follows the form and the timing of the real exam, with a few "
    "differences:</p>"
    "<ul><li>The optional breaks between the sections are not timed here.</li>"
    "<li>The scores shown at the end are estimates computed from your answers; they "
    "are not the official scores.</li>"
    "<li>The real exam adapts the difficulty of its questions to your answers; this "
    "mock test does not.</li></ul>",
    // 5
    "@@Tutorial@@"
    "<p>The time remaining in the current section is shown at the top right of the "
    "screen. Click the clock icon <img src=':/image/time.png' align='absmiddle'/> to "
    "hide or show the time.</p>"
    "<p>The number of the current question and the number of questions in the section "
    "are shown beside the icon <img src=':/image/num.png' align='absmiddle'/>. Click it "
    "to hide or show this reminder.</p>",
    // 6
    "@@Navigation@@"
    "<p>Use the buttons at the bottom of the screen to move through the exam:</p>"
    "<ul><li><img src=':/image/help.png' align='absmiddle'/> shows the help for the "
    "current screen.</li>"
    "<li><img src=':/image/next.png' align='absmiddle'/> takes you to the next screen "
    "or question.</li>"
    "<li><img src=':/image/end.png' align='absmiddle'/> ends the exam. You will be "
    "asked to confirm.</li></ul>",
    // 7
    "@@Analytical Writing Assessment Question@@"
    "<p>The essay screen shows the question at the top and a box below it in which you "
    "type your response. The number of words you have written is shown beside the box.</p>"
    "<p>You can edit your text with these keys:</p>"
    "<ul><li>Cut: Ctrl+X or Alt+T</li><li>Copy: Ctrl+C or Alt+C</li>"
    "<li>Paste: Ctrl+V or Alt+A</li><li>Undo: Ctrl+Z or Alt+U</li>"
    "<li>Redo: Ctrl+Y or Alt+R</li></ul>",
    // 8
    "@@Multiple-Choice Questions@@"
    "<p>Each multiple-choice question has five options, of which exactly one is the "
    "answer. Click the circle beside an option to choose it, then click Next and "
    "confirm your answer to move on.</p>"
    "<p>Sample: Which of the following is an even number?</p>"
    "<p><img src=':/image/radio_normal.png' align='absmiddle'/> 3<br>"
    "<img src=':/image/radio_normal.png' align='absmiddle'/> 5<br>"
    "<img src=':/image/radio_normal.png' align='absmiddle'/> 8<br>"
    "<img src=':/image/radio_normal.png' align='absmiddle'/> 11<br>"
    "<img src=':/image/radio_normal.png' align='absmiddle'/> 13</p>",
    // 9
    "@@Multiple-Choice Questions with Passages@@"
    "<p>Some questions refer to a passage, which is shown on the left of the screen; "
    "the question and its five options are shown on the right. Scroll the passage if "
    "it is longer than the screen. Choose one option, click Next and confirm your "
    "answer.</p>"
    "<p>Sample: Which of the following is an even number?</p>"
    "<p><img src=':/image/radio_normal.png' align='absmiddle'/> 3<br>"
    "<img src=':/image/radio_normal.png' align='absmiddle'/> 5<br>"
    "<img src=':/image/radio_normal.png' align='absmiddle'/> 8<br>"
    "<img src=':/image/radio_normal.png' align='absmiddle'/> 11<br>"
    "<img src=':/image/radio_normal.png' align='absmiddle'/> 13</p>",
    // 10
    "@@Timing and Breaks@@"
    "<p>You may take two optional breaks of up to eight minutes each between the "
    "sections. If a break runs over, the time is taken from the next section.</p>"
    "<p>You may also take an unscheduled break at any time, but the clock of the "
    "current section keeps running.</p>",
    // 11
    "@@Scoring Information@@"
    "<p>You must answer each question before you can move on, and you cannot go back "
    "to a question you have answered. Questions cannot be left blank.</p>"
    "<p>If you do not finish a section in time, your score is lowered for every "
    "question you did not answer. If you end the exam early, no score is given for "
    "it.</p>",
    // 12
    "@@Test Center Rules@@"
    "<ul><li>Personal items stay in the locker during the exam and the breaks.</li>"
    "<li>Use only the noteboard and marker you are given; ask for a new noteboard "
    "when you need one.</li>"
    "<li>Do not disturb other test takers.</li></ul>",
    // 13
    "@@If You Need Assistance@@"
    "<p>If you have a problem with the computer, need a new noteboard, or need help "
    "for any other reason, raise your hand and the test administrator will come to "
    "you.</p>",
};

// Copies the body from left to right and replaces each marked pair on the way. For "a@@B@@c" the
// markers are found at 1 and 4, so "a" is copied, "B" becomes a heading, and the search goes on at
// 6, where the tail "c" is left.
QString expandHeadings(const char *body)
{
    // "@@text@@" marks the centred heading of a page.
    QString text = QString::fromUtf8(body);
    QString result;
    // Start of the part not yet copied; everything before it is already in the result.
    int from = 0;
    for (;;) {
        const int open = text.indexOf(QLatin1String("@@"), from);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1String("@@"), open + 2);
        // A marker without a partner ends the loop, and the copy of the tail then keeps it in the
        // text as it stands.
        if (close < 0)
            break;
        result += text.mid(from, open - from);
        // heading() takes UTF-8 bytes, hence the conversion back. The temporary byte array lives
        // until the end of this statement, long enough for heading() to copy from it.
        result += heading(text.mid(open + 2, close - open - 2).toUtf8().constData());
        // Stepping over the closing marker keeps it from being taken as the opening of another
        // heading, and makes every pass move forward so that the loop ends.
        from = close + 2;
    }
    // A body without markers arrives here with the start still at 0 and is copied whole.
    result += text.mid(from);
    return result;
}

// The section texts call heading() directly and do not pass through expandHeadings(), so an "@@"
// written in them would appear on the screen as typed. The 30 minutes are plain text; the clock is
// set separately in sectionPageFor(), and the two have to be changed together.
QString essayText()
{
    return withEnding(
        heading("Analytical Writing Assessment Instructions") + heading("Analysis of an Argument Essay")
        + heading("Time- 30 minutes")
        + QStringLiteral("<p><strong>Directions</strong></p>"
                         "<p>In this section you will be asked to write a critique of the argument "
                         "presented. You are not being asked to present your own views on the subject.</p>"
                         "<p><strong>WRITING YOUR RESPONSE:</strong></p>"
                         "<p>Take a few minutes to evaluate the argument and plan a response before you "
                         "begin writing. Be sure to leave enough time to reread your response and make "
                         "any revisions that you think are necessary.</p>"
                         "<p><strong>RESPONCE EVALUATION:</strong></p>"
                         "<p>Your response will be judged on how well you:</p>"
                         "<ul><li>organize, develop and express your ideas about the argument;</li>"
                         "<li>provide relevant supporting reasons and examples;</li>"
                         "<li>control the elements of standard written English.</li></ul>"));
}

// The 12 questions correspond to numbers 2 to 13 in sectionPageFor(). Neither is derived from the
// other, so a change to the length of the section has to be made in both places.
QString reasoningText()
{
    return withEnding(
        heading("Integrated Reasoning Instructions") + heading("12 Questions") + heading("Time-30 minutes")
        + QStringLiteral("<p>The Integrated Reasoning section measures how well you use data presented "
                         "in several forms to solve problems. It has four formats of questions:</p>"
                         "<ul><li>Multi-Source Reasoning: information on two or three tabs;</li>"
                         "<li>Table Analysis: a table you can sort by its columns;</li>"
                         "<li>Graphics Interpretation: a graph or picture with statements to complete;</li>"
                         "<li>Two-Part Analysis: two answers chosen from one list of options.</li></ul>"
                         "<p>Many questions have more than one answer; you must answer every part of a "
                         "question to receive credit for it.</p>"
                         "<p>An on-screen calculator is available from the blue bar at the top of the "
                         "screen in this section. Click <img src=':/image/help.png' align='absmiddle'/> "
                         "for help at any time.</p>"));
}

// The 31 questions are numbers 14 to 44, since 44 - 14 + 1 = 31, and the 62 minutes are 3720
// seconds, one more than the clock set in sectionPageFor().
QString quantitativeText()
{
    return withEnding(
        heading("Quantitative Section Instructions") + heading("31 Questions") + heading("Time-62 minutes")
        + QStringLiteral("<p>This section has two kinds of questions: problem solving and data "
                         "sufficiency.</p>"
                         "<p><strong>Problem solving:</strong> solve the problem and choose the best of "
                         "the five answers.</p>"
                         "<p><strong>Data sufficiency:</strong> a question is followed by two statements. "
                         "Decide whether the statements give enough data to answer the question, and "
                         "choose</p>"
                         "<ul><li>A if statement (1) ALONE is sufficient, but statement (2) alone is not "
                         "sufficient;</li>"
                         "<li>B if statement (2) ALONE is sufficient, but statement (1) alone is not "
                         "sufficient;</li>"
                         "<li>C if BOTH statements TOGETHER are sufficient, but NEITHER statement ALONE "
                         "is sufficient;</li>"
                         "<li>D if EACH statement ALONE is sufficient;</li>"
                         "<li>E if statements (1) and (2) TOGETHER are NOT sufficient.</li></ul>"
                         "<p><strong>Figures:</strong> all numbers are real numbers. A figure lies in a "
                         "plane unless stated otherwise; it conforms to the information in the question "
                         "but not necessarily to the data in the statements, and it is not necessarily "
                         "drawn to scale.</p>"));
}

// The 36 questions are numbers 45 to 80, and the 65 minutes are 3900 seconds, again one more than
// the clock value.
QString verbalText()
{
    return withEnding(
        heading("Verbal Section Instruction") + heading("36 Questions") + heading("Time-65 minutes")
        + QStringLiteral("<p>This section has three kinds of questions:</p>"
                         "<ul><li><strong>Critical reasoning:</strong> evaluate a short argument and "
                         "choose the answer that strengthens, weakens or explains it best.</li>"
                         "<li><strong>Reading comprehension:</strong> read a passage and answer the "
                         "questions about what it states or implies.</li>"
                         "<li><strong>Sentence correction:</strong> choose the best way to express the "
                         "underlined part of a sentence; the first option repeats the original.</li></ul>"
                         "<p>Each question has five options; choose the best one.</p>"));
}

} // namespace

QString generalTitle(int page)
{
    // These are the same bounds as in generalText(), so a page number gives either both a title
    // and a text or two empty strings.
    if (page < 1 || page > generalPageCount)
        return QString();
    return QStringLiteral("ZELK考试说明(%1)").arg(page);
}

QString generalText(int page)
{
    // Besides rejecting unknown pages, this check keeps the index page - 1 within 0 to 12, the
    // limits of the table.
    if (page < 1 || page > generalPageCount)
        return QString();
    return withEnding(expandHeadings(kPageBodies[page - 1]));
}

// Question 44 still gets the quantitative page and question 45 the verbal one. For a number
// outside 1 to 80 the function returns before it writes, so the caller's page keeps its old
// contents.
bool sectionPageFor(int questionNumber, SectionPage *page)
{
    SectionPage found;
    // The ranges follow each other without a gap, so moving one bound means moving its neighbour
    // too. The braces fill title, text and clockSeconds in the order they are declared in
    // SectionPage. Each clock value is one second less than the time in the heading: 30 minutes
    // are 1800 seconds and the clock gets 1799.
    if (questionNumber == 1)
        found = {QStringLiteral("AWA题目说明"), essayText(), 1799};
    else if (questionNumber >= 2 && questionNumber <= 13)
        found = {QStringLiteral("IR题目说明"), reasoningText(), 1799};
    else if (questionNumber >= 14 && questionNumber <= 44)
        found = {QStringLiteral("Quantitative题目说明"), quantitativeText(), 3719};
    else if (questionNumber >= 45 && questionNumber <= 80)
        found = {QStringLiteral("Verbal题目说明"), verbalText(), 3899};
    else
        return false;
    // A null page is allowed and turns the call into a plain test of whether the number belongs to
    // a section.
    if (page)
        *page = found;
    return true;
}

} // namespace InstructionPages
