#include "ui/main/AboutFrmUnit.h"

#include "runtime/ui/Accessible.h"
#include "runtime/ui/Shell.h"
#include "ui/card/DialogFont.h"
#include "ui/common/Command.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

const QString& TAboutFrm::CompanyName()
{
    static const QString name = u"Команда разработки программы «Тальвен»"_s;
    return name;
}

const QString& TAboutFrm::WebAddress()
{
    static const QString address = u"https://talven.example.org/"_s;
    return address;
}

const QString& TAboutFrm::SupportEmail()
{
    static const QString address = u"support@talven.example.org"_s;
    return address;
}

// A stack of three archive boxes on a round blue seal.
QPixmap TAboutFrm::Emblem()
{
    QPixmap pixmap(124, 124);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 124);
    sky.setColorAt(0, QColor(58, 96, 160));
    sky.setColorAt(1, QColor(20, 40, 92));
    p.setPen(QPen(QColor(12, 26, 64), 2));
    p.setBrush(sky);
    p.drawEllipse(QRectF(3, 3, 118, 118));
    const QColor boxes[] = {QColor(214, 176, 120), QColor(196, 152, 96), QColor(226, 192, 140)};
    for (int i = 0; i < 3; ++i) {
        const QRectF box(28 + (i == 1 ? 6 : 0), 76 - i * 22, 68, 20);
        p.setPen(QPen(QColor(92, 62, 30), 1.5));
        p.setBrush(boxes[i]);
        p.drawRoundedRect(box, 2, 2);
        // The label holder of each box.
        p.setBrush(QColor(250, 246, 232));
        p.drawRect(QRectF(box.center().x() - 10, box.top() + 6, 20, 8));
    }
    QFont f(u"DejaVu Serif"_s);
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(250, 246, 232));
    p.drawText(QRectF(0, 96, 124, 24), Qt::AlignCenter, u"Т"_s);
    return pixmap;
}

TAboutFrm::TAboutFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"AboutFrm"_s);
    setWindowTitle(u"О программе «Тальвен»"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(DialogFont());
    setFixedSize(347, 199);
    setAttribute(Qt::WA_DeleteOnClose, false);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(u"Bevel1"_s);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 128, 128);
    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(10, 10, 124, 124);
    Image1->setPixmap(Emblem());
    Image1->setAccessibleName(u"Эмблема программы"_s);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setGeometry(148, 8, 191, 26);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(memoPalette);
    QFont nameFont = DialogFont();
    nameFont.setPixelSize(13);
    nameFont.setBold(true);
    Memo1->setFont(nameFont);
    Memo1->setPlainText(u"Тальвен"_s);
    Memo1->setAccessibleName(u"Название программы"_s);
    Memo1->document()->setDocumentMargin(2);

    const auto label = [this](const char* name, const QString& text, QRect geometry) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        return l;
    };
    lblCompany = label("lblCompany", u"Разработка:"_s, {148, 42, 191, 14});
    lblCompanyName = label("lblCompanyName", CompanyName(), {148, 57, 191, 42});
    lblCompanyName->setWordWrap(true);
    lblCompanyName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblURL = label("lblURL", u"Web-сайт:"_s, {148, 104, 52, 14});
    lblWeb = label("lblWeb", QUrl(WebAddress()).host(), {204, 104, 141, 14});
    lblEmail = label("lblEmail", u"E-mail:"_s, {148, 122, 52, 14});
    lblEmailAddress = label("lblEmailAddress", SupportEmail(), {204, 122, 141, 14});
    for (QLabel* link : {lblWeb, lblEmailAddress}) {
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        QPalette pal = link->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
        link->setPalette(pal);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    rt::nameByLabel(lblURL, lblWeb);
    rt::nameByLabel(lblEmail, lblEmailAddress);
    // The site link's hint is not shown as a tooltip; the e-mail link's is.
    lblWeb->setStatusTip(u"Посетить сайт программы"_s);
    lblEmailAddress->setToolTip(u"Связаться с автором"_s);
    // Under the emblem, clear of the button row.
    lblVersion = label("lblVersion", u"Версия: %1 от 14.02.2014 г."_s.arg(QLatin1StringView(TALVEN_VERSION)),
                       {8, 144, 200, 14});

    Button1 = new QPushButton(u"ОК"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setGeometry(136, 166, 75, 25); // centred
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button1->setFocus();
    ui::connectCommand(Button1, &QPushButton::clicked, this, [this] { accept(); });
}

void TAboutFrm::lblWebClick()
{
    rt::Shell::open(QUrl(WebAddress()));
}

void TAboutFrm::lblEmailAddressClick()
{
    rt::Shell::open(QUrl(u"mailto:"_s + SupportEmail()));
}

bool TAboutFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblWeb) {
            ui::runCommand(this, [this] { lblWebClick(); });
            return true;
        }
        if (watched == lblEmailAddress) {
            ui::runCommand(this, [this] { lblEmailAddressClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutFrm::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc both press "ОК".
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Button1->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
