#pragma once

#include <QtGlobal>

// The server releases from which the windows offer a feature, in the long form of a connection's version number
// (12010002 for 12.1.0.2).

// The In-Memory column store.
constexpr int kInMemoryVersion = 12010002;

// Release 8.0 in the short form of a connection's version number: LOBs, temporary tablespaces' maximum sizes,
// directories.
constexpr int kRelease8 = 80000;

// The client release (in the client's own version number) from which long literals bind as wide texts.
constexpr qint64 kWideBindClient = 900000000;
