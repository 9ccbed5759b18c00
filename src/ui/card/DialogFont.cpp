#include "ui/card/DialogFont.h"

#include "runtime/ui/Fonts.h"

QFont DialogFont()
{
    QFont font = rt::designFont();
    font.setPixelSize(11);
    return font;
}
