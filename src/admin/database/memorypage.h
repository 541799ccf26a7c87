#pragma once

#include <QWidget>

#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmObject;

// One memory size of the page: its edit and unit, the parameter it shows and changes, and what the load showed.
struct TMemoryField
{
    QLineEdit* edit = nullptr;
    QComboBox* unit = nullptr;
    QString parameter; // as V$PARAMETER names it
    bool spfile = false; // changed for the next start only
    QString savedText;
    QString savedUnit;

    bool Changed() const;
    // ALTER SYSTEM SET for the field's size; empty while the edit is empty (a unit alone is no size).
    QString Statement() const;
};

// The memory parameters as sizes, changed for one of three ranges: automatic memory management as a whole, the SGA
// and PGA targets, or the individual pools; the detail buttons open the advice dialogs.
class TMemoryPage : public QWidget
{
    Q_OBJECT

public:
    explicit TMemoryPage(QWidget* parent);

    enum TChangeRange { rkWhole, rkSgaPga, rkIndividual };

    TMemoryField SharedPool;
    TMemoryField BufferCache;
    TMemoryField LargePool;
    TMemoryField JavaPool;
    TMemoryField InMemory;
    TMemoryField SgaSize;
    TMemoryField PgaTarget;
    TMemoryField MemorySize;
    TMemoryField MemoryMaxSize;
    QLabel* pnlSharedPoolSize3 = nullptr;
    QLabel* pnlLargePoolSize3 = nullptr;
    QLabel* pnlJavaPoolSize3 = nullptr;
    QLabel* pnlSGAUsed2 = nullptr;
    QButtonGroup* rdoKind = nullptr;
    QPushButton* btnCommit = nullptr;
    QPushButton* btnSharedPoolSize = nullptr;
    QPushButton* btnBufferCacheSize = nullptr;
    QPushButton* btnSGASize = nullptr;
    QPushButton* btnPGAAggregateTarget = nullptr;

    void SetConnection(TfrmObject* connection) { FConnection = connection; }
    void Load();
    void rdoKindClick();
    // The statements of the changed fields of the chosen range, in the order they run.
    QStringList ChangeStatements() const;
    void btnCommitClick();
    void btnSharedPoolSizeClick();
    void btnBufferCacheSizeClick();
    void btnSGASizeClick();
    void btnPGAAggregateTargetClick();

signals:
    // The changes ran (or failed): the window reads the page again.
    void Committed();

private:
    void setupUi();
    std::vector<TMemoryField*> Fields();
    bool InMemoryVersion() const;

    TfrmObject* FConnection = nullptr;
};
