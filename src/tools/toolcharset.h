#pragma once

#include <QByteArray>
#include <QString>

// The character set the tools read their parameter files in: the one NLS_LANG names after its dot
// ("JAPANESE_JAPAN.JA16SJIS"), AL32UTF8 when it names none or one this program does not know. Gives the name
// of the text converter for it.
QByteArray ToolCharacterSetEncoding(const QString& nlsLang);

// The NLS_LANG a tool started from this program sees: the given one when it is not blank, else the program's.
QString EffectiveNlsLang(const QString& nlsLang);

// A text file the tool reads (a parameter or control file) in the character set of this process's NLS_LANG.
QString DecodeToolText(const QByteArray& bytes);
