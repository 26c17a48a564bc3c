// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editing/cardeditor.h"

#include <QDialog>
#include <QImage>
#include <QSize>

class QPushButton;

namespace vellumo {

class TPageBC;

// Asks what a new reverse side starts with: a copy of the face ("Копия лицевой"), the face's background
// alone ("Только фон") or nothing ("Пустая"). Each choice is a button with a thumbnail of what it gives;
// choosing one closes the dialog as accepted, "Отмена" as rejected.
class TFormBCReverseSelect : public QDialog
{
    Q_OBJECT

public:
    // `face` is drawn into the thumbnails; the card size (mm) gives their proportions.
    TFormBCReverseSelect(const TPageBC &face, int cardWidthMm, int cardHeightMm, QWidget *parent = nullptr);

    // The choice; meaningful after the dialog was accepted.
    TCardEditor::ReverseStart Choice() const { return mChoice; }

    // The thumbnail of a choice, its one-pixel black frame included.
    QImage Thumbnail(TCardEditor::ReverseStart choice) const;
    QPushButton *Button(TCardEditor::ReverseStart choice) const;

    // Thumbnails fit the card's proportions into 90 x 60 (landscape card) or 40 x 60 (portrait card).
    static constexpr QSize kLandscapeBox{90, 60};

private:
    void Choose(TCardEditor::ReverseStart choice);

    TCardEditor::ReverseStart mChoice = TCardEditor::ReverseStart::CopyOfFace;
    QImage mThumbnails[3];
    QPushButton *mButtons[3] = {};
};

} // namespace vellumo
