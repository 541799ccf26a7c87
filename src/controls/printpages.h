#pragma once

#include <QPointF>
#include <QString>

// Which pages of a job the user prints: all of them, or a range whose ends, when not 0, bound the page
// numbers; with neither chosen no page.
struct TPageRange
{
    bool All = true;
    bool Select = false;
    int From = 0;
    int To = 0;

    bool Contains(int page) const;
};

// How often the program itself repeats the job and each page, for the copies the driver cannot make.
struct TPrintRepeats
{
    int Job = 1;
    int Page = 1;
};

TPrintRepeats PrintRepeats(int copies, bool collate, bool driverCopies, bool driverCollates);

// What the print dialog hands to the printing of the recorded pages.
struct TPrintRequest
{
    QString Title;
    TPageRange Range;
    int Copies = 1;
    bool Collate = false;
    // The file the PDF output writes.
    QString OutputFile;
};

// Plays the recorded pages of the last job to the current printer, offset by the margin settings beyond
// the device's unprintable margins. An error aborts the printer's job and is passed on.
void PrintRecordedPages(const TPrintRequest& request);

// Where a page recorded at the origin of the area between the margins goes on the printable area.
QPointF RecordedPageOffset();
