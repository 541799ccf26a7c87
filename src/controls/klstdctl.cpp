#include "controls/klstdctl.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int ComboDropDownRows = 20;

// The decimal text of a finite number with up to 15 significant digits, written out without an exponent
// so that the numeric filter keeps every digit in place (1E20 gives "100000000000000000000").
std::optional<QString> PlainDecimalText(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return QStringLiteral("0");
    const QString general = QString::number(value, 'g', 15);
    const qsizetype exponentAt = general.indexOf(u'e');
    if (exponentAt < 0)
        return general;
    QString digits = general.left(exponentAt);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    digits.remove(u'.');
    const int pointAt = 1 + general.mid(exponentAt + 1).toInt();
    QString plain;
    if (pointAt <= 0)
        plain = QStringLiteral("0.") + QString(-pointAt, u'0') + digits;
    else if (pointAt >= digits.size())
        plain = digits + QString(pointAt - digits.size(), u'0');
    else
        plain = digits.left(pointAt) + u'.' + digits.mid(pointAt);
    return negative ? u'-' + plain : plain;
}

qint32 RoundToInt32(double value)
{
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::clamp(std::nearbyint(value), lowest, highest));
}

// Replaces the edit's case filter; normal case removes it and leaves any other validator alone.
void InstallCharCase(QLineEdit& edit, TEditCharCase charCase)
{
    const auto* previous = qobject_cast<const TklCharCaseFilter*>(edit.validator());
    if (charCase != ecNormal)
        edit.setValidator(new TklCharCaseFilter(charCase, &edit));
    else if (previous)
        edit.setValidator(nullptr);
    delete previous;
}

} // namespace

double TextToFloatDef(const QString& text, double defaultValue)
{
    QLocale format = QLocale::c();
    format.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = format.toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

TklStrEdit::TklStrEdit(QWidget* parent)
    : TklLineEditControl(parent)
{
}

void TklStrEdit::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    InstallCharCase(*this, value);
}

TklNumEdit::TklNumEdit(QWidget* parent)
    : TklLineEditControl(parent)
    , FFilter(new TklNumberFilter(this))
{
    setValidator(FFilter);
}

bool TklNumEdit::AllowMinus() const
{
    return FFilter->AllowMinus();
}

void TklNumEdit::SetAllowMinus(bool value)
{
    FFilter->SetAllowMinus(value);
}

double TklNumEdit::ValueFloat() const
{
    return TextToFloatDef(text(), 0);
}

void TklNumEdit::SetValueFloat(double value)
{
    writeNumber(PlainDecimalText(value));
}

void TklNumEdit::SetValueText(const QString& decimalText)
{
    writeNumber(decimalText);
}

qint32 TklNumEdit::ValueInt() const
{
    return RoundToInt32(ValueFloat());
}

void TklNumEdit::SetValueInt(qint32 value)
{
    writeNumber(QString::number(value));
}

void TklNumEdit::writeNumber(const std::optional<QString>& decimalText)
{
    if (!text().isEmpty())
        setText(decimalText.value_or(QStringLiteral("0")));
    else if (decimalText && *decimalText != u"0")
        setText(*decimalText);
}

TklComboBox::TklComboBox(QWidget* parent)
    : TklTextTrackingControl<QComboBox>(parent)
{
    setMaxVisibleItems(ComboDropDownRows);
}

void TklComboBox::setEditable(bool editable)
{
    QComboBox::setEditable(editable);
    if (!lineEdit())
        return;
    lineEdit()->setCompleter(nullptr);
    applyCharCase();
    controls::ApplyEnabledLook(*this);
}

void TklComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

void TklComboBox::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    applyCharCase();
}

void TklComboBox::applyCharCase()
{
    if (lineEdit())
        InstallCharCase(*lineEdit(), FCharCase);
}

controls::FocusStep TklComboBox::arrowStep(int key) const
{
    if (lineEdit())
        return controls::CaretEdgeStep(*lineEdit(), key);
    if (key == Qt::Key_Left)
        return controls::FocusStep::Previous;
    if (key == Qt::Key_Right)
        return controls::FocusStep::Next;
    return controls::FocusStep::None;
}

TklCheckBox::TklCheckBox(const QString& text, QWidget* parent)
    : TklTrackingControl<QCheckBox, Qt::CheckState>(parent)
{
    setText(text);
}

TklRadioButton::TklRadioButton(const QString& text, QWidget* parent)
    : TklTrackingControl<QRadioButton, bool>(parent)
{
    setText(text);
}

void SetNormalCharCase(QWidget* control)
{
    if (auto* edit = qobject_cast<TklStrEdit*>(control))
        edit->SetCharCase(ecNormal);
    else if (auto* combo = qobject_cast<TklComboBox*>(control))
        combo->SetCharCase(ecNormal);
}
