#pragma once

#include <QValidator>

// Text rules that the program's edits apply to every change of their text, typed or set by the program. Each
// rewrites the text and accepts it, so the edit reports only the rewritten text.

// The numeric edit's filter: keeps the digits and the last decimal point, and with AllowMinus one leading
// minus sign when the text held one anywhere ("1,234.5" gives "1234.5", "1.2.3" gives "12.3", "12-3" gives
// "-123" with AllowMinus and "123" without).
class TklNumberFilter : public QValidator
{
    Q_OBJECT
public:
    explicit TklNumberFilter(QObject* parent = nullptr);

    bool AllowMinus() const { return FAllowMinus; }
    void SetAllowMinus(bool value) { FAllowMinus = value; }

    State validate(QString& input, int& pos) const override;

private:
    bool FAllowMinus = false;
};

// ecUpperNames: upper case outside double quotes, for a list of names in which a quoted name keeps its case.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase, ecUpperNames };

// Forces the text into upper or lower case.
class TklCharCaseFilter : public QValidator
{
    Q_OBJECT
public:
    TklCharCaseFilter(TEditCharCase charCase, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

private:
    TEditCharCase FCharCase;
};
