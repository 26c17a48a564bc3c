// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/gr32text.h"

#include "base/programfolders.h"
#include "card/gradient.h"
#include "card/softshadow.h"
#include "card/units.h"
#include "pictures/pictureloader.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vellumo {

namespace {

// True when the font database has the family, or when the system maps the name to a font of its own
// that differs from what an unknown name falls back to (a metric-compatible stand-in such as
// "Liberation Sans" for "Arial").
bool fontInstalled(const QString &name)
{
    // A blank name counts as missing, which sends setFontName to the default font.
    if (name.trimmed().isEmpty())
        return false;
    if (QFontDatabase::hasFamily(name))
        return true;
    // If "Arial" resolves to "Liberation Sans" and the probe name to "DejaVu Sans", the name
    // counts as installed. If both resolve to the same family, it counts as missing.
    const QString resolved = QFontInfo(QFont(name)).family();
    const QString fallback = QFontInfo(QFont(QStringLiteral("vellumo-missing-font-probe"))).family();
    return resolved.compare(fallback, Qt::CaseInsensitive) != 0;
}

// Texture names may be stored relative to the program folder (\Data\Textures\x.jpg).
QImage loadTexture(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A name that exists as given wins; only otherwise is it looked up relative to the program
    // folder.
    const QString path = QFileInfo::exists(name) ? name : ProgramFolders::resolveProgramRelative(name);
    return LoadPicture(path).Bitmap;
}

// A transparent pixel cannot carry a colour in premultiplied form; the colour is kept aside for the
// alpha conversion after the shadow.
QRgb premultipliedAt(TColor32 rgb, int alpha)
{
    // Adding 127 before dividing by 255 rounds to nearest. At alpha 1 a component of 128 or more
    // becomes 1 and a smaller one 0.
    return qRgba((RedComponent(rgb) * alpha + 127) / 255, (GreenComponent(rgb) * alpha + 127) / 255,
                 (BlueComponent(rgb) * alpha + 127) / 255, alpha);
}

// The shadowed image comes back with every alpha raised by one (255 stays 255); colours keep their
// straight value, and pixels that were fully transparent take `clearRgb`.
void raiseAlphaByOne(QImage &image, TColor32 clearRgb)
{
    const QRgb clear = premultipliedAt(clearRgb, 1);
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        // The cast needs a 32-bit premultiplied image; Draw converts its buffer to that format
        // before painting.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 255)
                continue;
            if (a == 0) {
                line[x] = clear;
                continue;
            }
            // The colour must be taken out of its old alpha before the new one is applied, or it
            // would darken. For example, alpha 127 with component 127 is straight 255, and becomes
            // 128 with alpha 128. Since 255 was skipped above, a + 1 cannot overflow.
            const QRgb straight = qUnpremultiply(p);
            line[x] = premultipliedAt(straight, a + 1);
        }
    }
}

} // namespace

// The gradient object exists for the whole life of the text, so the other methods use it without a
// null test.
TGR32_Text::TGR32_Text() : mFillGradient(std::make_unique<TGR32_Gradient>()) {}

TGR32_Text::~TGR32_Text() = default;

void TGR32_Text::Assign(const TGR32_Text &source)
{
    if (&source == this)
        return;
    // Raw stores: the source's font name has already been through the fallback, and the fallback
    // must not run again on a machine where that font is missing.
    StoreFontName(source.mFontName);
    StoreFontHeight(source.mFontHeight);
    StoreFontStyle(source.mFontStyle);
    StoreCoreAngle(source.mCoreAngle);
    StoreCoreHAlign(source.mCoreHAlign);
    StoreCoreVAlign(source.mCoreVAlign);
    StoreFillMode(source.mFillMode);
    StoreFillSolid(source.mFillSolid);
    // The gradient is copied into this object's own instance, so later edits to one text do not
    // reach the other.
    mFillGradient->Assign(*source.mFillGradient);
    // The loaded image is taken along with its name, so copying a text does not read the file
    // again.
    mFillTexture = source.mFillTexture;
    mFillTextureName = source.mFillTextureName;
    StoreContureEnable(source.mContureEnable);
    StoreContureLength(source.mContureLength);
    StoreContureColor(source.mContureColor);
    StoreShadowEnable(source.mShadowEnable);
    mText = source.mText;
    mLines = source.mLines;
    // The lines were assigned directly, not through StoreText, so the outlines have to be dropped
    // here.
    mOutlineCacheValid = false;
}

void TGR32_Text::setFontName(const QString &name)
{
    QString value = name;
    // The default is what a missing font becomes anyway, so it needs no look-up (and a new text needs
    // no font database).
    if (name != kDefaultFontName && !fontInstalled(name)) {
        // These substitutions apply only when the named font is missing. The substitute is stored
        // as it is, without a second look-up.
        if (name.compare(QLatin1StringView("venecia"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("Majestic");
        else if (name.compare(QLatin1StringView("elzevir"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("Jikharev");
        else
            value = kDefaultFontName;
    }
    // Compared after the substitution: naming another missing font while the default is already
    // set changes nothing and keeps the outlines.
    if (value != mFontName)
        StoreFontName(value);
}

void TGR32_Text::setFontHeight(double height)
{
    // Limited before the comparison, so asking again for a height above the maximum does not throw
    // the outlines away. There is no lower limit here; makeFont raises the pixel size to at least
    // 1.
    const double value = std::min(height, kMaxFontHeight);
    if (value != mFontHeight)
        StoreFontHeight(value);
}

void TGR32_Text::setFontStyle(TFontStyles style)
{
    if (style != mFontStyle)
        StoreFontStyle(style);
}

void TGR32_Text::setFontScale(QPointF scale)
{
    if (scale != mFontScale)
        StoreFontScale(scale);
}

void TGR32_Text::setFontSkew(QPointF skew)
{
    if (skew != mFontSkew)
        StoreFontSkew(skew);
}

void TGR32_Text::setCoreAngle(double angle)
{
    if (angle != mCoreAngle)
        StoreCoreAngle(angle);
}

void TGR32_Text::setCoreHAlign(TGR32_TextHAlign align)
{
    if (align != mCoreHAlign)
        StoreCoreHAlign(align);
}

void TGR32_Text::setCoreVAlign(TGR32_TextVAlign align)
{
    if (align != mCoreVAlign)
        StoreCoreVAlign(align);
}

void TGR32_Text::setFillMode(TGR32_TextFillMode mode)
{
    if (mode != mFillMode)
        StoreFillMode(mode);
}

void TGR32_Text::setFillSolid(TColor32 color)
{
    if (color != mFillSolid)
        StoreFillSolid(color);
}

void TGR32_Text::setFillTextureName(const QString &name)
{
    // Setting the same name again does not reload the picture, even if the file has changed
    // meanwhile.
    if (name != mFillTextureName)
        StoreFillTextureName(name);
}

void TGR32_Text::setContureEnable(bool enable)
{
    if (enable != mContureEnable)
        StoreContureEnable(enable);
}

void TGR32_Text::setContureLength(double length)
{
    if (length != mContureLength)
        StoreContureLength(length);
}

void TGR32_Text::setContureColor(TColor32 color)
{
    if (color != mContureColor)
        StoreContureColor(color);
}

void TGR32_Text::setShadowEnable(bool enable)
{
    if (enable != mShadowEnable)
        StoreShadowEnable(enable);
}

void TGR32_Text::setText(const QString &text)
{
    if (text != mText)
        StoreText(text);
}

// The Store methods write without comparing. Name, height, style and text shape the glyphs, so
// their Store methods invalidate the cached outlines. Scale, skew, angle, alignment, fill and
// contour are applied when measuring or drawing, so changing them keeps the cache.
void TGR32_Text::StoreFontName(const QString &value)
{
    mFontName = value;
    mOutlineCacheValid = false;
}

void TGR32_Text::StoreFontHeight(double value)
{
    mFontHeight = value;
    mOutlineCacheValid = false;
}

void TGR32_Text::StoreFontStyle(TFontStyles value)
{
    mFontStyle = value;
    mOutlineCacheValid = false;
}

void TGR32_Text::StoreFontScale(QPointF value)
{
    mFontScale = value;
}
void TGR32_Text::StoreFontSkew(QPointF value)
{
    mFontSkew = value;
}
void TGR32_Text::StoreCoreAngle(double value)
{
    mCoreAngle = value;
}
void TGR32_Text::StoreCoreHAlign(TGR32_TextHAlign value)
{
    mCoreHAlign = value;
}
void TGR32_Text::StoreCoreVAlign(TGR32_TextVAlign value)
{
    mCoreVAlign = value;
}
void TGR32_Text::StoreFillMode(TGR32_TextFillMode value)
{
    mFillMode = value;
}
void TGR32_Text::StoreFillSolid(TColor32 value)
{
    mFillSolid = value;
}
void TGR32_Text::StoreContureEnable(bool value)
{
    mContureEnable = value;
}
void TGR32_Text::StoreContureLength(double value)
{
    mContureLength = value;
}
void TGR32_Text::StoreContureColor(TColor32 value)
{
    mContureColor = value;
}
void TGR32_Text::StoreShadowEnable(bool value)
{
    mShadowEnable = value;
}

void TGR32_Text::StoreText(const QString &value)
{
    // The text is kept exactly as given, for reading back and comparing; only the line list is
    // normalised.
    mText = value;
    if (value.isEmpty()) {
        // An empty text still has one line, which leaves no ink but keeps the line list from being
        // empty.
        mLines = QStringList{QStringLiteral(" ")};
    } else {
        QString normalised = value;
        // The pair has to be replaced before the single carriage return, or each "\r\n" would
        // count as two breaks. "A\r\n\r\nB\r\n" ends as the three lines "A", "" and "B".
        normalised.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n"));
        normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // A final line break ends the last line; it does not start an empty one.
        if (normalised.endsWith(QLatin1Char('\n')))
            normalised.chop(1);
        mLines = normalised.split(QLatin1Char('\n'));
    }
    mOutlineCacheValid = false;
}

void TGR32_Text::StoreFillTextureName(const QString &value)
{
    mFillTextureName = value;
    // A failed load leaves a null image; texturePattern tries again by name when it needs the
    // texture.
    mFillTexture = loadTexture(value);
}

double TGR32_Text::lineHeight(bool scaled) const
{
    return scaled ? mFontHeight * mFontScale.y() : mFontHeight;
}

double TGR32_Text::contourWidth(bool scaled) const
{
    // The contour length is a percentage of the line height: height 50 and length 4 give a stroke
    // 2 pixels wide.
    return mContureEnable ? lineHeight(scaled) / 100.0 * mContureLength : 0.0;
}

QFont TGR32_Text::makeFont() const
{
    QFont font(mFontName);
    // QFont takes whole, positive pixel sizes. Line steps use the exact height, so at 24.4 the
    // glyphs are built at 24 while the lines advance by 24.4.
    font.setPixelSize(std::max(1, Units::RoundHalfEven(mFontHeight)));
    font.setBold(mFontStyle.testFlag(fsBold));
    font.setItalic(mFontStyle.testFlag(fsItalic));
    font.setUnderline(mFontStyle.testFlag(fsUnderline));
    font.setStrikeOut(mFontStyle.testFlag(fsStrikeOut));
    // Outlines as designed: no grid fitting, no embedded bitmaps.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferAntialias));
    return font;
}

// Builds the unscaled outlines on first use after a change and reuses them until a Store method or
// Assign marks them stale. The returned reference points at the cache itself, so its contents are
// replaced by the next rebuild.
const std::vector<QPainterPath> &TGR32_Text::outlines() const
{
    if (!mOutlineCacheValid) {
        const QFont font = makeFont();
        mOutlineCache.clear();
        mOutlineCache.reserve(mLines.size());
        for (const QString &line : mLines) {
            QPainterPath path;
            // The baseline starts at (0, 0) and y grows downwards, so ink above the baseline has
            // negative y. A blank line gives an empty path but is still stored, which keeps the
            // indexes equal to those of mLines.
            path.addText(0, 0, font, line);
            // With winding fill, overlapping parts of a glyph stay solid; the odd-even rule could
            // punch holes where they cross.
            path.setFillRule(Qt::WindingFill);
            mOutlineCache.push_back(std::move(path));
        }
        mOutlineCacheValid = true;
    }
    return mOutlineCache;
}

// Applies scale, skew and flips to the cached outlines and adds up the block size. Draw places the
// same lines from the same numbers, so changes to the spacing here must be matched there.
TGR32_Text::Layout TGR32_Text::measure(bool scaled, bool mirrored, bool inverted) const
{
    Layout layout;
    if (mLines.isEmpty())
        return layout;

    // Glyph space to baseline-relative pixels: scale, then shear, then the mirror flips.
    const double sx = scaled ? mFontScale.x() : 1.0;
    const double sy = scaled ? mFontScale.y() : 1.0;
    // The minus signs turn the downward y axis round: a point 10 above the baseline has y = -10,
    // so a horizontal skew of 0.2 moves it 2 to the right.
    double a00 = sx, a01 = -mFontSkew.x() * sy;
    double a10 = -mFontSkew.y() * sx, a11 = sy;
    if (mirrored) {
        a00 = -a00;
        a01 = -a01;
    }
    if (inverted) {
        a10 = -a10;
        a11 = -a11;
    }
    // QTransform takes its elements row by row for row vectors, which is why a10 comes before a01.
    const QTransform shape(a00, a10, a01, a11, 0, 0);

    const double q = lineHeight(scaled);
    const double gap = q * mLineSpacing;
    const auto &paths = outlines();
    layout.lines.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        LineGlyphs line;
        line.path = shape.isIdentity() ? paths[i] : shape.map(paths[i]);
        line.path.setFillRule(Qt::WindingFill);
        // A line without ink gets a zero rectangle, so it adds no width but still takes up its
        // step in height.
        line.ink = line.path.isEmpty() ? QRectF() : line.path.boundingRect();
        layout.width = std::max(layout.width, line.ink.width());
        // The first line counts only its ink; each later one adds the gap, a line height and its
        // depth below the baseline. With q 20, gap 2 and ink from -14 to 4 on both lines, the
        // height is 18 + 2 + 20 + 4 = 44.
        if (i == 0)
            layout.height = line.ink.bottom() - line.ink.top();
        else
            layout.height += gap + q + line.ink.bottom();
        layout.lines.push_back(std::move(line));
    }
    return layout;
}

QSizeF TGR32_Text::CallSize(bool Scaled) const
{
    const Layout layout = measure(Scaled);
    return {layout.width, layout.height};
}

QSizeF TGR32_Text::FullSize(bool Scaled) const
{
    QSizeF size = CallSize(Scaled);
    if (mContureEnable) {
        // The stroke reaches half its width beyond the ink on each side, which makes one full
        // width per direction. Ink of 100 x 40 with a contour of 2 gives 103 x 43 after the extra
        // pixel.
        const double cw = lineHeight(Scaled) / 100.0 * mContureLength;
        size += QSizeF(cw, cw);
    }
    return size + QSizeF(1, 1);
}

// Scales the texture to a percentage of the buffer's shorter side and keeps its proportions.
// Returns a null image when there is no texture or no buffer area, and Draw then stays with the
// solid colour.
QImage TGR32_Text::texturePattern(QSize buffer)
{
    if (mFillTexture.isNull())
        mFillTexture = loadTexture(mFillTextureName);
    if (mFillTexture.isNull() || buffer.isEmpty())
        return {};
    const int tw0 = mFillTexture.width();
    const int th0 = mFillTexture.height();
    int tw, th;
    // With a 200 x 100 buffer, a scale of 50 and a 300 x 150 texture, the height decides: the tile
    // is 50 high and 50 * 300 / 150 = 100 wide.
    if (buffer.height() > buffer.width()) {
        tw = Units::RoundHalfEven(buffer.width() / 100.0 * mTextureScale);
        th = Units::RoundHalfEven(double(tw) * th0 / tw0);
    } else {
        th = Units::RoundHalfEven(buffer.height() / 100.0 * mTextureScale);
        tw = Units::RoundHalfEven(double(th) * tw0 / th0);
    }
    // Very small buffers can round to zero, and scaling to a zero size would give a null image.
    tw = std::max(1, tw);
    th = std::max(1, th);
    return mFillTexture.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TGR32_Text::Draw(QImage &Buffer, const QRectF &Rect)
{
    // The colour the glyph edges fade towards; premultiplied pixels blend correctly without it, but the
    // alpha conversion after the shadow gives it to the pixels it makes visible.
    TColor32 clearRgb = 0xFFFFFF;
    if (mContureEnable)
        clearRgb = mContureColor;
    else if (mFillMode == tfmSolid)
        clearRgb = mFillSolid;
    else if (mFillMode == tfmGradient)
        clearRgb = mFillGradient->Color1();
    clearRgb &= 0x00FFFFFFu;

    // Both the painter and the later alpha pass rely on this format. The buffer keeps its size,
    // and its old contents are erased below.
    if (Buffer.format() != QImage::Format_ARGB32_Premultiplied)
        Buffer = Buffer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Buffer.fill(Qt::transparent);
    if (mLines.isEmpty() || Buffer.isNull())
        return;

    // The solid colour is the starting point, so a gradient or texture that yields no image falls
    // back to it.
    QBrush fill(QColor::fromRgba(mFillSolid));
    if (mFillMode == tfmGradient) {
        QImage pattern;
        // The gradient covers the whole buffer, not each line, so it runs across the text block as
        // one.
        mFillGradient->Draw(pattern, QRect(0, 0, Buffer.width(), Buffer.height()));
        if (!pattern.isNull())
            fill = QBrush(pattern);
    } else if (mFillMode == tfmTexture) {
        const QImage tile = texturePattern(Buffer.size());
        if (!tile.isNull())
            fill = QBrush(tile);
    }

    const double L = Rect.left(), T = Rect.top(), R = Rect.right(), B = Rect.bottom();
    // A rectangle with negative width or height asks for a flipped text: left 100 and width -80
    // put the right edge at 20, left of the left edge.
    const bool mirrored = R < L;
    const bool inverted = B < T;
    const Layout layout = measure(true, mirrored, inverted);
    const double P = layout.height;
    const double q = lineHeight(true);
    const double gap = q * mLineSpacing;
    const double cw = contourWidth(true);
    const double cx = L + (R - L) / 2;
    const double cy = T + (B - T) / 2;

    // Where the insertion points turn (exact angle) and how the glyphs turn (whole degrees); both
    // counter-clockwise on screen, where y grows downwards.
    const double rad = mCoreAngle * std::numbers::pi / 180.0;
    const double cosA = std::cos(rad), sinA = std::sin(rad);
    const double glyphRad = Units::RoundHalfEven(mCoreAngle) * std::numbers::pi / 180.0;
    const double cosG = std::cos(glyphRad), sinG = std::sin(glyphRad);

    QPainter painter(&Buffer);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // Gradient and texture brushes are anchored to the buffer's corner, so the pattern does not
    // shift with the text.
    painter.setBrushOrigin(0, 0);

    QPainterPathStroker stroker;
    // The stroke is centred on the glyph edge, half outside and half inside.
    stroker.setWidth(cw);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::FlatCap);

    const int n = int(layout.lines.size());
    double Y = 0;
    for (int k = 0; k < n; ++k) {
        // Upside down, the last line comes first, so the block is flipped as a whole and not just
        // line by line.
        const int i = inverted ? n - 1 - k : k;
        const LineGlyphs &line = layout.lines[size_t(i)];
        // Together with the step of q below, this puts the first baseline at -ink.top, so the ink
        // starts exactly at 0. With q 20 and top -14, Y is -6 and then 14.
        if (k == 0)
            Y = -(q + line.ink.top());
        Y += q;
        const double w = line.ink.width();
        double x = 0;
        switch (mCoreHAlign) {
        case tahLeft:
            x = mirrored ? L + w : L;
            break;
        case tahCenter:
            x = mirrored ? cx + w / 2 : cx - w / 2;
            break;
        case tahRight:
            x = mirrored ? R : R - w;
            break;
        }
        double y = 0;
        switch (mCoreVAlign) {
        case tavTop:
            y = T + Y;
            break;
        case tavCenter:
            // The whole block of height P is centred, not the individual line.
            y = Y + (cy - P / 2);
            break;
        case tavBottom:
            y = Y + (B - P);
            break;
        }
        // This leaves Y at the bottom of the line's ink plus the gap, and the next pass adds q. It
        // continues the sum in measure: baseline 14, depth 4 and gap 2 give 20, then 40 for the
        // second baseline, whose ink ends at 44. It runs before the skip of empty glyphs, so blank
        // lines keep their space.
        Y += gap + line.ink.bottom();
        // x is where the line's ink begins (ends, when mirrored); the pen starts a glyph's side bearing
        // before that, so that no ink falls outside the measured width.
        x -= mirrored ? w + line.ink.left() : line.ink.left();

        // Coordinates are taken relative to the rectangle's centre, the pivot of the rotation.
        // Half the contour width moves the text right and down to make room for the outer half of
        // the stroke.
        const double px = x - cx + cw / 2;
        const double py = y - cy + cw / 2;
        // At 90 degrees a point 10 to the right of the centre lands 10 above it, which is
        // counter-clockwise on screen.
        const double ix = px * cosA + py * sinA + cx;
        const double iy = -px * sinA + py * cosA + cy;
        // Each line turns about its own insertion point, which has already been turned about the
        // centre, so the lines stay aligned with each other.
        const QTransform place(cosG, -sinG, sinG, cosG, ix, iy);
        const QPainterPath glyphs = place.map(line.path);
        if (glyphs.isEmpty())
            continue;
        // The contour goes down first and the fill covers its inner half. The other way round, the
        // stroke would eat into the letters.
        if (mContureEnable && cw > 0) {
            QPainterPath outline = stroker.createStroke(glyphs);
            outline.setFillRule(Qt::WindingFill);
            painter.fillPath(outline, QColor::fromRgba(mContureColor));
        }
        painter.fillPath(glyphs, fill);
    }
    // Painting must be finished before the shadow and alpha passes work on the same image.
    painter.end();

    if (mShadowEnable) {
        // The shadow grows with the text: a line height of 60 gives offset 2 and radius 1. At 15
        // or less both round to 0.
        const int offset = Units::RoundHalfEven(q / 30.0);
        const int radius = Units::RoundHalfEven(q / 50.0);
        AddSoftShadow(Buffer, radius, offset, 0xFF000000);
        raiseAlphaByOne(Buffer, clearRgb);
    }
}

// Multiplies the current height and does not set it absolutely. The result is rounded to whole
// pixels and passes through the upper limit in setFontHeight.
void TGR32_Text::AdaptiveFontHeight(double Scale)
{
    if (!mLines.isEmpty())
        setFontHeight(Units::RoundHalfEven(mFontHeight * Scale));
}

// Changes font height and scale until the text measures the size of the rectangle, and returns the
// rectangle to draw in: the given one when the text fits, otherwise one of the reached size about
// the same centre. Sizes are compared without sign, so flipped rectangles fit the same way.
QRectF TGR32_Text::AdaptiveRect(const QRectF &Rect)
{
    const int RW = std::abs(Units::RoundHalfEven(Rect.width()));
    const int RH = std::abs(Units::RoundHalfEven(Rect.height()));
    auto snapped = [&](QSizeF size) {
        int W = Units::RoundHalfEven(size.width());
        int H = Units::RoundHalfEven(size.height());
        // A difference of one pixel counts as a match, so rounding alone does not cause another
        // fit: 99 measured against 100 wanted becomes 100.
        if (std::abs(W - RW) <= 1)
            W = RW;
        if (std::abs(H - RH) <= 1)
            H = RH;
        return QSize(W, H);
    };
    auto centred = [&](QSize size) {
        const QPointF c = Rect.center();
        return QRectF(c.x() - size.width() / 2.0, c.y() - size.height() / 2.0, size.width(), size.height());
    };

    QSize measured = snapped(CallSize(true));
    // A text that already fits keeps its height and scale, so repeated calls do not make it drift.
    if (measured == QSize(RW, RH))
        return Rect;
    if (mLines.isEmpty())
        return Rect;

    // The shorter side is used as the factor: height 12 in 200 x 50 goes to 600, or to the
    // maximum. The exact height matters little, because the scale set next brings the text to
    // size.
    AdaptiveFontHeight(std::min(RW, RH));
    if (mFontHeight >= 1) {
        // Measured without scale, so the previous scale has no influence. A plain size of 400 x
        // 100 in a rectangle of 200 x 50 gives 0.5 in both directions.
        const QSizeF plain = CallSize(false);
        // A text without ink (only blanks) has no width or height to stretch; keep that scale at 1.
        setFontScale(QPointF(plain.width() > 0 ? RW / plain.width() : 1.0,
                             plain.height() > 0 ? RH / plain.height() : 1.0));
        // Measured again because the target can be missed: with a horizontal skew, the width also
        // depends on the vertical scale.
        measured = snapped(CallSize(true));
        if (measured != QSize(RW, RH))
            return centred(measured);
        return Rect;
    }
    // Reached when the height has rounded below 1, for example with a rectangle of zero width. The
    // text then gets the smallest height, keeps its earlier scale and is centred at whatever size
    // results.
    setFontHeight(1);
    return centred(snapped(CallSize(true)));
}

} // namespace vellumo
