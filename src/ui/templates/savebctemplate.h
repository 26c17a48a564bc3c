// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>

class QLabel;
class QPushButton;

namespace vellumo {

// "Сохранить": which sides of a two-sided card go into the own template. Each side has a toggle with a
// small picture of it beside; both start unchecked. "Сохранить" confirms, "Отмена" cancels.
class TfrmSaveBCTemplate : public QDialog
{
    Q_OBJECT

public:
    // The pictures of the face and the reverse, scaled to fit 65 x 45.
    TfrmSaveBCTemplate(const QImage &face, const QImage &reverse, QWidget *parent = nullptr);

    // Whether the toggle of the face / of the reverse is checked.
    bool KeepFace() const;
    bool KeepReverse() const;

    QPushButton *FaceToggle() const { return mFaceOn; }
    QPushButton *ReverseToggle() const { return mReverseOn; }
    QPushButton *SaveButton() const { return mOk; }
    // The picture shown beside a toggle.
    QImage Picture(bool reverse) const;

    static constexpr QSize kPictureBox{65, 45};

private:
    QPushButton *mFaceOn = nullptr;
    QPushButton *mReverseOn = nullptr;
    QPushButton *mOk = nullptr;
    QLabel *mPictures[2] = {};
};

} // namespace vellumo
