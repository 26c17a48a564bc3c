// SPDX-License-Identifier: GPL-3.0-or-later
// A text far larger than its side (a thousand characters in one line at the largest font height) keeps
// only the part of its drawing that can show: it still shows where it lies on the card, and its bitmap
// stays within a few canvases whatever the text's size, wherever it is moved and however it is turned.
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"
#include "card/textlayer.h"

#include <QList>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace vellumo;

namespace {

// Pixels of `image` inside `area` that are darker than mid grey.
int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return n;
}

QImage render(const TPageBC &side)
{
    QImage out = side.Canvas().copy();
    QPainter painter(&out);
    SidePaintOptions options;
    options.includeGrid = false;
    DrawSide(painter, side, options);
    return out;
}

} // namespace

class TestTextBounds : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TPageBC> mSide;
    RenderContext mContext;

    // A thousand "Ш" in one line at the largest height, black, its top-left corner at (x, y).
    TTextLayer *hugeText(double x, double y, double angle = 0, int tag = 21)
    {
        auto *layer = mSide->Layers().Create<TTextLayer>();
        layer->setTag(tag);
        layer->Text().setFontName(QStringLiteral("Liberation Sans"));
        layer->Text().setFontHeight(TGR32_Text::kMaxFontHeight);
        layer->Text().setFillSolid(0xFF000000);
        layer->Text().setCoreAngle(angle);
        layer->setOriginalText(QString(1000, QChar(0x0428)));
        layer->setLocation(QRectF(x, y, 10, 10));
        layer->RepaintText();
        return layer;
    }

    // What the canvas and the eighth around it hold: the most a text's bitmap may need.
    qint64 bound() const
    {
        const QSize c = mSide->CanvasSize();
        return qint64(c.width() + 2 * std::max(64, c.width() / 8)) * (c.height() + 2 * std::max(64, c.height() / 8));
    }

private Q_SLOTS:
    void init()
    {
        mContext = RenderContext();
        mSide = std::make_unique<TPageBC>();
        CreateNewProject(*mSide, mContext.geometry);
        mSide->Canvas().fill(0xFFFFFFFFu);
    }

    void hugeTextShowsWhereItStarts()
    {
        TTextLayer *text = hugeText(40, 60);
        const QSize canvas = mSide->CanvasSize();
        // The whole text is measured: a thousand glyphs wide, a font height high.
        QVERIFY(text->RenderedSize().width() > 500 * canvas.width());
        QVERIFY(text->RenderedSize().height() > 2000);
        QCOMPARE(text->Location().size(), QSizeF(text->RenderedSize()));
        // ... but only what can show is held.
        QVERIFY(!text->Bitmap().isNull());
        QVERIFY(qint64(text->Bitmap().width()) * text->Bitmap().height() <= bound());
        // The first glyph's left stem starts at the text's corner and fills the canvas's area below it.
        const QImage out = render(*mSide);
        QVERIFY(darkPixels(out, QRect(45, 100, 100, 100)) > 9000);
        QCOMPARE(darkPixels(out, QRect(0, 0, 40, canvas.height())), 0);
        QCOMPARE(darkPixels(out, QRect(0, 0, canvas.width(), 60)), 0);
    }

    // Moving the text renders the part that now shows; the bitmap stays as small.
    void movedHugeTextShowsItsMiddle()
    {
        TTextLayer *text = hugeText(40, 60);
        const QSize rendered = text->RenderedSize();
        const QRectF moved = text->Location().translated(-rendered.width() / 2.0, 0);
        text->setLocation(moved);
        QCOMPARE(text->Location(), moved);
        QCOMPARE(text->RenderedSize(), rendered);
        QVERIFY(qint64(text->Bitmap().width()) * text->Bitmap().height() <= bound());
        const QImage out = render(*mSide);
        QVERIFY(darkPixels(out, out.rect()) > 10000);
        // Back again: the start shows as before.
        text->setLocation(moved.translated(rendered.width() / 2.0, 0));
        QVERIFY(darkPixels(render(*mSide), QRect(45, 100, 100, 100)) > 9000);
    }

    // A turned text: its drawing is turned already, so the same part of it is held.
    void turnedHugeTextIsBounded_data()
    {
        QTest::addColumn<double>("angle");
        QTest::newRow("30 degrees") << 30.0;
        QTest::newRow("quarter turn") << 90.0;
        QTest::newRow("-45 degrees") << -45.0;
    }
    void turnedHugeTextIsBounded()
    {
        QFETCH(double, angle);
        TTextLayer *text = hugeText(0, 0, angle);
        QVERIFY(qint64(text->Bitmap().width()) * text->Bitmap().height() <= bound());
        // Centred on the canvas, the middle of the line crosses it.
        QRectF centred = text->Location();
        centred.moveCenter(QPointF(mSide->CanvasSize().width() / 2.0, mSide->CanvasSize().height() / 2.0));
        text->setLocation(centred);
        QVERIFY(qint64(text->Bitmap().width()) * text->Bitmap().height() <= bound());
        const QImage out = render(*mSide);
        QVERIFY(darkPixels(out, out.rect()) > 10000);
    }

    // Every text of a side huge at once (the eleven contact texts and ten free ones): together they stay
    // within the side's budget, and the last one, drawn at a lower resolution, still shows where it starts.
    void sideBudgetBoundsAllTexts()
    {
        QList<TTextLayer *> texts;
        for (int tag = 10; tag <= 30; ++tag)
            texts << hugeText(40, 60, 0, tag);
        const QSize c = mSide->CanvasSize();
        qint64 total = 0;
        for (const TTextLayer *text : texts) {
            const qint64 pixels = qint64(text->Bitmap().width()) * text->Bitmap().height();
            QVERIFY(pixels <= bound());
            QVERIFY(pixels > 0);
            total += pixels;
        }
        QVERIFY2(total <= 10 * qint64(c.width()) * c.height(), qPrintable(QString::number(total)));
        TTextLayer *last = texts.last();
        QVERIFY(qint64(last->Bitmap().width()) * last->Bitmap().height() < qint64(c.width()) * c.height());
        QCOMPARE(last->Location().size(), QSizeF(last->RenderedSize()));
        for (TTextLayer *text : texts)
            text->setVisible(text == last);
        const QImage out = render(*mSide);
        QVERIFY(darkPixels(out, QRect(45, 100, 100, 100)) > 9000);
        QCOMPARE(darkPixels(out, QRect(0, 0, 38, c.height())), 0);
    }

    // A text that fits keeps its whole drawing, one bitmap pixel per canvas pixel, as always.
    void ordinaryTextKeepsItsWholeBitmap()
    {
        auto *layer = mSide->Layers().Create<TTextLayer>();
        layer->Text().setFontName(QStringLiteral("Liberation Sans"));
        layer->Text().setFillSolid(0xFF000000);
        layer->setOriginalText(QStringLiteral("Визитка"));
        layer->setLocation(QRectF(2000, 100, 10, 10)); // partly beyond the right edge
        layer->RepaintText();
        QCOMPARE(layer->Bitmap().size(), layer->RenderedSize());
        QCOMPARE(layer->Location().size(), QSizeF(layer->RenderedSize()));
        QCOMPARE(layer->BitmapRect(), layer->Location());
    }
};

QTEST_MAIN(TestTextBounds)
#include "test_textbounds.moc"
