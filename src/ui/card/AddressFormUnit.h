#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The address dialog "Адресный справочник": region, municipal district, town,
// street and house, postcode. Created once at start-up (after the data
// module), it reads the town list cities.dat and then the district list
// regions.dat from the working directory; its fields keep their texts between
// uses. The card composes the address from the fields (ComposeAddress).
class TAddressForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddressForm(QWidget* parent = nullptr);
    ~TAddressForm() override;

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* RegionBox = nullptr;
    QComboBox* RaionBox = nullptr;
    QComboBox* CityBox = nullptr;
    QLineEdit* AddrEdit = nullptr;
    QLineEdit* IndexEdit = nullptr;
    QPushButton* Button1 = nullptr;

    // Loads the two list files (a missing one is reported and leaves its list,
    // and a missing cities.dat both lists, empty).
    void FormCreate();

    // The address line of the fields: street, town, district, region, postcode.
    QString AddressText() const;

    // The fixed region list, in the dialog's order.
    static const QStringList& Regions();
};

// The street part, town, district, region and postcode joined into one line:
// the street part and the town always, each followed by ", "; the district and
// the region only when given, each followed by ", "; then the postcode.
QString ComposeAddress(const QString& street, const QString& town, const QString& district,
                       const QString& region, const QString& postcode);

// The address dialog's instance, created at start-up and living until the end.
extern TAddressForm* AddressForm;
