#pragma once

#include <QString>

// The statements of the In-Memory column store window.
namespace imsql {

extern const QString CheckArea;
// The area's pools with their total first; on a container database root only the root's.
QString AreaUsage(bool containerRoot);
extern const QString Parameters;
// The object pages; with a find text the page's condition on S_OBJ_NAME.
QString Segments(bool find);
QString Imcu(bool find);
QString ImObjects(bool find);
extern const QString IsMaterializedView;

// ALTER SYSTEM SET name=value, " DEFERRED" for a deferred change, " SCOPE=SPFILE" for inmemory_size.
QString ChangeParameter(const QString& name, const QString& value, bool deferred);

// The statement that cancels the In-Memory setting of a row by its picture: 45 table, 61 materialized view, 69
// tablespace, 73 table partition, 129 table subpartition; empty for any other.
QString NoInMemory(int picture, const QString& owner, const QString& name, const QString& part, bool materializedView);

} // namespace imsql
