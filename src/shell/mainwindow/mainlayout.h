#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

#include <optional>

// Pieces of the main window's stored layout that need no window.

// A tool bar's bounds as stored: four little-endian signed 32-bit integers Left, Top, Right, Bottom, where
// Right and Bottom lie just outside the bar.
QByteArray ToolBarRectBytes(const QRect& bounds);
std::optional<QRect> ToolBarRectFromBytes(const QByteArray& bytes);

// A window coordinate pulled back onto a screen of the given extent: a negative one, or one beyond the
// extent, becomes 0.
int PullOntoScreen(int coordinate, int screenExtent);

// Window bounds that lie outside every screen area move to the top-left corner of the primary screen's area;
// bounds that touch a screen stay as they are.
QRect PlaceOnAScreen(const QRect& bounds, const QList<QRect>& screenAreas, const QRect& primaryArea);

// The workspace list's height (or width) from its stored size: at least 1, at most half the client extent.
int ClampWorkSpaceSize(int storedSize, int clientExtent);

// The places of windows cascaded in an MDI area of the given size, each step lower and further right than the
// one before: every window keeps its size where it fits and is shrunk to what is left of the area where it
// does not, so that its title bar stays inside; when too little is left the cascade starts at the top again.
QList<QRect> CascadeBounds(const QList<QSize>& sizes, const QSize& area, int step);
