// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"

#include <QFlags>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <memory>
#include <vector>

class QFont;

namespace vellumo {

class TGR32_Gradient;

enum TGR32_TextFillMode
{
    tfmSolid,
    tfmGradient,
    tfmTexture
};

enum TGR32_TextHAlign
{
    tahLeft,
    tahCenter,
    tahRight
};

enum TGR32_TextVAlign
{
    tavTop,
    tavCenter,
    tavBottom
};

enum TFontStyle
{
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// Turns a multi-line string into pixels: glyph outlines of an outline font laid out in a rectangle,
// turned as a block about the rectangle's centre, stroked with an optional contour, filled with a solid
// colour, a gradient or a texture, with an optional soft drop shadow. All measures are pixels of the
// bitmap being drawn.
//
// Needs a QGuiApplication (fonts are resolved through the font database).
class TGR32_Text
{
public:
    static constexpr double kMaxFontHeight = 2999;
    static inline const QString kDefaultFontName = QStringLiteral("Arial");

    TGR32_Text();
    virtual ~TGR32_Text();
    TGR32_Text(const TGR32_Text &) = delete;
    TGR32_Text &operator=(const TGR32_Text &) = delete;

    // Copies everything but FontScale, FontSkew, TextureScale and LineSpacing.
    void Assign(const TGR32_Text &source);

    QString FontName() const { return mFontName; }
    // An installed font is taken as asked; a missing "venecia" becomes "Majestic", a missing "elzevir"
    // "Jikharev", any other missing font "Arial".
    void setFontName(const QString &name);

    // In pixels; the em height of the outline font.
    double FontHeight() const { return mFontHeight; }
    // Values above 2999 are stored as 2999.
    void setFontHeight(double height);

    TFontStyles FontStyle() const { return mFontStyle; }
    void setFontStyle(TFontStyles style);

    // Horizontal and vertical stretch of the glyphs.
    QPointF FontScale() const { return mFontScale; }
    void setFontScale(QPointF scale);

    // Shear of the glyphs: a positive X leans the tops to the right, a positive Y lifts the right end.
    QPointF FontSkew() const { return mFontSkew; }
    void setFontSkew(QPointF skew);

    // Degrees; positive turns counter-clockwise on screen.
    double CoreAngle() const { return mCoreAngle; }
    void setCoreAngle(double angle);

    TGR32_TextHAlign CoreHAlign() const { return mCoreHAlign; }
    void setCoreHAlign(TGR32_TextHAlign align);

    TGR32_TextVAlign CoreVAlign() const { return mCoreVAlign; }
    void setCoreVAlign(TGR32_TextVAlign align);

    TGR32_TextFillMode FillMode() const { return mFillMode; }
    void setFillMode(TGR32_TextFillMode mode);

    TColor32 FillSolid() const { return mFillSolid; }
    void setFillSolid(TColor32 color);

    TGR32_Gradient &FillGradient() { return *mFillGradient; }
    const TGR32_Gradient &FillGradient() const { return *mFillGradient; }

    // The texture at its natural size, as loaded from FillTextureName (or set directly).
    const QImage &FillTexture() const { return mFillTexture; }
    void setFillTexture(const QImage &texture) { mFillTexture = texture; }

    QString FillTextureName() const { return mFillTextureName; }
    // Stores the name and loads the file; a missing or unreadable file leaves the texture empty.
    void setFillTextureName(const QString &name);

    bool ContureEnable() const { return mContureEnable; }
    void setContureEnable(bool enable);

    // Percent of the line height.
    double ContureLength() const { return mContureLength; }
    void setContureLength(double length);

    TColor32 ContureColor() const { return mContureColor; }
    void setContureColor(TColor32 color);

    bool ShadowEnable() const { return mShadowEnable; }
    void setShadowEnable(bool enable);

    QString Text() const { return mText; }
    // Splits the text into lines; an empty text keeps one line holding a single blank.
    void setText(const QString &text);
    const QStringList &Lines() const { return mLines; }

    // Percent of the text bitmap that one texture tile spans.
    int TextureScale() const { return mTextureScale; }
    void setTextureScale(int scale) { mTextureScale = scale; }

    // Extra space between lines as a fraction of the line height; negative pulls lines together.
    double LineSpacing() const { return mLineSpacing; }
    void setLineSpacing(double spacing) { mLineSpacing = spacing; }

    // Ink extent of the text. With `Scaled` the font scale is included; the skew always is.
    QSizeF CallSize(bool Scaled) const;
    // CallSize plus the contour width and one pixel.
    QSizeF FullSize(bool Scaled) const;

    // Renders into `Buffer`, which the caller has sized (ARGB32_Premultiplied afterwards); `Rect` is in
    // buffer pixels. With the shadow on the buffer grows to the right and down.
    void Draw(QImage &Buffer, const QRectF &Rect);

    // Multiplies the font height by `Scale` (rounded), when there is text.
    void AdaptiveFontHeight(double Scale);

    // Fits the text to `Rect` by changing the font height and scale; returns the rectangle the text
    // then covers, centred on Rect.
    QRectF AdaptiveRect(const QRectF &Rect);

    // Line height in pixels: the font height, times the vertical font scale when scaled.
    double lineHeight(bool scaled) const;
    // Contour width in pixels (0 when the contour is off).
    double contourWidth(bool scaled) const;

protected:
    // One store operation per property, called by the setters only when the value changes.
    virtual void StoreFontName(const QString &value);
    virtual void StoreFontHeight(double value);
    virtual void StoreFontStyle(TFontStyles value);
    virtual void StoreFontScale(QPointF value);
    virtual void StoreFontSkew(QPointF value);
    virtual void StoreCoreAngle(double value);
    virtual void StoreCoreHAlign(TGR32_TextHAlign value);
    virtual void StoreCoreVAlign(TGR32_TextVAlign value);
    virtual void StoreFillMode(TGR32_TextFillMode value);
    virtual void StoreFillSolid(TColor32 value);
    virtual void StoreContureEnable(bool value);
    virtual void StoreContureLength(double value);
    virtual void StoreContureColor(TColor32 value);
    virtual void StoreShadowEnable(bool value);
    virtual void StoreText(const QString &value);
    virtual void StoreFillTextureName(const QString &value);

private:
    struct LineGlyphs
    {
        QPainterPath path; // transformed by scale and skew, baseline origin at (0, 0)
        QRectF ink;        // ink rectangle relative to the baseline origin; top < 0 above the baseline
    };
    struct Layout
    {
        std::vector<LineGlyphs> lines;
        double height = 0; // total ink height of the block
        double width = 0;  // widest line
    };

    QFont makeFont() const;
    const std::vector<QPainterPath> &outlines() const;
    Layout measure(bool scaled, bool mirrored = false, bool inverted = false) const;
    QImage texturePattern(QSize buffer);

    QString mFontName = kDefaultFontName;
    double mFontHeight = 96;
    TFontStyles mFontStyle;
    QPointF mFontScale{1, 1};
    QPointF mFontSkew{0, 0};
    double mCoreAngle = 0;
    TGR32_TextHAlign mCoreHAlign = tahCenter;
    TGR32_TextVAlign mCoreVAlign = tavCenter;
    TGR32_TextFillMode mFillMode = tfmSolid;
    TColor32 mFillSolid = 0xFFFFFFFF;
    std::unique_ptr<TGR32_Gradient> mFillGradient;
    QImage mFillTexture;
    QString mFillTextureName;
    bool mContureEnable = true;
    double mContureLength = 3;
    TColor32 mContureColor = 0xFF000000;
    bool mShadowEnable = false;
    QString mText = QStringLiteral("New Text");
    QStringList mLines{QStringLiteral("New Text")};
    int mTextureScale = 15;
    double mLineSpacing = 0;

    // Glyph outlines of the lines at the origin, before scale and skew; rebuilt when the font or the
    // text changes, so that measuring and drawing the same text shapes it once.
    mutable std::vector<QPainterPath> mOutlineCache;
    mutable bool mOutlineCacheValid = false;
};

} // namespace vellumo
