// The design font: Tahoma from the fonts-wine folder when the system has none,
// and the fall-back when neither is there.
#include "runtime/ui/Fonts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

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
}

} // namespace
