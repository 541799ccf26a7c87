#include "shell/mainwindow/mainlayout.h"

#include <QtEndian>

#include <algorithm>

QByteArray ToolBarRectBytes(const QRect& bounds)
{
    QByteArray bytes(16, '\0');
    const qint32 values[]
        = { bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height() };
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(values[i], bytes.data() + 4 * i);
    return bytes;
}

std::optional<QRect> ToolBarRectFromBytes(const QByteArray& bytes)
{
    if (bytes.size() != 16)
        return std::nullopt;
    qint32 values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
    return QRect(values[0], values[1], values[2] - values[0], values[3] - values[1]);
}

int PullOntoScreen(int coordinate, int screenExtent)
{
    return coordinate < 0 || coordinate > screenExtent ? 0 : coordinate;
}

int ClampWorkSpaceSize(int storedSize, int clientExtent)
{
    return std::min(std::max(storedSize, 1), clientExtent / 2);
}

QRect PlaceOnAScreen(const QRect& bounds, const QList<QRect>& screenAreas, const QRect& primaryArea)
{
    for (const QRect& area : screenAreas) {
        if (area.intersects(bounds))
            return bounds;
    }
    return primaryArea.isValid() ? QRect(primaryArea.topLeft(), bounds.size()) : bounds;
}

QList<QRect> CascadeBounds(const QList<QSize>& sizes, const QSize& area, int step)
{
    // the smallest part of the area a cascaded window keeps before the cascade starts again
    const QSize least(qMin(area.width(), 200), qMin(area.height(), 120));
    QList<QRect> bounds;
    int offset = 0;
    for (const QSize& size : sizes) {
        if (offset > 0 && (area.width() - offset < least.width() || area.height() - offset < least.height()))
            offset = 0;
        const QPoint place(offset, offset);
        bounds.append(QRect(place, size.boundedTo(QSize(area.width() - offset, area.height() - offset))));
        offset += step;
    }
    return bounds;
}
