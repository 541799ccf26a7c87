#include "workbench/tools/commentscan.h"

namespace {
QChar at(const QString& text, qsizetype i)
{
    return i < text.size() ? text[i] : QChar();
}

// One step of the scan at position i; returns how many characters it took and whether it met a comment sign.
qsizetype step(const QString& text, qsizetype i, int& state, bool& found)
{
    const QChar c = text[i];
    if (c == u'"' && (state == csCode || state == csDoubleQuote)) {
        state = state == csCode ? csDoubleQuote : csCode;
    } else if (c == u'\'' && (state == csCode || state == csSingleQuote)) {
        state = state == csCode ? csSingleQuote : csCode;
    } else if (c == u'*' && at(text, i + 1) == u'/' && state == csBlockComment) {
        state = csCode;
        found = true;
        return 2;
    } else if (c == u'-' && at(text, i + 1) == u'-' && state == csCode) {
        state = csLineComment;
        found = true;
        return 2;
    } else if (c == u'/' && at(text, i + 1) == u'*' && state == csCode) {
        state = csBlockComment;
        found = true;
        return 2;
    }
    return 1;
}
} // namespace

bool ScanCommentLine(const QString& text, int& state)
{
    bool found = false;
    for (qsizetype i = 0; i < text.size();)
        i += step(text, i, state, found);
    return found || state == csBlockComment;
}

QList<TCommentPiece> CommentPieces(const QString& text, int startState, int tabWidth)
{
    QList<TCommentPiece> pieces;
    qsizetype column = 0;
    const auto add = [&](QChar c, bool comment) {
        QString shown(c);
        if (c == u'\t') {
            const qsizetype width = tabWidth > 0 ? tabWidth - column % tabWidth : 1;
            shown = QString(width, u' ');
        }
        column += shown.size();
        if (pieces.isEmpty() || pieces.last().Comment != comment)
            pieces.append({ QString(), comment });
        pieces.last().Text += shown;
    };
    qsizetype end = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            end = i;
            break;
        }
    }
    qsizetype i = 0;
    if (startState == csBlockComment) {
        const qsizetype close = text.left(end).indexOf(QStringLiteral("*/"));
        const qsizetype commentEnd = close < 0 ? end : close + 2;
        for (; i < commentEnd; ++i)
            add(text[i], true);
    }
    int state = csCode;
    while (i < end) {
        const int before = state;
        bool found = false;
        const qsizetype taken = step(text.left(end), i, state, found);
        const bool comment
            = before == csBlockComment || before == csLineComment || state == csBlockComment || state == csLineComment;
        for (qsizetype k = 0; k < taken; ++k)
            add(text[i + k], comment);
        i += taken;
    }
    return pieces;
}
