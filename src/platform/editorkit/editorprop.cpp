/*
 * Turns the colour and font values of the editor settings into their Qt counterparts.
 */
#include "platform/editorkit/editorprop.h"

#include "platform/win/fontnames.h"

namespace platform::editorkit {

QColor toQColor(ColorValue value)
{
    if (value == noColor)
        return {};
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QFont toQFont(const FontSpec& spec)
{
    QFont font(platform::win::installedFontFamily(spec.name));
    if (spec.size > 0)
        font.setPointSize(spec.size);
    font.setFixedPitch(spec.fixedPitch);
    if (spec.fixedPitch)
        font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace platform::editorkit
