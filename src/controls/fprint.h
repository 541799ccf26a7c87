#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

// The print dialog, and the recording entry points of the windows' print procedures: a procedure records its
// document between BeginPrint and EndPrint (EndPrint also after an error), mostly through PrintSource.
class TfrmPrint : public QDialog
{
    Q_OBJECT

public:
    // Starts and ends recording a job into the program's page recorder.
    static void BeginPrint();
    static void EndPrint();
    // Lays the lines out into pages of the printable height between the margin settings, each page with the
    // title centred above and its number centred below. ResetPageNumber: this document's pages are numbered
    // from 1 again; otherwise numbers run on through the job.
    static void PrintSource(const QString& Title, const QStringList& Source, bool ResetPageNumber);
};

// Records a print procedure's document, ending the recording also when the procedure fails.
void RecordPrintJob(const std::function<void()>& record);
