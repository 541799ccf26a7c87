#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class TfrmObject;

// The ten SGA figures in bytes; a reload starts them at 0.
struct TSgaFigures
{
    double FFixed = 0;
    double FVariable = 0;
    double FDBBuf = 0;
    double FRLBuf = 0;
    double FLCBuf = 0;
    double FDCBuf = 0;
    double FFree = 0;
    double FJUsed = 0;
    double FJFree = 0;
    double FIMSize = 0;
};

// How a tuning figure stands: fine (the window colour), to watch (yellow) or to act on (red).
enum class TRateLevel { Normal, Watch, Act };
TRateLevel LibraryCacheLevel(double rate);
TRateLevel DictionaryCacheLevel(double rate);
TRateLevel SharedPoolFreeLevel(double rate);
TRateLevel BufferCacheLevel(double rate);
TRateLevel RedoRetriesLevel(double count);
// (1 - misses / requests) x 100, 0 when there are no requests.
double HitRate(double requests, double misses);

// The SGA page: the areas of the system global area with their sizes in MB, and the tuning figures of the library
// cache, the dictionary cache, the Java pool, the shared pool's free space, the buffer cache and the redo buffer.
class TSgaPage : public QWidget
{
    Q_OBJECT

public:
    explicit TSgaPage(QWidget* parent);

    QLabel* pnlTotal = nullptr;
    QLabel* pnlFixed = nullptr;
    QLabel* pnlVariable = nullptr;
    QLabel* pnlLCSize = nullptr;
    QLabel* pnlDCSize = nullptr;
    QLabel* pnlJVSize = nullptr;
    QLabel* pnlOther = nullptr;
    QLabel* pnlFree = nullptr;
    QLabel* pnlDBSize = nullptr;
    QLabel* pnlRLSize = nullptr;
    QLabel* pnlIMSize = nullptr;
    QLabel* pnlLCHit = nullptr;
    QLabel* pnlLCMiss = nullptr;
    QLabel* pnlLCRate = nullptr;
    QLabel* pnlDCHit = nullptr;
    QLabel* pnlDCMiss = nullptr;
    QLabel* pnlDCRate = nullptr;
    QLabel* pnlJVUsed = nullptr;
    QLabel* pnlJVFree = nullptr;
    QLabel* pnlJVRate = nullptr;
    QLabel* pnlFreeRate = nullptr;
    QLabel* pnlDBHit = nullptr;
    QLabel* pnlDBMiss = nullptr;
    QLabel* pnlDBRate = nullptr;
    QLabel* pnlDBHint = nullptr;
    QLabel* pnlRLRate = nullptr;

    const TSgaFigures& Figures() const { return FFigures; }
    // Reads every figure, each read on its own; a read the user may not make leaves its figures at 0 and brings
    // one warning at the end. Then the sizes are shown.
    void Load(TfrmObject& connection);
    void SetBufferHint(int DBVer);
    // Shows the ten figures in the size panels, in MB.
    void cmbSizeChange();

private:
    void setupUi();
    static void SetLevel(QLabel& panel, TRateLevel level);
    // One read: false when the database refused it.
    static bool Read(const std::function<void()>& read);

    TSgaFigures FFigures;
};
