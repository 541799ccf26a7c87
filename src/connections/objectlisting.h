#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The dictionary statements of the object list and the column layouts they fill: every piece of SQL the
// object list sends is built here, from the selected tree node, the user filter, the find box and the
// database's version and rights.

// What chooses the listing.
struct TObjectListingParams
{
    QString Kind = QStringLiteral("%"); // the kind name of the node (TABLE, INDEX ...), "%" for every kind
    QString Owner = QStringLiteral("%"); // a user name taken from the tree, "%" for every user
    int Disp = 0; // the tree's user filter: 0 all users, 1 the login user, 2 the chosen users
    QStringList ChosenUsers; // the users of the schema filter
    QString FindText; // the find box's text, a LIKE pattern the user typed
    bool Find = false; // the find box is in use
    bool FindAuto = false; // a find text without "%" matches anywhere in the name
    bool IsGrep = false; // listing for the full-text search: no name filter
    int DBVer = 0;
    int DBVerEx = 0;
    bool DBAMODE = false;
    bool TreeData = false; // the kind-specific detail listings
    bool ShowFragment = false; // the fragmentation column of the index listings
};

// One column of a layout: its caption, the registry value of its width and the width without one.
struct TObjectListColumn
{
    QString Caption;
    QString WidthName;
    int DefaultWidth = 0;
    bool RightAligned = false;
};

struct TObjectListing
{
    QString SQL;
    QString ViewType; // the layout name (TABLE, INDEX, ..., SOURCE)
    QList<TObjectListColumn> Columns;
    // The field holding the index listings' placeholder '0', -1 when the statement has none. Its column shows
    // the fragmentation ratio when FragmentShown, otherwise the field is left out of the item.
    int FragmentField = -1;
    bool FragmentShown = false;
};

// Whether the find box's text filters the names (the find box is in use, holds text and the listing is
// not for the full-text search); the text then goes into the box's history.
bool FindTextApplies(const TObjectListingParams& params);
// The name pattern N: "%" unless the find text applies; then the trimmed text, enclosed in "%" when
// FindAuto is on and the text holds no "%".
QString NamePattern(const TObjectListingParams& params);
// The owner condition C: the chosen users as "IN (...)" when every user is listed under the user filter 2,
// otherwise a LIKE of the owner. A user name is matched as it is written: its "_" and "%" are escaped.
QString OwnerCondition(const TObjectListingParams& params);

TObjectListing BuildObjectListing(const TObjectListingParams& params);
