// The design font: Tahoma from the fonts-wine folder when the system has none,
// and the fall-back when neither is there.
#include "runtime/ui/Fonts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// How much a line of Cyrillic text in a font darkens a white picture.
double ink(const QFont& font)
{
    const QString text = u"Количество организаций по отраслям"_s;
    QImage image(QFontMetrics(font).boundingRect(text).size() + QSize(8, 8), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    return sum;
}

TEST(DesignFont, TahomaComesFromTheWineFontsFolderOrTheFallBackStands)
{
    const bool installed = [] {
        QFontDatabase::removeAllApplicationFonts();
        return QFontDatabase::families().contains(u"Tahoma"_s);
    }();
    if (installed)
        GTEST_SKIP() << "Tahoma is installed system-wide: nothing to load";

    QTemporaryDir empty;
    EXPECT_FALSE(rt::hasTahoma(empty.path()));
    const QFont fallBack = rt::designFont(empty.path());
    EXPECT_NE(fallBack.family(), u"Tahoma"_s);
    if (QFontDatabase::families().contains(u"Liberation Sans"_s)) {
        EXPECT_EQ(fallBack.family(), u"Liberation Sans"_s);
    }

    const QString wine = QString::fromLatin1(rt::WineFontsFolder);
    if (!QFile::exists(QDir(wine).filePath(u"tahoma.ttf"_s)))
        GTEST_SKIP() << "fonts-wine is not installed (scripts/install-deps.sh installs it)";
    const QFont font = rt::designFont();
    EXPECT_EQ(font.family(), u"Tahoma"_s);
    EXPECT_EQ(QFontInfo(font).family(), u"Tahoma"_s) << "the loaded face is the one used";
    QFont bold = font;
    bold.setBold(true);
    EXPECT_TRUE(QFontInfo(bold).bold());
    EXPECT_TRUE(QFontDatabase::writingSystems(u"Tahoma"_s).contains(QFontDatabase::Cyrillic));
    // A bold text is drawn visibly heavier, at the sizes the windows use (the
    // package's own bold face drew about as much ink as the regular one).
    for (const int pixels : {11, 13, 15}) {
        SCOPED_TRACE(pixels);
        QFont regular = font;
        regular.setPixelSize(pixels);
        bold.setPixelSize(pixels);
        EXPECT_GT(ink(bold), 1.25 * ink(regular));
    }
}

} // namespace
