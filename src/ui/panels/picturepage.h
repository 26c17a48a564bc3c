// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/objectpagebase.h"

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;

namespace vellumo {

class TPicturesLayer;

// The picture page of the object tab: grey levels, flips, keeping the aspect ratio, opacity and replacing
// the picture, with a preview of the picture as it is shown.
class TPicturePage : public TObjectPageBase
{
    Q_OBJECT

public:
    explicit TPicturePage(QWidget *parent = nullptr);

    // The picture open dialog; returns the file chosen or nothing. Tests replace it.
    void setPictureFileChooser(std::function<QString()> chooser) { mChooseFile = std::move(chooser); }

    // Replaces the picture by a file: nothing when the file does not exist or is no picture.
    bool N62Click();

Q_SIGNALS:
    // The user asked to crop the picture.
    void cropRequested(TPicturesLayer *layer);
    // The user asked for a picture of the logo catalogue instead of this one.
    void catalogueRequested(TPicturesLayer *layer);

protected:
    bool Accepts(const TBitmapLayer &layer) const override;
    void Load(TBitmapLayer &layer) override;

private:
    TPicturesLayer *Picture() const;
    void GrayOptMouseUp();
    void CheckBoxFlipHorizontalClick();
    void KeepAspMouseUp();
    void ShowPreview(const TPicturesLayer &picture);

    QLabel *mPreview;
    QCheckBox *GrayOpt;
    QCheckBox *CheckBoxFlipHorizontal;
    QCheckBox *CheckBoxFlipVertical;
    QCheckBox *KeepAsp;
    QSlider *PicOpacityBar;
    QToolButton *sSpeedButton16; // replace
    QAction *N61;                // from the catalogue
    QAction *N62;                // from a file
    QToolButton *sSpeedButton15; // crop
    std::function<QString()> mChooseFile;
};

} // namespace vellumo
