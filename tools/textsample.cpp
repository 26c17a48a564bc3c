// SPDX-License-Identifier: GPL-3.0-or-later
// Renders a sample card side full of text layers into a PNG, to look at the text engine's output:
//   vellumo-text-sample out.png
#include "card/gradient.h"
#include "card/textlayer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace vellumo;

// All layers are built and styled first, then repainted and painted in a single loop. Returns 2
// for a missing argument, 1 when the picture can't be saved and 0 on success.
int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so this must come before
    // it. Offscreen needs no display, and a value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }

    // A 90 x 50 mm card at 600 dpi.
    QImage canvas(2122, 1179, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(0xE8, 0xEE, 0xF4));

    QTemporaryDir dir;
    QImage checker(16, 16, QImage::Format_ARGB32);
    // Squares of 8 pixels: (3, 3) gives 0 + 0, even, so brown; (9, 3) gives 1 + 0, odd, so amber.
    // Two squares each way let the tile repeat without a seam.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            checker.setPixel(x, y, ((x / 8 + y / 8) % 2) ? 0xFFE0A000 : 0xFF7A3000);
    // The layer gets the texture as a file name, so the tile has to be on disk. The folder is
    // deleted with dir, which therefore lives until main returns.
    const QString texture = dir.filePath(QStringLiteral("checker.png"));
    checker.save(texture);

    // Each layer has its own allocation, so the pointers returned by add stay valid when the
    // vector grows. The order here is also the painting order.
    std::vector<std::unique_ptr<TTextLayer>> layers;
    // The 1 x 1 box sets just the position; the size comes from RepaintText.
    auto add = [&](const QString &text, double x, double y) {
        layers.push_back(std::make_unique<TTextLayer>());
        TTextLayer &layer = *layers.back();
        layer.setOriginalText(text);
        layer.setLocation(QRectF(x, y, 1, 1));
        return &layer;
    };

    TTextLayer *title = add(QStringLiteral("Orvane Print Studio"), 80, 60);
    title->Text().setFontName(QStringLiteral("Liberation Serif"));
    title->Text().setFontStyle(fsBold);
    title->Text().setFontHeight(140);
    title->Text().setFillMode(tfmGradient);
    title->Text().FillGradient().setColor1(0xFFD02010);
    title->Text().FillGradient().setColor2(0xFF1030C0);
    title->Text().FillGradient().setStyle(gsLinearH);
    title->Text().setContureEnable(true);
    title->Text().setContureLength(4);

    TTextLayer *person = add(QStringLiteral("Anna Petrova\nArt director"), 80, 330);
    person->Text().setFontName(QStringLiteral("DejaVu Sans"));
    person->Text().setFontHeight(100);
    person->Text().setFillSolid(0xFF203060);
    person->Text().setShadowEnable(true);

    TTextLayer *contact =
        add(QStringLiteral("+1 555 0100 200\nanna@orvane.example\nwww.orvane.example"), 80, 650);
    contact->Text().setFontName(QStringLiteral("Arial"));
    contact->Text().setFontHeight(70);
    contact->Text().setFillSolid(0xFF303030);
    // Three lines of different lengths make the right alignment visible.
    contact->Text().setCoreHAlign(tahRight);

    TTextLayer *turned = add(QStringLiteral("Turned 30°"), 1150, 560);
    turned->Text().setFontName(QStringLiteral("Liberation Sans"));
    turned->Text().setFontHeight(110);
    turned->Text().setCoreAngle(30);
    turned->Text().setContureEnable(true);
    turned->Text().setContureLength(6);
    turned->Text().setContureColor(0xFFC00000);
    turned->Text().setFillSolid(0xFFFFFFFF);

    TTextLayer *vertical = add(QStringLiteral("VERTICAL"), 1930, 80);
    vertical->Text().setFontName(QStringLiteral("DejaVu Sans Mono"));
    vertical->Text().setFontHeight(110);
    // A quarter turn runs the word along the card's height, as only 192 pixels remain between x =
    // 1930 and the right edge.
    vertical->Text().setCoreAngle(90);
    vertical->Text().setFillSolid(0xFF106010);
    vertical->Text().setContureEnable(true);

    TTextLayer *textured = add(QStringLiteral("Texture"), 1120, 250);
    textured->Text().setFontName(QStringLiteral("DejaVu Sans"));
    textured->Text().setFontStyle(fsBold);
    textured->Text().setFontHeight(190);
    textured->Text().setFillMode(tfmTexture);
    textured->Text().setFillTextureName(texture);
    textured->Text().setContureEnable(true);
    textured->Text().setShadowEnable(true);

    // The only layer without a font name, so it shows the default font. The scale widens the
    // letters 1.4 times and leaves their height alone.
    TTextLayer *wrapped = add(QStringLiteral("New Text"), 1500, 900);
    wrapped->setSpaceReplaces(true);
    wrapped->Text().setFontHeight(90);
    wrapped->Text().setFontStyle(fsItalic);
    wrapped->Text().setFillSolid(0xFF802080);
    wrapped->Text().setFontScale(QPointF(1.4, 1));

    QPainter painter(&canvas);
    // RepaintText comes first, because both Paint and the outline need the finished size instead
    // of the 1 x 1 box.
    for (auto &layer : layers) {
        layer->RepaintText();
        layer->Paint(painter);
        // Layer outlines help to judge how the bitmaps are sized.
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1, Qt::DotLine));
        // Pen and brush are set again for each layer because Paint uses the same painter and may
        // change them. A leftover brush would make drawRect fill over the text.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(layer->Location());
    }
    // The painter would otherwise stay active on the canvas until main returns, so it is ended
    // before saving.
    painter.end();
    // Qt picks the format from the file extension, so an unknown one also ends here with an error.
    if (!canvas.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
