#pragma once

#include <QString>
#include <QVariantList>

// Formats a text the way the program's format strings are written: "%" [index ":"] ["-"] [width]
// ["." precision] type, with the types d (integer; the precision is the least number of digits), u
// (unsigned), x (upper-case hexadecimal), s (text; the precision cuts it), f (fixed, 2 decimals unless
// given), n (fixed with thousands separators), e (scientific) and g (general, 15 significant digits unless
// given); "%%" is a percent sign; width and precision may be "*" (taken from the arguments). A specifier
// without an argument left, or with an unknown type, stays in the text as written.
QString FormatText(const QString& format, const QVariantList& args);
