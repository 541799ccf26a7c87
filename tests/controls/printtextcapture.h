#pragma once

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>

#include <memory>

class TMetafileEx;

namespace testsupport {

// One piece of text a page drew, at its baseline position.
struct DrawnText
{
    QPointF at;
    QString text;
};

// Plays a recorded page and keeps the texts it draws.
QList<DrawnText> TextsOfPage(const TMetafileEx& page);

} // namespace testsupport
