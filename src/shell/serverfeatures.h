#pragma once

// The server releases from which the windows offer a feature, in the long form of a connection's version number
// (12010002 for 12.1.0.2).

// The In-Memory column store.
constexpr int kInMemoryVersion = 12010002;
