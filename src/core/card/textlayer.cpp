// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/textlayer.h"

#include "base/largeimage.h"
#include "card/pagebc.h"
#include "card/units.h"

#include <QScopedValueRollback>
#include <QTransform>

#include <cmath>

namespace vellumo {

namespace {

// Line spacing of every text layer: lines sit 30 % of the line height closer than their natural distance.
constexpr double kTextLayerLineSpacing = -0.3;
// The bitmaps of all texts of a side hold at most this many canvases of pixels (plus one share for each text
// beyond it); a text beyond the budget is drawn at a lower resolution and stretched to its place.
constexpr qint64 kSideTextCanvases = 6;
constexpr qint64 kSideTextShare = 32;
// The widest bitmap and the most pixels of a text that is on no side.
constexpr int kLoneTextSide = 8192;
constexpr qint64 kLoneTextPixels = 16 << 20;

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

    QSize size;
    double left = 0, top = 0;
    if (angle != 0) {
        // Room for the turned full extent; the text rectangle sits in its middle.
        QTransform turn;
        turn.rotate(-angle);
        const QRectF box = turn.mapRect(QRectF(0, 0, full.width(), full.height()));
        size = QSize(std::max(1, Units::RoundHalfEven(box.width())), std::max(1, Units::RoundHalfEven(box.height())));
        left = size.width() / 2.0 - W / 2.0;
        top = size.height() / 2.0 - H / 2.0;
        // The renderer moves the lines by half the contour towards the lower right before turning them;
        // at a quarter turn that shift points sideways, and this brings the turned text back to the middle.
        if (angle == 90) {
            left -= 0.5 * extraW;
            top += 0.5 * extraH;
        } else if (angle == -90) {
            left += 0.5 * extraW;
            top -= 0.5 * extraH;
        }
    } else {
        size = QSize(std::max(1, Units::RoundHalfEven(full.width())), std::max(1, Units::RoundHalfEven(full.height())));
    }

    // The bitmap holds the turned text already, so the part that can show is a rectangle of it.
    const QPointF topLeft = Location().topLeft();
    const QRect part = WantedPart(topLeft, size);
    // Beyond the side's budget the part is drawn smaller (at a smaller font height) and stretched back.
    const double scale = BudgetScale(part.size());
    const QSize target(std::max(1, int(part.width() * scale)), std::max(1, int(part.height() * scale)));
    QImage bitmap = NewImage(target, QImage::Format_ARGB32_Premultiplied);
    if (scale < 1) {
        const double height = mText.FontHeight();
        mText.setFontHeight(height * scale);
        mText.Draw(bitmap, QRectF((left - part.left()) * scale, (top - part.top()) * scale, W * scale, H * scale));
        mText.setFontHeight(height);
    } else {
        mText.Draw(bitmap, QRectF(left - part.left(), top - part.top(), W, H));
    }

    // One rendered pixel to one canvas pixel; the shadow may have made the bitmap larger (to the right
    // and down).
    const QSize grown(std::max(0, Units::RoundHalfEven((bitmap.width() - target.width()) / scale)),
                      std::max(0, Units::RoundHalfEven((bitmap.height() - target.height()) / scale)));
    mRenderedSize = size + grown;
    if (part == QRect(QPoint(0, 0), size) && scale >= 1) {
        mPart = QRect();
        setBitmapPart(QRectF());
    } else {
        mPart = QRect(part.topLeft(), part.size() + grown);
        setBitmapPart(QRectF(double(mPart.left()) / mRenderedSize.width(), double(mPart.top()) / mRenderedSize.height(),
                             double(mPart.width()) / mRenderedSize.width(),
                             double(mPart.height()) / mRenderedSize.height()));
    }
    setBitmap(bitmap);

    const QScopedValueRollback repainting(mRepainting, true);
    setLocation(QRectF(topLeft, QSizeF(mRenderedSize)));
}

QRect TTextLayer::WantedPart(const QPointF &topLeft, QSize rendered) const
{
    const QRect whole(QPoint(0, 0), rendered);
    QSize canvas;
    if (Collection()) {
        if (const auto *side = qobject_cast<const TPageBC *>(Collection()->parent()))
            canvas = side->CanvasSize();
    }
    if (canvas.isEmpty()) {
        // Not on a side (yet): the start of the text, at most a large canvas's worth.
        const int width = std::min(rendered.width(), kLoneTextSide);
        return QRect(0, 0, width, std::min<qint64>(rendered.height(), std::max<qint64>(1, kLoneTextPixels / width)));
    }
    // The canvas and an eighth of it around, so that small moves need no new rendering.
    const int mx = std::max(64, canvas.width() / 8);
    const int my = std::max(64, canvas.height() / 8);
    const QRect shown(int(std::floor(-mx - topLeft.x())), int(std::floor(-my - topLeft.y())), canvas.width() + 2 * mx,
                      canvas.height() + 2 * my);
    const QRect part = shown & whole;
    return part.isEmpty() ? QRect(0, 0, 1, 1) : part;
}

double TTextLayer::BudgetScale(QSize part) const
{
    const TPageBC *side = Collection() ? qobject_cast<const TPageBC *>(Collection()->parent()) : nullptr;
    if (!side || side->CanvasSize().isEmpty())
        return 1;
    const qint64 budget = kSideTextCanvases * side->CanvasSize().width() * side->CanvasSize().height();
    qint64 used = 0;
    for (const auto &layer : side->Layers()) {
        if (layer.get() != this && dynamic_cast<const TTextLayer *>(layer.get()))
            used += qint64(layer->Bitmap().width()) * layer->Bitmap().height();
    }
    // Every text keeps a share, so that none vanishes however the others spend the budget.
    const qint64 allowed = std::max(budget - used, budget / kSideTextShare);
    const qint64 pixels = qint64(part.width()) * part.height();
    return pixels <= allowed ? 1.0 : std::sqrt(double(allowed) / double(pixels));
}

void TTextLayer::setLocation(const QRectF &location)
{
    TKdBitmapLayer::setLocation(location);
    if (mRepainting || mPart.isNull())
        return;
    // Only a move renders again; a stretched text shows the part it has until it is rendered at its new
    // size.
    if (std::abs(location.width() - mRenderedSize.width()) > 0.5 ||
        std::abs(location.height() - mRenderedSize.height()) > 0.5)
        return;
    if (!mPart.contains(WantedPart(location.topLeft(), mRenderedSize)))
        RepaintText();
}

void TTextLayer::AdaptiveText(const QRectF &newLocation)
{
    const int height = mRenderedSize.isEmpty() ? Bitmap().height() : mRenderedSize.height();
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
