#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QTableWidget;
class QTreeWidget;
class QVBoxLayout;
class TfrmObject;

// The frame of the advice dialogs: explanatory labels, the grids and "OK" at the bottom; the row of the current
// size is drawn in blue.
class TAdviceDialog : public QDialog
{
    Q_OBJECT

public:
    QTableWidget* grdData = nullptr;

protected:
    TAdviceDialog(TfrmObject& owner, const QString& caption);

    QLabel* AddLabel(const QString& text);
    QTableWidget* AddGrid(const char* name, const QStringList& headers, const QList<int>& widths);
    static void AddRow(QTableWidget& grid, const QStringList& cells, bool current);
    void AddBottomLabels(const QStringList& texts);

    TfrmObject& FOwner;

private:
    QVBoxLayout* FLayout = nullptr;
};

// "詳細情報 - 共有プールサイズ": the library cache hit ratios by namespace and the shared pool advice.
class TfrmSharedAdvice : public TAdviceDialog
{
    Q_OBJECT

public:
    static void ShowWindow(TfrmObject& ConnectionWindow);
    explicit TfrmSharedAdvice(TfrmObject& owner);

    QTableWidget* grdHits = nullptr;
    // The first read reaches the caller; the advice rows that could be read stay.
    void Fill();
};

// "詳細情報 - バッファキャッシュサイズ": the buffer cache hit ratio, whether the advisory is on, and its estimates.
class TfrmCacheAdvice : public TAdviceDialog
{
    Q_OBJECT

public:
    static void ShowWindow(TfrmObject& ConnectionWindow);
    explicit TfrmCacheAdvice(TfrmObject& owner);

    QLabel* pnlLogicalReads2 = nullptr;
    QLabel* pnlPhysicalReads2 = nullptr;
    QLabel* pnlHitRate2 = nullptr;
    QCheckBox* chkCacheAdvice = nullptr;
    void Fill();
};

// "詳細情報 - PGAサイズ": the PGA target advice; the row of the current target is blue.
class TfrmPGAAdvice : public TAdviceDialog
{
    Q_OBJECT

public:
    // CurrentSize: the current PGA target in bytes.
    static void ShowWindow(TfrmObject& ConnectionWindow, qint64 CurrentSize);
    TfrmPGAAdvice(TfrmObject& owner, qint64 CurrentSize);

    qint64 FCurrentSize = 0; // MB
    void Fill();
};

// A line of the name/value list: a group line, or a child of the last group.
struct TNameValueLine
{
    QString name;
    QString value;
    bool child = false;
};

// "詳細情報 - SGAサイズ": names and values in groups.
class TfrmPerformHint : public QDialog
{
    Q_OBJECT

public:
    static void ShowWindow(QWidget* Owner, const QList<TNameValueLine>& lines);
    TfrmPerformHint(QWidget* owner, const QList<TNameValueLine>& lines);

    QTreeWidget* hedValues = nullptr;
};
