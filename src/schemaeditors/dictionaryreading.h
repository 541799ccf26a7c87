#pragma once

#include <QString>

class TfrmObject;
namespace platform::db {
class Field;
}

// Whether the dictionary statements name the object with literals instead of bind variables: from a 12.1 server on,
// with a client of version 9 or later.
bool UsesLiteralNames(const TfrmObject& connection);

// A LONG column of the dictionary (a view's or materialized view's query): clients below version 10 hand it over as
// UTF-16 big-endian bytes. Empty for NULL.
QString LongDictionaryText(const platform::db::Field& field);
