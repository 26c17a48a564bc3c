// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/textlayer.h"

#include "base/largeimage.h"
#include "card/units.h"

#include <QTransform>

namespace vellumo {

namespace {

// Line spacing of every text layer: lines sit 30 % of the line height closer than their natural distance.
constexpr double kTextLayerLineSpacing = -0.3;

} // namespace

TTextLayer::TTextLayer()
{
    setAlphaHit(false);
    setScaled(true);
    setCropped(true);
    setResampler(TResampler::Linear);
    mText.setFontName(TGR32_Text::kDefaultFontName);
    mText.setFontHeight(72);
    mText.setContureEnable(false);
    mText.setContureLength(3);
    mText.setCoreHAlign(tahLeft);
    mText.setFillMode(tfmSolid);
    mText.setFillSolid(0xFFFFFFFF);
}

TTextLayer::~TTextLayer() = default;

QString TTextLayer::RenderedText() const
{
    if (!mSpaceReplaces)
        return mOriginalText;
    QString text = mOriginalText;
    text.replace(QLatin1StringView("\r\n"), QLatin1StringView(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text = text.trimmed();
    text.replace(QLatin1Char(' '), QLatin1Char('\n'));
    return text.trimmed();
}

void TTextLayer::RepaintText()
{
    mText.setText(RenderedText());
    mText.setLineSpacing(kTextLayerLineSpacing);

    const QSizeF ink = mText.CallSize(true);
    const QSizeF full = mText.FullSize(true);
    const double W = ink.width(), H = ink.height();
    const double extraW = full.width() - W;
    const double extraH = full.height() - H;
    const double angle = mText.CoreAngle();

    QImage bitmap;
    if (angle != 0) {
        // Room for the turned full extent; the text rectangle sits in its middle.
        QTransform turn;
        turn.rotate(-angle);
        const QRectF box = turn.mapRect(QRectF(0, 0, full.width(), full.height()));
        const int BW = std::max(1, Units::RoundHalfEven(box.width()));
        const int BH = std::max(1, Units::RoundHalfEven(box.height()));
        double left = BW / 2.0 - W / 2.0;
        double top = BH / 2.0 - H / 2.0;
        // The renderer moves the lines by half the contour towards the lower right before turning them;
        // at a quarter turn that shift points sideways, and this brings the turned text back to the middle.
        if (angle == 90) {
            left -= 0.5 * extraW;
            top += 0.5 * extraH;
        } else if (angle == -90) {
            left += 0.5 * extraW;
            top -= 0.5 * extraH;
        }
        bitmap = NewImage(QSize(BW, BH), QImage::Format_ARGB32_Premultiplied);
        mText.Draw(bitmap, QRectF(left, top, W, H));
    } else {
        bitmap = NewImage(QSize(std::max(1, Units::RoundHalfEven(full.width())),
                                std::max(1, Units::RoundHalfEven(full.height()))),
                          QImage::Format_ARGB32_Premultiplied);
        mText.Draw(bitmap, QRectF(0, 0, W, H));
    }
    setBitmap(bitmap);

    // One bitmap pixel to one canvas pixel; the shadow may have made the bitmap larger.
    const QPointF topLeft = Location().topLeft();
    setLocation(QRectF(topLeft.x(), topLeft.y(), Bitmap().width(), Bitmap().height()));
}

void TTextLayer::AdaptiveText(const QRectF &newLocation)
{
    const int height = Bitmap().height();
    if (height <= 0)
        return;
    mText.AdaptiveFontHeight(newLocation.height() / height);
}

void TTextLayer::CopyFrom(TBitmapLayer *layer, bool noRepaint)
{
    auto *source = dynamic_cast<TTextLayer *>(layer);
    if (!source || source == this)
        return;
    mOriginalText = source->mOriginalText;
    mText.Assign(source->mText);
    setMasterAlpha(source->MasterAlpha());
    if (!noRepaint)
        RepaintText();
}

bool TTextLayer::HitTest(const QPointF &canvasPoint) const
{
    return Visible() && Location().contains(canvasPoint);
}

} // namespace vellumo
