#pragma once

#include "platform/editorkit/editorprop.h"

#include <Qsci/qscilexercustom.h>

#include <QByteArray>
#include <QSet>

namespace platform::editorkit {

// The colouring of the editor: line comments, bracketed comments, quoted texts, numbers, reserved words and
// symbols, as the view settings and the reserved-word list say. It colours only what the editor asks for
// (the rows about to be shown), carrying an open bracket or quote from one row to the next in the row state.
class SyntaxLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    enum Style { Default = 0, Comment, BracketComment, Str, Number, Reserve, Symbol, StyleCount };

    explicit SyntaxLexer(QObject* parent = nullptr);

    const char* language() const override { return "SQL"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // The delimiters and the colours of the groups; a group that is not visible is drawn as plain text.
    void SetView(const ViewSettings& view, const FontSpec& font, ColorValue background);
    // The words coloured as reserved. When the first word contains "KLSTS" the list holds report headings:
    // a word is coloured when "KLSTS" followed by its report text is in the list.
    void SetReserveWords(const QStringList& words);
    const QStringList& ReserveWords() const { return m_wordList; }

    // The reserved-word test of one word as it stands in its row (the row's UTF-8 text and the word's byte
    // range in it).
    bool IsReserved(const QByteArray& row, int begin, int end) const;

private:
    int StyleOf(Style style) const;
    QByteArray RowText(int position, int* rowStart) const;

    ViewSettings m_view;
    QStringList m_wordList;
    QSet<QByteArray> m_words; // upper case
    QSet<QString> m_headings; // report mode: the entries as they are
    bool m_reportMode = false;
};

} // namespace platform::editorkit
