#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The tokens of SQL text as Oracle reads them, for checking that formatting keeps them: names and numbers
// folded to one case, quoted texts, quoted names and comments as written, operators whole. White space
// is no token.
QStringList SqlTokenStream(const QString& text);

// A digest of the same tokens, for texts too long to hold their tokens as a list.
QByteArray SqlTokenDigest(const QString& text);
