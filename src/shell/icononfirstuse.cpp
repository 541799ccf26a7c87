#include "shell/icononfirstuse.h"

#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace {

class IconOnFirstUseEngine : public QIconEngine
{
public:
    IconOnFirstUseEngine(std::function<QIcon()> make, QString name)
        : m_make(std::move(make))
        , m_name(std::move(name))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    QString iconName() override { return m_name; }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("IconOnFirstUse"); }
    QIconEngine* clone() const override { return new IconOnFirstUseEngine(m_make, m_name); }

private:
    const QIcon& icon()
    {
        if (!m_icon)
            m_icon = m_make();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    QString m_name;
    std::optional<QIcon> m_icon;
};

} // namespace

QIcon IconOnFirstUse(std::function<QIcon()> make, const QString& name)
{
    return QIcon(new IconOnFirstUseEngine(std::move(make), name));
}
