/*
 * Checks the small readers that find where a comment or quoted part of Oracle SQL ends. Each gets
 * the whole text and a start position and gives back the position just after the part; if the
 * closing mark is missing, that is the end of the text. The cases put the marks of one kind inside
 * another, since a reader must heed only its own.
 */
#include "platform/db/oracletext.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// A part of text that starts at `start`; `end` is where the reader must stop and `closed` whether the mark that
// ends it was there.
struct SpanCase
{
    const char* text;
    qsizetype start;
    qsizetype end;
    bool closed;
};

// The three readers that give a Span share one signature, so the one to test is passed in. The
// text is kept in a local string because the reader gets only a view of it.
void expectSpan(const SpanCase& c, oracletext::Span (*read)(QStringView, qsizetype))
{
    const QString text = QString::fromUtf8(c.text);
    const oracletext::Span span = read(text, c.start);
    EXPECT_EQ(span.end, c.end) << c.text;
    EXPECT_EQ(span.closed, c.closed) << c.text;
}

TEST(OracleText, LineCommentsEndBeforeTheLineFeed)
{
    // The end is the index of the line feed itself, which isn't part of the comment. There is no
    // closed flag, as the end of the text ends such a comment equally well.
    const struct
    {
        const char* text;
        qsizetype start;
        qsizetype end;
    } cases[] = {
        { "-- note\nselect", 0, 7 },
        { "a -- note", 2, 9 },
        { "--", 0, 2 },
        { "-- 'open quote\n'", 0, 14 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(oracletext::lineCommentEnd(QString::fromUtf8(c.text), c.start), c.end) << c.text;
}

TEST(OracleText, BlockCommentsRunThroughTheirClose)
{
    const SpanCase cases[] = {
        { "/* a */ b", 0, 7, true },
        { "/**/", 0, 4, true },
        { "/*/ still open", 0, 14, false },
        { "x /* a -- b */", 2, 14, true },
        { "/* 'quote */ '", 0, 12, true },
        { "/* open", 0, 7, false },
    };
    for (const SpanCase& c : cases)
        expectSpan(c, oracletext::blockCommentEnd);
}

TEST(OracleText, QuotedPartsKeepDoubledQuotesInside)
{
    // A doubled quote stands for one quote inside. So "''''" is a complete literal, while
    // "'open''" ends in such a pair and remains open. A quote of the other kind closes nothing.
    const SpanCase cases[] = {
        { "'abc' x", 0, 5, true },
        { "'it''s' x", 0, 7, true },
        { "''''", 0, 4, true },
        { "''", 0, 2, true },
        { "'open''", 0, 7, false },
        { "\"Mixed \"\"Name\"\"\".x", 0, 16, true },
        { "\"name' x", 0, 8, false },
        { "'a -- b' c", 0, 8, true },
    };
    for (const SpanCase& c : cases)
        expectSpan(c, oracletext::quotedEnd);
}

TEST(OracleText, AlternativeQuotesCloseOnTheirPartnerBeforeAQuote)
{
    // The start is 1, the quote after the q. A bracket closes on its counterpart, other characters
    // on themselves, and only with a quote right behind: in q'{a}b}' the first brace is content,
    // and the part ends at 8.
    const SpanCase cases[] = {
        { "q'[it's]' x", 1, 9, true },
        { "q'{a}b}' x", 1, 8, true },
        { "q'(a)' ", 1, 6, true },
        { "q'<a>'", 1, 6, true },
        { "q'!a'b!' x", 1, 8, true },
        { "q'[a] x", 1, 7, false },
        { "q'", 1, 2, false },
        { "q'[", 1, 3, false },
        { "q'[]'", 1, 5, true },
    };
    for (const SpanCase& c : cases)
        expectSpan(c, oracletext::alternativeQuotedEnd);
}

TEST(OracleText, BindNamesTakeLettersDigitsAndThreeMarks)
{
    // Letters and digits count in the Unicode sense, so full-width digits and Japanese characters
    // belong to a name.
    for (const QChar c : QStringLiteral("aZ09_$#０９名"))
        EXPECT_TRUE(oracletext::isBindNameChar(c)) << QString(c).toStdString();
    for (const QChar c : QStringLiteral(" ,.:;()'\"=-+*/\n"))
        EXPECT_FALSE(oracletext::isBindNameChar(c)) << QString(c).toStdString();
}

} // namespace
