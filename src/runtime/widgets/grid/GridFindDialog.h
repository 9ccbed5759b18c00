#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace rt {

// The grid's own find dialog: the text to look for, the column to search
// (the first entry, position 0, searches all columns) and the case option.
class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    GridFindDialog(const QStringList& columnTitles, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Grid column searched; -1 for all columns.
    int column() const;
    void setColumn(int column);
    bool caseSensitive() const;
    void setCaseSensitive(bool on);

    // The help context number every find dialog carries, so that F1 in it
    // opens its topic; the program sets it once (0, the default: none).
    static void setDefaultHelpContext(int context);
    static int defaultHelpContext();

private:
    QLineEdit* text_;
    QComboBox* column_;
    QCheckBox* case_;
};

} // namespace rt
