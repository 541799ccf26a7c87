#pragma once

#include <QProxyStyle>

// The program's style: the platform's own, except that the standard icons no window shows at start-up (the
// toolbars' extension buttons, made with every toolbar) are read from the style when first drawn. Reading one
// makes Qt load every image-format plug-in to find the format of the file.
class TklStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const override;
};
