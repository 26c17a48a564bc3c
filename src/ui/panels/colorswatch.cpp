// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/colorswatch.h"

#include "card/pagebc.h"
#include "card/siderenderer.h"
#include "editor/sideview.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>

namespace vellumo {

// Lets the user choose colours by clicking a swatch, which opens a dialog, or by picking a pixel
// with the eyedropper. Both routes end in Apply, which makes the colour opaque, shows it and emits
// colorChosen. While picking, the eyedropper filters the mouse events of the side view's viewport:
// moving previews the colour in the swatch, and a press commits it. Start and Stop bracket that
// state, and a click on the swatch being filled stops the picking before its dialog opens.
TKDShape::TKDShape(QWidget *parent)
    : QWidget(parent), mInactivePen(palette().color(QPalette::Disabled, QPalette::WindowText)),
      mInactiveBrush(palette().color(QPalette::Button)), mDialog(&TKDShape::SystemColorDialog)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Emits no signal, so code can load or preview a colour without it counting as the user's choice;
// Apply is the route that announces one.
void TKDShape::setColor(const QColor &color)
{
    if (color == mColor)
        return;
    mColor = color;
    update();
}

void TKDShape::setShape(Shape shape)
{
    mShape = shape;
    update();
}

void TKDShape::setInactivePenColor(const QColor &color)
{
    mInactivePen = color;
    update();
}

void TKDShape::setInactiveBrushColor(const QColor &color)
{
    mInactiveBrush = color;
    update();
}

// A cancelled QColorDialog returns an invalid colour, which becomes an empty result here.
std::optional<QColor> TKDShape::SystemColorDialog(const QColor &initial, QWidget *parent)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void TKDShape::Choose()
{
    // Emitted before the dialog runs, so an eyedropper working for this swatch lets go of the view
    // first.
    Q_EMIT pressed();
    if (!mDialog)
        return;
    const std::optional<QColor> chosen = mDialog(mColor, this);
    if (!chosen || !chosen->isValid())
        return;
    Apply(*chosen);
}

void TKDShape::Apply(const QColor &color)
{
    // Colours of the card are opaque 24-bit values.
    QColor opaque = color.toRgb();
    opaque.setAlpha(255);
    // setColor skips an equal colour, but the signal below is still sent, so choosing the colour
    // already shown or just previewed is reported too.
    setColor(opaque);
    Q_EMIT colorChosen(opaque);
}

void TKDShape::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this widget the receiver of the matching release; an ignored press
    // would pass to the parent.
    event->accept();
}

void TKDShape::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the swatch cancels the click.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        Choose();
}

void TKDShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, mShape != Shape::Rectangle);
    const bool on = isEnabled();
    p.setPen(on ? palette().color(QPalette::WindowText) : mInactivePen);
    p.setBrush(on ? mColor : mInactiveBrush);
    // The half-pixel inset keeps the one-pixel outline inside the widget: a width of 20 gives
    // edges at 0.5 and 19.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (mShape) {
    case Shape::Rectangle:
        p.drawRect(r);
        break;
    case Shape::RoundRect:
        p.drawRoundedRect(r, 4, 4);
        break;
    case Shape::Ellipse:
        p.drawEllipse(r);
        break;
    }
}

// The eyedropper ------------------------------------------------------------------------------------

TEyedropper::TEyedropper(QObject *parent) : QObject(parent) {}

TEyedropper *TEyedropper::Of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    const QWidget *window = widget->window();
    // Finds only a direct child of the top-level window, so the eyedropper has to be parented to
    // that window itself.
    return window ? window->findChild<TEyedropper *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TEyedropper::Start(TKDShape *swatch, int target)
{
    if (!swatch)
        return;
    // Ends a pick still running for another swatch, so listeners get activeChanged(false) before
    // the new true.
    Stop();
    TSideView *view = mView ? mView() : nullptr;
    if (!view)
        return;
    mSwatch = swatch;
    mTarget = target;
    mWatched = view;
    view->viewport()->setCursor(Qt::CrossCursor);
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    connect(swatch, &TKDShape::pressed, this, &TEyedropper::Stop, Qt::UniqueConnection);
    Q_EMIT activeChanged(true);
}

void TEyedropper::Stop()
{
    if (!mSwatch)
        return;
    if (mWatched) {
        mWatched->viewport()->removeEventFilter(this);
        mWatched->viewport()->unsetCursor();
    }
    // Must come before mSwatch is cleared, since the connection is found through it.
    disconnect(mSwatch, &TKDShape::pressed, this, &TEyedropper::Stop);
    mSwatch = nullptr;
    mWatched = nullptr;
    Q_EMIT activeChanged(false);
}

std::optional<QColor> TEyedropper::SideColorAt(const TPageBC &side, QPointF canvasPoint)
{
    const QSize size = side.CanvasSize();
    // Rounding down matters left of and above the card: -0.3 becomes -1 and is rejected, while a
    // plain cast would give 0 and count as on the card.
    const QPoint pixel(static_cast<int>(std::floor(canvasPoint.x())),
                       static_cast<int>(std::floor(canvasPoint.y())));
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= size.width() || pixel.y() >= size.height())
        return std::nullopt;
    // One pixel of the side's drawing, as a flattened side would have it.
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Parts of the side that paint nothing read as white.
    one.fill(Qt::white);
    {
        QPainter p(&one);
        // Moves the wanted pixel onto the only pixel of the image: for the point (12.7, 3.2) the
        // pixel is (12, 3) and the shift is (-12, -3).
        p.translate(-pixel.x(), -pixel.y());
        SidePaintOptions options;
        options.exposedCanvasRect = QRectF(pixel, QSizeF(1, 1));
        options.includeGrid = false;
        DrawSide(p, side, options);
    }
    QColor c = QColor::fromRgb(one.pixel(0, 0));
    c.setAlpha(255);
    return c;
}

std::optional<QColor> TEyedropper::ColorAt(TSideView *view, QPointF viewportPoint) const
{
    if (view && view->Side()) {
        if (auto c = SideColorAt(*view->Side(), view->ViewToCanvas(viewportPoint)))
            return c;
    }
    // Off the card: the screen pixel, where the platform lets a program read the screen.
    const QPoint global = view ? view->viewport()->mapToGlobal(viewportPoint.toPoint()) : QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(global);
    if (!screen)
        return std::nullopt;
    // The grab takes coordinates relative to the screen: on a screen starting at x = 1920, global
    // x 2000 becomes 80.
    const QPoint local = global - screen->geometry().topLeft();
    const QPixmap grab = screen->grabWindow(0, local.x(), local.y(), 1, 1);
    if (grab.isNull())
        return std::nullopt;
    const QImage image = grab.toImage();
    if (image.isNull())
        return std::nullopt;
    QColor c = image.pixelColor(0, 0);
    c.setAlpha(255);
    return c;
}

bool TEyedropper::eventFilter(QObject *watched, QEvent *event)
{
    if (!mSwatch || !mWatched || watched != mWatched->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *me = static_cast<QMouseEvent *>(event);
        // Preview only: colorChosen is not emitted until the press.
        if (auto c = ColorAt(mWatched, me->position()))
            mSwatch->setColor(*c);
        // Consumed, so the view does not react to the mouse while a colour is being picked.
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto *me = static_cast<QMouseEvent *>(event);
        // If no colour can be read here, the swatch keeps the one it shows, and that is what gets
        // applied below.
        if (auto c = ColorAt(mWatched, me->position()))
            mSwatch->setColor(*c);
        // Stop clears mSwatch, so the swatch and target are copied first; the QPointer also covers
        // a listener of activeChanged deleting the swatch.
        QPointer<TKDShape> swatch = mSwatch;
        const int target = mTarget;
        Stop();
        if (swatch) {
            swatch->Apply(swatch->color());
            Q_EMIT picked(target, swatch->color());
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

namespace {

// A pipette drawn in the button's text colour.
QIcon PipetteIcon(const QPalette &palette)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette.color(QPalette::ButtonText), 2.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The shaft rises from the lower left to (18, 14), the middle of the crossbar, and the filled
    // circle is the bulb.
    p.drawLine(QPointF(6, 26), QPointF(18, 14));
    p.drawLine(QPointF(14, 10), QPointF(22, 18));
    p.setBrush(palette.color(QPalette::ButtonText));
    p.drawEllipse(QPointF(22, 10), 5, 5);
    return QIcon(pixmap);
}

} // namespace

QAbstractButton *TEyedropper::MakeButton(TKDShape *swatch, int target, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(PipetteIcon(button->palette()));
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, button, [button, swatch, target] {
        // Looked up at click time, so the button may be made before the eyedropper exists; without
        // one the click does nothing. The captured swatch is a plain pointer and has to outlive
        // the button's use.
        if (TEyedropper *eyedropper = Of(button))
            eyedropper->Start(swatch, target);
    });
    return button;
}

} // namespace vellumo
