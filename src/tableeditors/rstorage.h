#pragma once

#include "tableeditors/segmentddl.h"

#include <QWidget>

class TklCheckBox;
class TklComboBox;
class TklNumEdit;

// The storage page of an editor: the segment attributes of its object (tablespace, space use, transactions,
// extents, free lists, buffer pool and logging), with the values it was loaded with.
class TfraStorage : public QWidget
{
    Q_OBJECT

public:
    explicit TfraStorage(QWidget* AOwner);

    TklNumEdit* txtPctFree = nullptr;
    TklNumEdit* txtTrnInit = nullptr;
    TklNumEdit* txtTrnMax = nullptr;
    TklComboBox* cmbTBS = nullptr;
    TklNumEdit* txtInit = nullptr;
    TklComboBox* cmbInit = nullptr;
    TklNumEdit* txtNext = nullptr;
    TklComboBox* cmbNext = nullptr;
    TklNumEdit* txtPctInc = nullptr;
    TklNumEdit* txtMin = nullptr;
    TklNumEdit* txtMax = nullptr;
    TklNumEdit* txtList = nullptr;
    TklNumEdit* txtListG = nullptr;
    TklComboBox* cmbBufPool = nullptr;
    TklCheckBox* chkLogging = nullptr;

    // The tablespaces the tablespace box offers.
    void SetTablespaces(const QStringList& names);
    // Shows segment attributes; sizes are bytes, shown in the largest unit that divides them.
    void ShowDefine(const TSegmentAttributes& segment, const QString& initialBytes, const QString& nextBytes);
    TSegmentAttributes Attributes() const;
    // Remembers the shown values as loaded.
    void Save() { FLoaded = Attributes(); }
    const TSegmentAttributes& Loaded() const { return FLoaded; }

signals:
    // The user changed a value.
    void Changed();

private:
    void setupUi();

    TSegmentAttributes FLoaded;
};
