#include "schemaeditors/editorcontrols.h"

#include "controls/klstdctl.h"

TklComboBox* NewUpperCaseCombo(QWidget* parent, const char* name)
{
    auto* combo = new TklComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->SetCharCase(ecUpperCase);
    return combo;
}
