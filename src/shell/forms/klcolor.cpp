#include "shell/forms/klcolor.h"

#include "shell/forms/klmodal.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include <QColorDialog>

namespace {

QString colorsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\COLORS");
}

QChar letter(int i)
{
    return QChar(u'A' + i);
}

} // namespace

QStringList ReadCustomColors()
{
    QStringList lines;
    TklRegistry& registry = GlobalRegistry();
    const bool open = registry.openKey(colorsKey(), true);
    for (int i = 0; i < 16; ++i) {
        const QString fallback = QStringLiteral("Color") + letter(i) + QStringLiteral("=000000");
        lines << (open ? registry.GetString(QStringLiteral("Color_") + letter(i), fallback) : fallback);
    }
    if (open)
        registry.closeKey();
    return lines;
}

void WriteCustomColors(const QStringList& lines)
{
    TklRegistry& registry = GlobalRegistry();
    if (!registry.openKey(colorsKey(), true))
        return;
    for (int i = 0; i < 16 && i < lines.size(); ++i)
        registry.writeString(QStringLiteral("Color_") + letter(i), lines[i]);
    registry.closeKey();
}

bool PickColor(QWidget* owner, QColor& color)
{
    const QStringList lines = ReadCustomColors();
    for (int i = 0; i < 16; ++i) {
        // The stored form is the colour dialog's: six hexadecimal digits in blue, green, red order.
        const QString hex = lines[i].section(u'=', 1);
        const uint bgr = hex.toUInt(nullptr, 16);
        QColorDialog::setCustomColor(i, QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff));
    }
    QColorDialog dialog(color, owner);
    const bool chosen = ExecModal(dialog) == QDialog::Accepted;
    if (chosen)
        color = dialog.selectedColor();
    QStringList after;
    for (int i = 0; i < 16; ++i) {
        const QColor c = QColorDialog::customColor(i);
        const uint bgr = uint(c.blue()) << 16 | uint(c.green()) << 8 | uint(c.red());
        after << QStringLiteral("Color") + letter(i) + u'='
                + QStringLiteral("%1").arg(bgr, 6, 16, QLatin1Char('0')).toUpper();
    }
    WriteCustomColors(after);
    return chosen;
}
