#include "platform/win/fontnames.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <mutex>

namespace platform::win {

namespace {
struct Substitute
{
    const char16_t* windowsName;
    const char* installedFace;
};

constexpr const char* kMonoGothic = "Noto Sans Mono CJK JP";
constexpr const char* kGothic = "Noto Sans CJK JP";
constexpr const char* kMincho = "Noto Serif CJK JP";

constexpr Substitute kSubstitutes[] = {
    { u"ＭＳ ゴシック", kMonoGothic },
    { u"MS Gothic", kMonoGothic },
    { u"ＭＳ Ｐゴシック", kGothic },
    { u"MS PGothic", kGothic },
    { u"MS UI Gothic", kGothic },
    { u"メイリオ", kGothic },
    { u"Meiryo", kGothic },
    { u"Meiryo UI", kGothic },
    { u"ＭＳ 明朝", kMincho },
    { u"MS Mincho", kMincho },
    { u"ＭＳ Ｐ明朝", kMincho },
    { u"MS PMincho", kMincho },
};
} // namespace

QString installedFontFamily(const QString& windowsName)
{
    for (const Substitute& s : kSubstitutes) {
        if (windowsName.compare(QString::fromUtf16(s.windowsName), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.installedFace);
    }
    return windowsName;
}

QString shownFontFamily(const QString& storedName)
{
    return QFontDatabase::families().contains(storedName) ? storedName : installedFontFamily(storedName);
}

QString chosenFontName(const QString& storedName, const QString& chosenFamily)
{
    return chosenFamily == shownFontFamily(storedName) ? storedName : chosenFamily;
}

bool isFixedPitchFamily(const QString& family)
{
    return QFontDatabase::isFixedPitch(family) || family == QLatin1String(kMonoGothic);
}

void installFontSubstitutes()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const Substitute& s : kSubstitutes)
            QFont::insertSubstitution(QString::fromUtf16(s.windowsName), QString::fromLatin1(s.installedFace));
    });
}

} // namespace platform::win
