// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace vellumo {

// The kinds of code a card carries.
enum class TCodeKind
{
    Qr,
    DataMatrix,
    Code128,
    Ean13,
};

// QR error correction: about 7, 15, 25 and 30 % of the symbol can be lost.
enum class TQrLevel
{
    L,
    M,
    Q,
    H,
};

// Longest text a code is asked to carry, in UTF-8 bytes (a QR code of version 40 holds 2953).
inline constexpr int kMaxCodeTextBytes = 3000;

// An encoded code: its dark rectangles and texts in module units (one module is 1 × 1), inside a box of
// `size` modules that holds the code's own quiet zone where the kind requires one (the light margin
// scanners need: 4 modules for QR, 1 for DataMatrix, 10 for Code 128, 11 and 7 for EAN-13).
struct TBarcode
{
    bool ok = false;
    // Why the text cannot be encoded, in the user's words.
    QString error;
    QSizeF size;
    QList<QRectF> bars;
    // Human-readable digits under a linear code.
    struct Label
    {
        QPointF baseline; // centre of the text's baseline
        double height = 0;
        QString text;
    };
    QList<Label> labels;
    // Modules across the symbol itself, without the quiet zone.
    int symbolModules = 0;
};

// Encodes a text (UTF-8 for QR and DataMatrix; ASCII for Code 128; 12 digits, or 13 with a right check
// digit, for EAN-13, whose check digit is computed).
TBarcode EncodeBarcode(TCodeKind kind, const QString &text, TQrLevel level = TQrLevel::M);

// Draws the code into a rectangle of the painter's units, keeping its proportions and centred: the light
// colour fills the box, the dark one the modules. Vector paint, for PDF and the screen.
void PaintBarcode(QPainter &painter, const TBarcode &code, const QRectF &target, const QColor &dark,
                  const QColor &light);

// The code as a picture of at most `pixels`, with whole-pixel modules where they are a pixel or more wide
// (no smoothing), centred on the light colour.
QImage RenderBarcode(const TBarcode &code, const QSize &pixels, const QColor &dark, const QColor &light);

} // namespace vellumo
