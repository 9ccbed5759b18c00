#include "ui/card/DialogFont.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QFont DialogFont()
{
    QFont font;
    const QStringList families = QFontDatabase::families();
    if (families.contains(u"Tahoma"_s))
        font = QFont(u"Tahoma"_s);
    else if (families.contains(u"Liberation Sans"_s))
        font = QFont(u"Liberation Sans"_s);
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    return font;
}
