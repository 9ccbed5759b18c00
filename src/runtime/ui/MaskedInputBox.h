#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace rt {

// The box of Dialogs::maskedInput: a text above, a labelled edit box whose
// characters are shown as dots (a password), OK and Отмена. The label names
// the edit box for assistive technology.
class MaskedInputBox final : public QDialog {
    Q_OBJECT
public:
    MaskedInputBox(const QString& caption, const QString& text, const QString& label,
                   QWidget* parent = nullptr);
    ~MaskedInputBox() override;

    QString value() const;
    // Empties the edit box, so the typed text stays no longer than needed.
    void forget();

    QLineEdit* edit() const { return edit_; }

private:
    QLabel* text_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

} // namespace rt
