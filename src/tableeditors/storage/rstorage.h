#pragma once

#include "tableeditors/storage/storageddl.h"

#include <QWidget>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class TfrmObject;
class TklCheckBox;
class TklComboBox;
class TklNumEdit;
class TklRadioButton;
class TklStrEdit;
class TklStringGrid;

// The storage page of an editor: the storage type of its object with the segment attributes, the partitions and
// subpartitions, the cluster, the data duration of a temporary table and the overflow of an index-organized table,
// with the values it was loaded with. The clauses themselves are storageddl's.
class TfraStorage : public QWidget
{
    Q_OBJECT

public:
    explicit TfraStorage(QWidget* AOwner);

    QWidget* pnlStorageType = nullptr;
    TklComboBox* cmbStorageType = nullptr;
    TklCheckBox* chkCache = nullptr;
    TklCheckBox* chkLogging = nullptr;
    TklCheckBox* chkCompress = nullptr;
    TklCheckBox* chkRowMovement = nullptr;
    QStackedWidget* pagStorage = nullptr;
    QWidget* tabDefault = nullptr;
    QWidget* tabPartition = nullptr;
    QWidget* tabCluster = nullptr;
    QWidget* tabTemporary = nullptr;

    TklNumEdit* txtPctFree = nullptr;
    TklNumEdit* txtPctUsed = nullptr;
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
    TklCheckBox* chkMapping = nullptr;
    TklNumEdit* txtPctThreshold = nullptr;
    TklCheckBox* chkOverFlow = nullptr;
    QGroupBox* grpOverFlow = nullptr;
    TklNumEdit* txtIOTPctFree = nullptr;
    TklNumEdit* txtIOTPctUsed = nullptr;
    TklNumEdit* txtIOTTrnInit = nullptr;
    TklNumEdit* txtIOTTrnMax = nullptr;
    TklComboBox* cmbIOTTBS = nullptr;
    TklNumEdit* txtIOTInit = nullptr;
    TklComboBox* cmbIOTInit = nullptr;
    TklNumEdit* txtIOTNext = nullptr;
    TklComboBox* cmbIOTNext = nullptr;
    TklNumEdit* txtIOTPctInc = nullptr;
    TklNumEdit* txtIOTMin = nullptr;
    TklNumEdit* txtIOTMax = nullptr;
    TklNumEdit* txtIOTList = nullptr;
    TklNumEdit* txtIOTListG = nullptr;
    TklComboBox* cmbIOTBufPool = nullptr;

    TklStrEdit* txtPartItem = nullptr;
    QToolButton* btnField = nullptr;
    QToolButton* btnPartIns = nullptr;
    QToolButton* btnPartDel = nullptr;
    TklStringGrid* grdPartition = nullptr;
    QSplitter* splPartition = nullptr;
    QWidget* pnlSubPartition = nullptr;
    TklStrEdit* txtSubPartItem = nullptr;
    QToolButton* btnSubField = nullptr;
    QToolButton* btnSubPartIns = nullptr;
    QToolButton* btnSubPartDel = nullptr;
    TklStringGrid* grdSubPartition = nullptr;

    TklComboBox* cmbCluster = nullptr;
    QTreeWidget* lstColumn = nullptr;
    TklRadioButton* rdoTransaction = nullptr;
    TklRadioButton* rdoSession = nullptr;

    // Binds the frame to its owner's kind and database: the storage types offered and the inputs shown. The types
    // are chosen once; later calls only renew the object's name and whether it is new.
    void Init(const TStorageContext& context, bool newObj, TfrmObject* connection);
    void SetObjectName(const QString& schema, const QString& name);
    // The base table of an index: its local partitions are read from it.
    void SetBaseTable(const QString& owner, const QString& table);
    // Fills a local index's partitions from its base table (only while the type is the local partitions).
    void ShowLocalPartInit();
    const TStorageContext& Context() const { return FContext; }

    // The tablespaces the tablespace boxes offer.
    void SetTablespaces(const QStringList& names);
    // Shows the whole storage and selects its type.
    void ShowState(const TStorageState& state);
    TSegmentAttributes Attributes() const;
    TStorageState State() const;
    TStorageType GetStorageType() const;
    // Remembers the shown values as loaded.
    void Save();
    const TStorageState& LoadedState() const { return FLoaded; }

    // Checks the input; on a fault shows its message, focuses the input and returns false.
    bool Check();
    // The clauses of the frame, and whether a change needs the object created again; in a window none while the
    // option to show storage in the statements is off (script output asks GetSourceCreate for its own).
    bool IsCreate() const;
    QStringList GetSourceCreate(bool scriptMode = false, const TSegmentClauseGroups& groups = {}) const;
    QStringList GetSourceAlterN() const;
    QStringList GetSourceAlterP() const;

    // Opens the In-Memory settings of a partition or subpartition; true when confirmed with the record changed. Set
    // by the owner where the column store is offered.
    std::function<bool(bool subpartition, TPartitionInMemory& record)> OnEditInMemory;
    // A new table's schema, name and columns as its owner shows them so far, which the dictionary does not know
    // yet; the key-column choice offers them. Unset, or none for a stored table, the dictionary's columns are
    // offered.
    struct TUnstoredTable
    {
        QString Schema;
        QString Name;
        QStringList Columns;
    };
    std::function<std::optional<TUnstoredTable>()> OnUnstoredTable;

signals:
    // The user changed a value.
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a window writes the storage clauses at all (the option to show storage in the statements).
    static bool ShowsClauses();
    void setupUi();
    QWidget* setupDefaultPage();
    QWidget* setupPartitionPage();
    QWidget* setupClusterPage();
    QWidget* setupTemporaryPage();
    TklStringGrid* createGrid(const QStringList& headers, const QList<int>& widths);
    void cmbStorageTypeChange(bool byUser);
    void ApplyVisibility();
    void ResetPartitionDefinition();
    void ShowRows(TklStringGrid& grid, const QList<TPartitionRow>& rows, int inMemoryColumn);
    QList<TPartitionRow> Rows(const TklStringGrid& grid) const;
    bool CellEditable(const TklStringGrid& grid, int col) const;
    void UpdateEditable(TklStringGrid& grid);
    void GridTextStored(TklStringGrid& grid, int row);
    void InsertRow(TklStringGrid& grid);
    void DeleteRow(TklStringGrid& grid);
    void ChooseKeyColumns(TklStrEdit& edit);
    void EditInMemory(TklStringGrid& grid);
    void LoadClusterColumns();
    void chkOverFlowClick();

    TStorageContext FContext;
    bool FInitialised = false;
    bool FNewObj = true;
    TfrmObject* FConnection = nullptr;
    QString FSchema;
    QString FObjectName;
    QString FBaseOwner;
    QString FBaseTable;
    QString FClusterShown;
    TStorageState FLoaded;
};
