#pragma once

#include <QString>

#include <functional>

// Lays lines of text out into pages: the lines are joined into a page text, line by line, and whenever the
// text no longer fits the page height it is cut after its longest beginning that fits, at any character.
// The rest, less the line break where the cut fell, starts the next page.
class TSourcePageBreaker
{
public:
    // The height a text takes in the page width.
    using Measure = std::function<double(const QString&)>;
    using EmitPage = std::function<void(const QString&)>;

    TSourcePageBreaker(Measure measure, double pageHeight, EmitPage emitPage);

    void AddLine(const QString& line);
    // Emits what is left as the last page.
    void Finish();

private:
    bool Fits(qsizetype length) const;
    // The longest beginning of the text that fits, knowing that `fitting` characters do; at least one character,
    // so that a page smaller than a line still makes progress.
    qsizetype FittingLength(qsizetype fitting) const;

    Measure FMeasure;
    double FPageHeight;
    EmitPage FEmitPage;
    QString FText;
    // The text holds a line (an empty one too), so the next line goes after a line break.
    bool FHasLine = false;
};
