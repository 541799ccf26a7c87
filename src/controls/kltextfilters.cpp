#include "controls/kltextfilters.h"

TklNumberFilter::TklNumberFilter(QObject* parent)
    : QValidator(parent)
{
}

QValidator::State TklNumberFilter::validate(QString& input, int& pos) const
{
    // Walk backwards so that the first point met is the last one of the text; the caret keeps its place
    // among the characters that stay.
    QString kept;
    int keptBeforeCaret = 0;
    bool pointKept = false;
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        const QChar c = input.at(i);
        const bool keep = (c >= u'0' && c <= u'9') || (c == u'.' && !pointKept);
        if (!keep)
            continue;
        pointKept = pointKept || c == u'.';
        kept.prepend(c);
        if (i < pos)
            ++keptBeforeCaret;
    }
    if (FAllowMinus && input.contains(u'-')) {
        kept.prepend(u'-');
        ++keptBeforeCaret;
    }
    input = kept;
    pos = keptBeforeCaret;
    return Acceptable;
}

TklCharCaseFilter::TklCharCaseFilter(TEditCharCase charCase, QObject* parent)
    : QValidator(parent)
    , FCharCase(charCase)
{
}

QValidator::State TklCharCaseFilter::validate(QString& input, int& /*pos*/) const
{
    if (FCharCase == ecUpperCase) {
        input = input.toUpper();
    } else if (FCharCase == ecLowerCase) {
        input = input.toLower();
    } else if (FCharCase == ecUpperNames) {
        bool quoted = false;
        for (QChar& c : input) {
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted)
                c = c.toUpper();
        }
    }
    return Acceptable;
}
