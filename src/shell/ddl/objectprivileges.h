#pragma once

#include <QString>

// The object privilege of a dictionary list that shows privilege names cut to ten characters ("QUERY REWR"),
// as GRANT and REVOKE write it ("QUERY REWRITE"). A name that is whole already comes back trimmed.
QString FullObjectPrivilegeName(const QString& listed);
