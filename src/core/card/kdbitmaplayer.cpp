// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/kdbitmaplayer.h"

#include "base/largeimage.h"
#include "base/programfolders.h"
#include "card/units.h"

#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace vellumo {

// Keeps a bitmap layer's turn, stretch and selection state. The setters for angle and scale only
// store their values; RepaintBitmap applies them by drawing the current bitmap turned into a new
// image, handing that to setBitmap and resizing the location to match.
TKdBitmapLayer::TKdBitmapLayer()
{
    setAlphaHit(true);
    const QString marker = ProgramFolders::programFolder() + QStringLiteral("Resources/Images/Marker2.png");
    if (QFileInfo::exists(marker))
        mMarker.load(marker);
}

TKdBitmapLayer::~TKdBitmapLayer() = default;

void TKdBitmapLayer::setSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    Changed();
}

void TKdBitmapLayer::RepaintBitmap()
{
    const QImage source = Bitmap();
    if (source.isNull())
        return;
    // Counter-clockwise on screen, where y grows downwards.
    QTransform turn;
    turn.rotate(-mAngle);
    const QRectF box = turn.mapRect(QRectF(0, 0, source.width(), source.height()));
    // A 200 × 100 source turned by 90 degrees gives a 100 × 200 box. The lower bound of 1 keeps a
    // very thin result from rounding to an empty image.
    const int w = std::max(1, Units::RoundHalfEven(box.width()));
    const int h = std::max(1, Units::RoundHalfEven(box.height()));

    QImage turned = NewImage(QSize(w, h), QImage::Format_ARGB32_Premultiplied);
    turned.fill(Qt::transparent);
    {
        QPainter painter(&turned);
        // Quarter turns map pixels onto whole pixels, so smoothing is used only for other angles.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, mAngle % 90 != 0);
        // The origin moves to the middle of the new image before the rotation, and the source is
        // then drawn centred on it, so it turns about its own centre.
        painter.translate(w / 2.0, h / 2.0);
        painter.rotate(-mAngle);
        painter.drawImage(QPointF(-source.width() / 2.0, -source.height() / 2.0), source);
    }
    setBitmap(turned);

    const QPointF centre = Location().center();
    const double lw = w * mSx;
    const double lh = h * mSy;
    setLocation(QRectF(centre.x() - lw / 2, centre.y() - lh / 2, lw, lh));
}

void TKdBitmapLayer::CopyFrom(TBitmapLayer *layer, bool flag)
{
    Q_UNUSED(layer);
    Q_UNUSED(flag);
}

} // namespace vellumo
