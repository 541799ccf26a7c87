#pragma once

class QWidget;
class TklComboBox;

// An editable combo box whose text is kept in upper case, as the editors' object-name boxes are.
TklComboBox* NewUpperCaseCombo(QWidget* parent, const char* name);
