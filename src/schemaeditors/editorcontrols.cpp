#include "schemaeditors/editorcontrols.h"

#include "controls/klstdctl.h"

#include <QLineEdit>

namespace {
constexpr const char* kTypedProperty = "typedName";
}

TklComboBox* NewUpperCaseCombo(QWidget* parent, const char* name)
{
    auto* combo = new TklComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->SetCharCase(ecUpperCase);
    return combo;
}

TklComboBox* NewObjectNameCombo(QWidget* parent, const char* name)
{
    auto* combo = new TklComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    QObject::connect(
        combo->lineEdit(), &QLineEdit::textEdited, combo, [combo] { combo->setProperty(kTypedProperty, true); });
    QObject::connect(combo, &QComboBox::textActivated, combo, [combo] { combo->setProperty(kTypedProperty, false); });
    return combo;
}

QString ChosenObjectName(const TklComboBox& combo, bool useLowerName)
{
    const QString text = combo.currentText().trimmed();
    return combo.property(kTypedProperty).toBool() && !useLowerName ? text.toUpper() : text;
}
