// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"
#include "card/bitmaplayer.h"
#include "card/gradient.h"

#include <QFlags>
#include <QList>
#include <QPolygonF>

namespace vellumo {

enum TFillType : int
{
    ftSolid,
    ftGradient,
};

enum TOutlineType : int
{
    otSolid,
    otDouble,
    otDashed,
};

enum TArrowKind : int
{
    akOrigin = 0x1,
    akTail = 0x2,
};
Q_DECLARE_FLAGS(TArrows, TArrowKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TArrows)

// How the outline's contours are drawn.
struct TShapeOutline
{
    enum Kind
    {
        None,
        Hairlines,     // 1-pixel anti-aliased polylines (closed when Closed is set)
        FilledEvenOdd, // the contours filled together with the even-odd rule
        FilledNonZero, // the contours filled together with the non-zero winding rule
    };
    Kind kind = None;
    bool Closed = false;
    QList<QPolygonF> Contours;
};

// A vector shape that renders itself into its bitmap, one bitmap pixel per canvas pixel. Every property
// change rebuilds the geometry and re-renders; moving the shape does not. Points are bitmap pixels rounded to
// 1/65536 pixel.
class TShapesLayer : public TBitmapLayer
{
public:
    TShapesLayer();
    ~TShapesLayer() override;

    // The bitmap becomes ceil(width) x ceil(height) of the location; a location less than one pixel wide or
    // high, or one of the same size in pixels, leaves bitmap and geometry as they are.
    void setLocation(const QRectF &location) override;

    // The bitmap's master alpha.
    int Opacity() const { return MasterAlpha(); }
    void setOpacity(int value);
    TFillType FillType() const { return mFillType; }
    void setFillType(TFillType value);
    TColor32 FillColor() const { return mFillColor; }
    void setFillColor(TColor32 value);
    TColor32 GradientColor1() const { return mGradientColor1; }
    void setGradientColor1(TColor32 value);
    TColor32 GradientColor2() const { return mGradientColor2; }
    void setGradientColor2(TColor32 value);
    TGradientType GradientType() const { return mGradientType; }
    void setGradientType(TGradientType value);
    bool Outline() const { return mOutline; }
    void setOutline(bool value);
    // Pixels; 0 draws no outline, and a negative width is stored as 0.
    qreal OutlineWidth() const { return mOutlineWidth; }
    void setOutlineWidth(qreal value);
    TOutlineType OutlineType() const { return mOutlineType; }
    void setOutlineType(TOutlineType value);
    TColor32 OutlineColor() const { return mOutlineColor; }
    void setOutlineColor(TColor32 value);
    // One dash plus one gap, pixels.
    qreal DashLength() const { return mDashLength; }
    void setDashLength(qreal value);
    // Degrees; positive turns the shape clockwise on screen.
    qreal Angle() const { return mAngle; }
    void setAngle(qreal value);

    // Fixed-position code of shapes and pictures (fixedposition.h): 4, free, until the user pins the
    // shape; files and history records that do not name a code keep it free.
    int FShapeFix = 4;
    int FShapePosit = 0;

    // The shape polygon, the arrowheads (lines only) and the outline, as last built.
    const QPolygonF &ShapePolygon() const { return mPoints; }
    const QList<QPolygonF> &ArrowPolygons() const { return mArrows; }
    const TShapeOutline &OutlineGeometry() const { return mOutlineGeometry; }
    virtual bool IsClosed() const { return true; }

    // Rebuilds the geometry and renders the bitmap.
    void Rebuild();

    // Between these (they nest) property and size changes are collected and the shape is rebuilt once at
    // the end, as it would be after the last of them: reading a shape sets a dozen properties.
    void BeginUpdate();
    void EndUpdate();

    // Cuts a path into dashes of dashLength / 2 separated by gaps of dashLength / 2, measured along the path
    // from its first point (closed paths include the closing segment); a dash runs on past vertices.
    static QList<QPolygonF> DashPath(const QPolygonF &path, bool closed, qreal dashLength);
    // Closes a dash into a band of width w on the side the normal (dy, -dx) points to.
    static QPolygonF ThickenOneSide(const QPolygonF &dash, qreal w);

protected:
    // Builds the shape polygon (and arrowheads) for the current bitmap size into mPoints / mArrows.
    virtual void BuildGeometry() = 0;

    // Bitmap width - 1 and height - 1.
    qreal GeometryWidth() const;
    qreal GeometryHeight() const;
    // Bitmap pixels per canvas pixel: 1, or less when the side's shapes budget made the bitmap smaller than
    // the location (it is stretched to it when painted); widths and sizes in canvas pixels scale by it.
    qreal BitmapScale() const { return mBitmapScale; }

    // Turns a closed polygon by Angle about its bounding box centre, then scales it to fit (0, 0)-(w, h).
    QPolygonF Rotated(const QPolygonF &polygon) const;

    // Rebuilds after a property change: geometry, outline, bitmap, repaint.
    void PropertyChanged();

    QPolygonF mPoints;
    QList<QPolygonF> mArrows;

private:
    void BuildOutline();
    void Render();
    // 1, or the factor by which a bitmap of this size must be smaller to stay within its side's pixel
    // budget for shapes.
    qreal BudgetScale(QSize size) const;

    TFillType mFillType = ftSolid;
    TColor32 mFillColor = 0x00C0C0C0u;
    TColor32 mGradientColor1 = 0x00000000u;
    TColor32 mGradientColor2 = 0x00FFFFFFu;
    TGradientType mGradientType = gtHorisontal;
    bool mOutline = true;
    qreal mOutlineWidth = 1;
    TOutlineType mOutlineType = otSolid;
    TColor32 mOutlineColor = 0;
    qreal mDashLength = 10;
    qreal mAngle = 0;
    qreal mBitmapScale = 1;
    TShapeOutline mOutlineGeometry;
    int mUpdating = 0;
    bool mRebuildPending = false;
};

// Collects a shape's changes for one rebuild for as long as it lives.
class TShapeUpdate
{
public:
    explicit TShapeUpdate(TShapesLayer &shape) : mShape(shape) { mShape.BeginUpdate(); }
    ~TShapeUpdate() { mShape.EndUpdate(); }
    TShapeUpdate(const TShapeUpdate &) = delete;
    TShapeUpdate &operator=(const TShapeUpdate &) = delete;

private:
    TShapesLayer &mShape;
};

// A straight line through the bitmap centre at Angle, with optional arrowheads.
class TShapesLine : public TShapesLayer
{
public:
    bool IsClosed() const override { return false; }
    TArrows Arrows() const { return mArrowKinds; }
    void setArrows(TArrows value);
    qreal ArrowSize() const { return mArrowSize; }
    void setArrowSize(qreal value);

protected:
    void BuildGeometry() override;

private:
    TArrows mArrowKinds;
    qreal mArrowSize = 10;
};

class TShapesOval : public TShapesLayer
{
public:
    bool Circle() const { return mCircle; }
    void setCircle(bool value);

protected:
    void BuildGeometry() override;

private:
    bool mCircle = false;
};

class TShapesRectangle : public TShapesLayer
{
public:
    bool Rounded() const { return mRounded; }
    void setRounded(bool value);
    qreal Radius() const { return mRadius; }
    void setRadius(qreal value);

protected:
    void BuildGeometry() override;

private:
    bool mRounded = false;
    qreal mRadius = 10;
};

} // namespace vellumo
