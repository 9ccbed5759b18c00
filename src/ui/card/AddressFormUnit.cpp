#include "ui/card/AddressFormUnit.h"

#include "runtime/ui/Accessible.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/HelpContext.h"
#include "ui/card/AddressLists.h"
#include "ui/card/DialogFont.h"

#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TAddressForm* AddressForm = nullptr;

namespace {

// An editable drop-down that keeps its entries in the order given, accepts any
// typed text without adding it to the list and completes typed text from it.
QComboBox* addressBox(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(16);
    box->completer()->setCompletionMode(QCompleter::InlineCompletion);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return box;
}

void setEntries(QComboBox* box, const QStringList& entries)
{
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

} // namespace

const QStringList& TAddressForm::Regions()
{
    static const QStringList regions{u"Пермский край"_s,
                                     u"Адыгея"_s,
                                     u"Алтайский край"_s,
                                     u"Амурская область"_s,
                                     u"Архангельская область"_s,
                                     u"Астраханская область"_s,
                                     u"Башкортостан"_s,
                                     u"Белгородская область"_s,
                                     u"Брянская область"_s,
                                     u"Бурятия"_s,
                                     u"Владимирская область"_s,
                                     u"Волгоградская область"_s,
                                     u"Вологодская область"_s,
                                     u"Воронежская область"_s,
                                     u"Дагестан"_s,
                                     u"Еврейская АО"_s,
                                     u"Ивановская область"_s,
                                     u"Ингушетия"_s,
                                     u"Иркутская область"_s,
                                     u"Кабардино-Балкария"_s,
                                     u"Калининградская область"_s,
                                     u"Калмыкия"_s,
                                     u"Калужская область"_s,
                                     u"Камчатский край"_s,
                                     u"Карачаево-Черкесия"_s,
                                     u"Карелия"_s,
                                     u"Кемеровская область"_s,
                                     u"Кировская область"_s,
                                     u"Коми"_s,
                                     u"Костромская область"_s,
                                     u"Краснодарский край"_s,
                                     u"Красноярский край"_s,
                                     u"Курганская область"_s,
                                     u"Курская область"_s,
                                     u"Ленинградская область"_s,
                                     u"Липецкая область"_s,
                                     u"Магаданская область"_s,
                                     u"Марий Эл"_s,
                                     u"Мордовия"_s,
                                     u"Московская область"_s,
                                     u"Мурманская область"_s,
                                     u"Ненецкий АО"_s,
                                     u"Нижегородская область"_s,
                                     u"Новгородская область"_s,
                                     u"Новосибирская область"_s,
                                     u"Омская область"_s,
                                     u"Оренбургская область"_s,
                                     u"Орловская область"_s,
                                     u"Пензенская область"_s,
                                     u"Приморский край"_s,
                                     u"Псковская область"_s,
                                     u"Ростовская область"_s,
                                     u"Рязанская область"_s,
                                     u"Самарская область"_s,
                                     u"Саратовская область"_s,
                                     u"Саха (Якутия)"_s,
                                     u"Сахалинская область"_s,
                                     u"Свердловская область"_s,
                                     u"Северная Осетия (Алания)"_s,
                                     u"Смоленская область"_s,
                                     u"Ставропольский край"_s,
                                     u"Тамбовская область"_s,
                                     u"Татарстан"_s,
                                     u"Тверская область"_s,
                                     u"Томская область"_s,
                                     u"Тульская область"_s,
                                     u"Тыва"_s,
                                     u"Тюменская область"_s,
                                     u"Удмуртия"_s,
                                     u"Ульяновская область"_s,
                                     u"Хабаровский край"_s,
                                     u"Хакасия"_s,
                                     u"Ханты-Мансийский АО"_s,
                                     u"Челябинская область"_s,
                                     u"Чеченская республика"_s,
                                     u"Читинская область"_s,
                                     u"Чувашия"_s,
                                     u"Чукотский АО"_s,
                                     u"Ямало-Ненецкий АО"_s,
                                     u"Ярославская область"_s};
    return regions;
}

QString ComposeAddress(const QString& street, const QString& town, const QString& district,
                       const QString& region, const QString& postcode)
{
    QString text = street + u", "_s + town + u", "_s;
    if (!district.isEmpty())
        text += district + u", "_s;
    if (!region.isEmpty())
        text += region + u", "_s;
    return text + postcode;
}

TAddressForm::TAddressForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"AddressForm"_s);
    setWindowTitle(u"Адресный справочник"_s);
    rt::setHelpContext(this, 1160);
    setModal(true);
    setFont(DialogFont());

    GroupBox1 = new QGroupBox(u"Полный почтовый адрес"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto* fields = new QVBoxLayout(GroupBox1);
    fields->setContentsMargins(8, 6, 8, 8);
    fields->setSpacing(1);
    auto place = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, GroupBox1);
        rt::nameByLabel(label, field);
        if (fields->count() > 0)
            fields->addSpacing(4);
        fields->addWidget(label);
        fields->addWidget(field);
    };

    RegionBox = addressBox(GroupBox1, u"RegionBox"_s);
    RegionBox->addItems(Regions());
    RegionBox->setCurrentIndex(-1);
    place(u"&Регион"_s, RegionBox);
    RaionBox = addressBox(GroupBox1, u"RaionBox"_s);
    place(u"&Мун. район"_s, RaionBox);
    CityBox = addressBox(GroupBox1, u"CityBox"_s);
    place(u"&Город/н.п."_s, CityBox);
    AddrEdit = new QLineEdit(u"ул.  , д.  "_s, GroupBox1);
    AddrEdit->setObjectName(u"AddrEdit"_s);
    place(u"&Улица, дом"_s, AddrEdit);
    IndexEdit = new QLineEdit(GroupBox1);
    IndexEdit->setObjectName(u"IndexEdit"_s);
    place(u"&Индекс"_s, IndexEdit);

    Button1 = new QPushButton(u"ОК"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(1); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(241, 254);

    FormCreate();
}

TAddressForm::~TAddressForm() = default;

void TAddressForm::FormCreate()
{
    setEntries(CityBox, {});
    setEntries(RaionBox, {});
    // A list that cannot be read is reported and stays empty; without the
    // towns the districts are not read either.
    for (const auto& [box, file] :
         {std::pair{CityBox, u"cities.dat"_s}, std::pair{RaionBox, u"regions.dat"_s}}) {
        QStringList entries;
        if (!addresslists::read(file, entries)) {
            rt::Dialogs::message(this, rt::Dialogs::applicationTitle(),
                                 u"Не удается открыть файл \"%1\"."_s.arg(file), rt::MsgIcon::Error,
                                 rt::MsgButton::Ok);
            return;
        }
        setEntries(box, entries);
    }
}

QString TAddressForm::AddressText() const
{
    return ComposeAddress(AddrEdit->text(), CityBox->currentText(), RaionBox->currentText(),
                          RegionBox->currentText(), IndexEdit->text());
}
