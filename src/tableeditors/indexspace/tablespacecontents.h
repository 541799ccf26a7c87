#pragma once

#include <QList>
#include <QString>

#include <functional>

// The picture of a stored segment's type: the kind code of the type ("ROLLBACK" takes the rollback segment's);
// -1 for a type that has no kind, such as a LOB segment.
int SegmentPicture(const QString& segmentType);

// The options of a drop: those offered by the selected kinds, and the user's choices.
struct TSegmentDropOptions
{
    bool IncludingTables = false;
    bool CascadeConstraints = false;
    bool Purge = false;
};
// Which options the selected pictures offer: a table offers CASCADE CONSTRAINTS and, from 10.0, PURGE; a cluster
// offers INCLUDING TABLES and CASCADE CONSTRAINTS.
TSegmentDropOptions SegmentDropOffer(const QList<int>& pictures, int dbVer);
// The DROP of one segment's object; empty for a kind that is not dropped from here.
QString SegmentDropStatement(
    int picture, const QString& owner, const QString& name, const TSegmentDropOptions& options);
// Whether an error says the object no longer exists.
bool ErrorMeansObjectGone(const QString& errorText);

// One item of the stored-objects list during a drop.
struct TSegmentItem
{
    int Picture = -1;
    QString Owner;
    QString Name;
    bool Selected = false;
    bool Removed = false;
};

// How a drop of the selected items ended.
struct TSegmentDropResult
{
    int Dropped = 0;
    // The error to show; the command then ends without its closing message.
    QString Error;
    bool Stopped = false;
};

// Drops the selected items in list order, pass after pass: an item whose statement ran, or whose object is gone
// already, is removed; one that failed stays selected and is tried again in the next pass, as long as a pass
// changes the number of selected items. An error ends the command when one item is left selected or errors are
// not ignored. Items of a kind without a statement are only deselected: nothing was dropped. execute runs one
// statement and raises on an error; stop is asked before each item (Esc); progress gets the count and total.
TSegmentDropResult DropSegments(QList<TSegmentItem>& items, const TSegmentDropOptions& options, bool ignoreErrors,
    const std::function<void(const QString&)>& execute, const std::function<bool()>& stop,
    const std::function<void(int, int)>& progress);
