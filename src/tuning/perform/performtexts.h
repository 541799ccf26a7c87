#pragma once

#include <QString>
#include <QStringList>

// The texts the performance statistics window shows for its figures.
namespace performtexts {

// The names of the class bits of a system statistic that are set, each followed by one blank.
QString StatClassText(int statClass);
// Fills the statistic names that have a description and the descriptions (lines ended by CR LF between them).
void GetItemDescTable(QStringList& Value, QStringList& Desc);

} // namespace performtexts
