#pragma once

#include "tableeditors/inmemory/inmemoryddl.h"

#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TfrmObject;
class TfraStorage;
class TklCheckBox;
class TklComboBox;
class TklNumEdit;
class TklStringGrid;

// The In-Memory column store settings of one object (a table, a materialized view, a tablespace's default, a
// partition): the object level, the column level of an existing table or view, and for tables and views the
// estimated and the populated size. Every operation does nothing on a database before 12.1.0.2.
class TfraInMemory : public QWidget
{
    Q_OBJECT

public:
    explicit TfraInMemory(QWidget* AOwner);

    TklCheckBox* chkTBLUse = nullptr;
    TklComboBox* cmbTBLComp = nullptr;
    TklComboBox* cmbTBLPriority = nullptr;
    TklComboBox* cmbTBLDistribute = nullptr;
    TklComboBox* cmbTBLDuplicate = nullptr;
    QGroupBox* grpColumn = nullptr;
    TklCheckBox* chkCOLUse = nullptr;
    QPushButton* btnAllSelect = nullptr;
    QPushButton* btnAllRelease = nullptr;
    TklComboBox* cmbAllComp = nullptr;
    QPushButton* btnAllComp = nullptr;
    TklStringGrid* grdColumn = nullptr;
    QLabel* lblGrant = nullptr;
    QGroupBox* grpSize = nullptr;
    QLabel* lblRefSize = nullptr;
    QLabel* lblSize = nullptr;
    TklNumEdit* txtDataLen = nullptr;
    TklNumEdit* txtRecCnt = nullptr;
    QPushButton* btnGetRecCnt = nullptr;
    QPushButton* btnCalcSize = nullptr;

    // The connection the frame reads from; a table host also gives its columns (name, type, length, NOT NULL flag,
    // default, comment) and its storage frame.
    void SetConnection(TfrmObject* connection) { FConnection = connection; }
    void SetTableColumns(std::function<QList<QStringList>()> columns) { FTableColumns = std::move(columns); }
    void SetStorage(const TfraStorage* storage) { FStorage = storage; }

    // Loads the settings of an object; a new object is loaded once, later calls keep what the user chose.
    void ShowData(TInMemoryKind kind, const QString& schema, const QString& name, const TInMemorySettings& partition,
        bool newObject);
    // The statements or clauses of the settings (see InMemorySource); the name of a new object as the host shows it.
    void GetSource(QStringList& lines, const QString& newSchema = {}, const QString& newName = {}) const;
    // Checks the column level; a failure is shown, its cell focused, and false returned.
    bool Check();
    bool IsChange() const;
    // The settings the controls show.
    TInMemoryState State() const;
    // Takes the shown settings as the applied ones.
    void SetSaved();
    bool IsForce = false;
    bool IsNewObj = false;
    bool IsDropCreate = false;

    void chkTBLUseClick();
    void btnAllSelectClick();
    void btnAllReleaseClick();
    void btnAllCompClick();
    void btnCalcSizeClick();
    void btnGetRecCntClick();

signals:
    // The user changed a setting.
    void Changed();

private:
    void setupUi();
    bool Supported() const;
    void FillColumnGrid();
    void ReadObjectLevel();
    // The column settings into the grid; false when the user may not read them.
    bool ReadColumnLevel();
    void ShowIMArea();
    void SetScreenCtrl();
    void SetColumnComp(int row, const QString& comp);
    void LoadEstimateInputs();
    void SaveEstimateInputs() const;
    QStringList KnownColumnNames() const;
    qint64 BlockSize() const;

    TfrmObject* FConnection = nullptr;
    std::function<QList<QStringList>()> FTableColumns;
    const TfraStorage* FStorage = nullptr;
    TInMemoryKind FObjType = TInMemoryKind::None;
    QString FSchema;
    QString FObjName;
    bool FSave = true;
    bool FColumnLevelReadable = false;
    TInMemoryState FSaved;
};
