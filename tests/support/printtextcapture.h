#pragma once

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>

#include <memory>

class QWidget;

namespace platform::print {
class Metafile;
}

namespace testsupport {

// One piece of text a page drew, at its baseline position.
struct DrawnText
{
    QPointF at;
    QString text;
};

// Plays a recorded page and keeps the texts it draws.
QList<DrawnText> TextsOfPage(const platform::print::Metafile& page);
// The texts a widget and its children draw when they paint, in the widget's coordinates.
QList<DrawnText> TextsOfWidget(QWidget& widget);
// The texts a page draws, in their order, joined by line breaks.
QString TextOfPage(const platform::print::Metafile& page);

} // namespace testsupport
