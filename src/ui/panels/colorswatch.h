// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace vellumo {

class TPageBC;
class TSideView;

// A colour swatch of the property panels: shows a colour, and a click asks for another one with the
// colour dialog preset to it. A cancelled dialog changes nothing and reports nothing. While disabled it
// paints with the inactive pen and brush colours instead of its own.
class TKDShape : public QWidget
{
    Q_OBJECT

public:
    enum class Shape
    {
        Rectangle,
        RoundRect,
        Ellipse,
    };

    // Asks the user for a colour, starting from `initial`; nothing when cancelled. Tests replace it.
    using ColorDialog = std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;

    explicit TKDShape(QWidget *parent = nullptr);

    QColor color() const { return mColor; }
    // Shows the colour without reporting it (panels filling themselves from the card).
    void setColor(const QColor &color);

    Shape shape() const { return mShape; }
    void setShape(Shape shape);

    QColor InactivePenColor() const { return mInactivePen; }
    void setInactivePenColor(const QColor &color);
    QColor InactiveBrushColor() const { return mInactiveBrush; }
    void setInactiveBrushColor(const QColor &color);

    void setColorDialog(ColorDialog dialog) { mDialog = std::move(dialog); }
    // The platform's colour dialog.
    static std::optional<QColor> SystemColorDialog(const QColor &initial, QWidget *parent);

    // Opens the dialog as a click does.
    void Choose();
    // Takes the colour as chosen by the user: shows it and reports it (the eyedropper ends so).
    void Apply(const QColor &color);

    QSize sizeHint() const override { return {48, 22}; }

Q_SIGNALS:
    // The swatch was clicked, before the dialog shows (an eyedropper in progress ends).
    void pressed();
    // The user chose this colour, in the dialog or with the eyedropper.
    void colorChosen(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor mColor = Qt::black;
    Shape mShape = Shape::Rectangle;
    QColor mInactivePen;
    QColor mInactiveBrush;
    ColorDialog mDialog;
};

// The screen eyedropper of a window. An eyedropper button starts it for a swatch: the shown side gets
// the cross cursor, the swatch follows the colour under the pointer, and the next press on the side
// ends it and applies the swatch (its colorChosen is reported, then `picked` with the target).
//
// Over the card the colour comes from the side's own drawing at the canvas point, exact whatever the
// screen's scaling and also where the screen cannot be read (Wayland); elsewhere it is the screen pixel
// where the platform lets a program read the screen (X11).
class TEyedropper : public QObject
{
    Q_OBJECT

public:
    // The targets: which swatch a pick fills (3 is not used).
    enum Target
    {
        BackgroundColor = 0,
        FrameColor = 1,
        TextColor = 2,
        LineColor = 4,
        ShapeFillColor = 5,
    };

    explicit TEyedropper(QObject *parent = nullptr);

    // The side view the user sees; the eyedropper works on it.
    void setViewProvider(std::function<TSideView *()> provider) { mView = std::move(provider); }

    // The eyedropper of the window holding `widget` (a child object of its top-level window), or null.
    static TEyedropper *Of(const QWidget *widget);

    // Starts the mode for the swatch; a second start moves it to the new swatch.
    void Start(TKDShape *swatch, int target);
    // Ends the mode without applying (a swatch was clicked).
    void Stop();
    bool Active() const { return mSwatch != nullptr; }
    int Target() const { return mTarget; }

    // The colour at a point of the view's viewport: from the side where the point lies on the card,
    // else from the screen; nothing where neither can be read.
    std::optional<QColor> ColorAt(TSideView *view, QPointF viewportPoint) const;
    // The colour of the side's drawing at a canvas point (canvas pixels); nothing outside the canvas.
    static std::optional<QColor> SideColorAt(const TPageBC &side, QPointF canvasPoint);

    // Makes a button that starts the eyedropper for the swatch.
    static QAbstractButton *MakeButton(TKDShape *swatch, int target, QWidget *parent);

Q_SIGNALS:
    // The mode ended with a press on the side; the swatch has taken and reported its colour.
    void picked(int target, const QColor &color);
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<TSideView *()> mView;
    QPointer<TKDShape> mSwatch;
    QPointer<TSideView> mWatched;
    int mTarget = 0;
};

} // namespace vellumo
