// SPDX-License-Identifier: GPL-3.0-or-later
#include "sides/reverseselect.h"

#include "common/windowcaptions.h"
#include "card/pagebc.h"
#include "panels/sideselector.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumo {

namespace {

// Builds a modal dialog with one picture button for each way a reverse side can start. The
// constructor prepares three images of equal size, stores them under the numeric value of their
// choice, and connects each button to Choose. Choose keeps the answer and closes the dialog, while
// the cancel button rejects it and leaves the stored choice as it was.
void DrawBlackFrame(QImage &image)
{
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the -1:
    // a 90 x 60 image gets its right line in column 89 and its bottom line in row 59.
    p.drawRect(QRect(QPoint(0, 0), image.size()).adjusted(0, 0, -1, -1));
}

// The result indexes the thumbnails, the buttons and the object names, so the three choices must
// keep the values 0 to 2, in the order of kNames.
int Index(TCardEditor::ReverseStart choice)
{
    return static_cast<int>(choice);
}

} // namespace

TFormBCReverseSelect::TFormBCReverseSelect(const TPageBC &face, int cardWidthMm, int cardHeightMm,
                                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBCReverseSelect"));
    setModal(true);

    using RS = TCardEditor::ReverseStart;
    const QSize size = FitThumbnail(cardWidthMm, cardHeightMm, kLandscapeBox);
    QImage copy = PaintThumbnail(face, size);
    QImage background = face.Canvas().isNull()
                            ? QImage(size, QImage::Format_ARGB32_Premultiplied)
                            : face.Canvas().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A new QImage holds undefined pixels, so a face without a canvas needs the white fill.
    if (face.Canvas().isNull())
        background.fill(Qt::white);
    QImage empty(size, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::white);
    mThumbnails[Index(RS::CopyOfFace)] = copy;
    mThumbnails[Index(RS::BackgroundOnly)] = background;
    mThumbnails[Index(RS::Empty)] = empty;

    auto *layout = new QVBoxLayout(this);
    auto *choices = new QHBoxLayout;
    static const char *const kNames[3] = {"btnCopyFace", "btnBackgroundOnly", "btnEmpty"};
    for (RS choice : {RS::CopyOfFace, RS::BackgroundOnly, RS::Empty}) {
        const int i = Index(choice);
        // The frame goes on before the pixmap is made, so that the icon and Thumbnail() both show
        // it.
        DrawBlackFrame(mThumbnails[i]);
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(kNames[i]));
        button->setIcon(QIcon(QPixmap::fromImage(mThumbnails[i])));
        button->setIconSize(size);
        button->setMinimumSize(size.width() + 60, size.height() + 40);
        connect(button, &QPushButton::clicked, this, [this, choice] { Choose(choice); });
        mButtons[i] = button;
        choices->addWidget(button);
    }
    layout->addLayout(choices);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    // The hints say what each choice gives.
    ApplyWindowCaptions(this);
}

void TFormBCReverseSelect::Choose(TCardEditor::ReverseStart choice)
{
    mChoice = choice;
    accept();
}

QImage TFormBCReverseSelect::Thumbnail(TCardEditor::ReverseStart choice) const
{
    return mThumbnails[Index(choice)];
}

QPushButton *TFormBCReverseSelect::Button(TCardEditor::ReverseStart choice) const
{
    return mButtons[Index(choice)];
}

} // namespace vellumo
