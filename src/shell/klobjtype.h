#pragma once

#include <QString>

// The object kind codes: one small integer per schema object kind, which is also the index of the kind's
// picture in the main window's image list. Two kinds of user share the name "USER": another user (2) and
// the logged-on user (3).

// The code of an object type name as the data dictionary spells it, compared in upper case; -1 for any
// other text.
int ObjectTypeCode(const QString& typeName);

// The type name of a code; an empty text for a code that names no kind.
QString ObjectTypeName(int code);
