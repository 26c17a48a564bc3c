// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/fullpreview.h"

#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"
#include "i18n/captions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace vellumo {

// Shows a card side in two steps. The window first appears with a notice; a zero-delay timer then
// lets the event loop run before Build flattens the side into mSide and asks for a repaint.
// Painting goes through shownImage, which refits mSide to the current window size. The side and
// the geometry are kept by reference, so both must outlive the window.
TFull::TFull(const TPageBC &side, const CardGeometry &geometry, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint), mSideModel(side), mGeometry(geometry)
{
    setObjectName(QStringLiteral("Full"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    mBuilding = new QLabel(Tr(TCaption::CAPTION_BUILDING_CARD), this);
    mBuilding->setObjectName(QStringLiteral("lblBuilding"));
    mBuilding->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; padding: 16px; }"));
    mBuilding->adjustSize();
    // The whole screen, also where no window manager maximises it.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowState(Qt::WindowMaximized);
}

void TFull::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    mBuilding->move((width() - mBuilding->width()) / 2, (height() - mBuilding->height()) / 2);
    mBuilding->show();
    // The panel shows while the side is drawn.
    QTimer::singleShot(0, this, &TFull::Build);
}

void TFull::Build()
{
    // A repeated show event schedules Build again; the side is drawn once.
    if (mBuilt)
        return;
    RenderContext context;
    context.geometry = mGeometry;
    // If flattening fails, mSide stays null and the window stays black.
    if (FlattenSave(mSideModel, context))
        mSide = context.sideImage.copy();
    mBuilt = true;
    mBuilding->hide();
    update();
}

QImage TFull::shownImage() const
{
    QImage shown(size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    if (!mSide.isNull()) {
        // A 1000 by 600 side in a 1920 by 1080 window becomes 1800 by 1080, with 60 black pixels
        // on the left and right.
        const QSize fitted = mSide.size().scaled(size(), Qt::KeepAspectRatio);
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                          mSide);
    }
    return shown;
}

void TFull::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, shownImage());
}

void TFull::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QDialog::keyPressEvent(event);
}

void TFull::mousePressEvent(QMouseEvent *)
{
    close();
}

void TFull::closeEvent(QCloseEvent *event)
{
    mSide.fill(Qt::black);
    QDialog::closeEvent(event);
}

} // namespace vellumo
