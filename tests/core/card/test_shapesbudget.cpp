// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes of a side share a pixel budget: twenty rectangles that each reach a card's size beyond every
// edge (nine canvases of bitmap each) cost a few canvases together instead of 180, and still cover the
// card where they lie; shapes of a usual size keep one bitmap pixel per canvas pixel.
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/siderenderer.h"

#include <QPainter>
#include <QTest>

#include <memory>

using namespace vellumo;

class TestShapesBudget : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TPageBC> mSide;
    RenderContext mContext;

    TShapesRectangle *rectangle(const QRectF &location, TColor32 colour)
    {
        auto *shape = mSide->Layers().Create<TShapesRectangle>();
        shape->setFillColor(colour);
        shape->setOutline(false);
        shape->setLocation(location);
        return shape;
    }

    qint64 shapePixels() const
    {
        qint64 n = 0;
        for (const auto &layer : mSide->Layers()) {
            if (dynamic_cast<const TShapesLayer *>(layer.get()))
                n += qint64(layer->Bitmap().width()) * layer->Bitmap().height();
        }
        return n;
    }

private Q_SLOTS:
    void init()
    {
        mContext = RenderContext();
        mSide = std::make_unique<TPageBC>();
        CreateNewProject(*mSide, mContext.geometry);
        mSide->Canvas().fill(0xFFFFFFFFu);
    }

    void oversizedShapesShareTheBudget()
    {
        const QSize c = mSide->CanvasSize();
        const qint64 canvas = qint64(c.width()) * c.height();
        const QRectF reach(-c.width(), -c.height(), 3 * c.width(), 3 * c.height());
        for (int i = 0; i < 19; ++i)
            rectangle(reach, 0x0000FF00u);
        // The last one, blue, covers the card like the others, on top of them.
        TShapesRectangle *last = rectangle(reach, 0x000000FFu);
        // Twelve canvases and a thirty-second of them for each shape, far below 20 x 9 canvases.
        QVERIFY2(shapePixels() <= 12 * canvas + 20 * (12 * canvas / 32) + 20 * 4 * (c.width() + c.height()),
                 qPrintable(QString::number(double(shapePixels()) / double(canvas))));
        QVERIFY(last->Bitmap().width() > 0);
        QCOMPARE(last->Location(), reach);

        QImage out = mSide->Canvas().copy();
        {
            QPainter painter(&out);
            SidePaintOptions options;
            options.includeGrid = false;
            DrawSide(painter, *mSide, options);
        }
        for (const QPoint p :
             {QPoint(2, 2), QPoint(c.width() / 2, c.height() / 2), QPoint(c.width() - 3, c.height() - 3)})
            QCOMPARE(out.pixel(p), qRgb(0, 0, 255));
    }

    void usualShapesKeepFullResolution()
    {
        const QSize c = mSide->CanvasSize();
        for (int i = 0; i < 10; ++i) {
            TShapesRectangle *shape = rectangle(QRectF(0, 0, c.width(), c.height()), 0x0000FF00u);
            QCOMPARE(shape->Bitmap().size(), c);
        }
    }
};

QTEST_MAIN(TestShapesBudget)
#include "test_shapesbudget.moc"
