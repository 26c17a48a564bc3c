// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/papersheet.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vellumo {

// "Настройка форматов печати": edits a copy of the paper list; "Сохранить" checks every format, writes the
// list to the user's "PFSave.data" and closes with Accepted, so the print window takes the edited list.
class TFormPageCatalog : public QDialog
{
    Q_OBJECT

public:
    // fileName: where the list is saved (the user's paper formats file when empty).
    TFormPageCatalog(const TPaperList &list, int selected, QWidget *parent = nullptr,
                     const QString &fileName = QString());

    const TPaperList &editList() const { return mEdit; }
    int selectedIndex() const;
    // Information messages; a message box unless replaced (tests).
    std::function<void(const QString &text, const QString &title)> tellWithTitle;
    std::function<void(const QString &)> tell;

    void SetFields();
    void SetDecimal(int SetOn);
    void SetShapePreview();
    void ButtonAddClick();
    void ButtonDelClick();
    // Checks and writes; true when the dialog closed with the list saved.
    bool ButtonSaveClick();
    void SelectEntry(int index);

    // The controls, by the names the caption rows give them.
    QListWidget *ListFormats = nullptr;
    QLineEdit *EditName = nullptr;
    QDoubleSpinBox *EditW = nullptr;
    QDoubleSpinBox *EditH = nullptr;
    QComboBox *ComboBoxUnits1 = nullptr;
    QComboBox *ComboBoxUnits2 = nullptr;
    QRadioButton *ButtonPortrait = nullptr;
    QRadioButton *ButtonLandscape = nullptr;
    QDoubleSpinBox *EditPageBorder1 = nullptr;
    QDoubleSpinBox *EditPageBorder2 = nullptr;
    QDoubleSpinBox *EditPageBorder3 = nullptr;
    QDoubleSpinBox *EditPageBorder4 = nullptr;
    QDoubleSpinBox *dseBCSpacesH = nullptr;
    QDoubleSpinBox *dseBCSpacesV = nullptr;
    QGroupBox *grpPreview = nullptr;
    QFrame *ShapePreview = nullptr;
    QPushButton *ButtonAdd = nullptr;
    QPushButton *ButtonDel = nullptr;
    QPushButton *ButtonSave = nullptr;
    QPushButton *ButtonCancel = nullptr;

private:
    TPaperSheet &current();
    void UnitChanged(int index);
    void ReadNumbersBack();

    TPaperList mEdit;
    QString mFileName;
    bool mLoading = false;
};

} // namespace vellumo
