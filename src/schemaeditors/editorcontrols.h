#pragma once

#include <QString>

class QWidget;
class TklComboBox;

// An editable combo box whose text is kept in upper case, as the editors' object-name boxes are.
TklComboBox* NewUpperCaseCombo(QWidget* parent, const char* name);

// An editable combo box naming an object that may exist: a name chosen from its list or put in by the window keeps
// its case; one the user types is taken in upper case (ChosenObjectName) unless lower-case names are in use.
TklComboBox* NewObjectNameCombo(QWidget* parent, const char* name);
QString ChosenObjectName(const TklComboBox& combo, bool useLowerName);
