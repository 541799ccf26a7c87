#include "controls/sourcepagebreaker.h"

TSourcePageBreaker::TSourcePageBreaker(Measure measure, double pageHeight, EmitPage emitPage)
    : FMeasure(std::move(measure))
    , FPageHeight(pageHeight)
    , FEmitPage(std::move(emitPage))
{
}

void TSourcePageBreaker::AddLine(const QString& line)
{
    qsizetype fitting = FText.size();
    if (FHasLine)
        FText += u'\n';
    FText += line;
    FHasLine = true;
    while (!FText.isEmpty() && FMeasure(FText) >= FPageHeight) {
        const qsizetype length = FittingLength(fitting);
        FEmitPage(FText.left(length));
        // A cut before the end leaves a line, maybe an empty one, for the next page.
        FHasLine = length < FText.size();
        FText.remove(0, length);
        if (FText.startsWith(u'\n'))
            FText.remove(0, 1);
        fitting = 0;
    }
}

void TSourcePageBreaker::Finish()
{
    if (!FText.isEmpty())
        FEmitPage(FText);
    FText.clear();
    FHasLine = false;
}

bool TSourcePageBreaker::Fits(qsizetype length) const
{
    return FMeasure(FText.left(length)) <= FPageHeight;
}

qsizetype TSourcePageBreaker::FittingLength(qsizetype fitting) const
{
    // The height grows with the length of the text, so the longest fitting beginning is found by halving.
    qsizetype low = fitting;
    qsizetype high = FText.size();
    while (low < high) {
        const qsizetype middle = low + (high - low + 1) / 2;
        if (Fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return std::max<qsizetype>(low, 1);
}
