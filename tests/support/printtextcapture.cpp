#include "support/printtextcapture.h"

#include "platform/print/printer.h"

#include <QPainter>
#include <QTextItem>
#include <QWidget>

namespace testsupport {
namespace {

class CaptureEngine : public QPaintEngine
{
public:
    explicit CaptureEngine(QList<DrawnText>& texts)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_texts(texts)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath&) override { }
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override { m_texts.append({ p, textItem.text() }); }
    Type type() const override { return QPaintEngine::User; }

private:
    QList<DrawnText>& m_texts;
};

class CaptureDevice : public QPaintDevice
{
public:
    explicit CaptureDevice(int dpi)
        : m_engine(m_texts)
        , m_dpi(dpi)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<DrawnText> texts() const { return m_texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QList<DrawnText> m_texts;
    mutable CaptureEngine m_engine;
    int m_dpi;
};

} // namespace

QList<DrawnText> TextsOfPage(const platform::print::Metafile& page)
{
    CaptureDevice device(page.DotsPerInch());
    {
        QPainter painter(&device);
        page.Play(painter, QPointF(0, 0));
    }
    return device.texts();
}

QList<DrawnText> TextsOfWidget(QWidget& widget)
{
    CaptureDevice device(widget.logicalDpiY());
    widget.render(&device);
    return device.texts();
}

QString TextOfPage(const platform::print::Metafile& page)
{
    QStringList texts;
    for (const DrawnText& text : TextsOfPage(page))
        texts << text.text;
    return texts.join(u'\n');
}

} // namespace testsupport
