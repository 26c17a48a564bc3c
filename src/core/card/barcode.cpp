// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/barcode.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vellumo {

namespace {

// Turns a text into a code's geometry with the zint library and paints that geometry at whatever
// size is asked. EncodeBarcode checks the text, runs the encoder and copies its vector output into
// a TBarcode measured in modules, so the result no longer depends on the zint symbol. PaintBarcode
// scales those modules into a rectangle, and RenderBarcode picks a pixel-friendly rectangle before
// handing over to it. A refused text travels as a TBarcode with ok false, which both drawing
// functions check first.
struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

int Symbology(TCodeKind kind)
{
    switch (kind) {
    case TCodeKind::Qr:
        return BARCODE_QRCODE;
    case TCodeKind::DataMatrix:
        return BARCODE_DATAMATRIX;
    case TCodeKind::Code128:
        return BARCODE_CODE128;
    case TCodeKind::Ean13:
        return BARCODE_EANX;
    }
    // Reached only by a value outside the enumerators, which a cast can produce.
    return BARCODE_QRCODE;
}

// Leaves ok at its default of false, with no bars and no size.
TBarcode Failed(const QString &why)
{
    TBarcode code;
    code.error = why;
    return code;
}

} // namespace

TBarcode EncodeBarcode(TCodeKind kind, const QString &text, TQrLevel level)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return Failed(QStringLiteral("The code has nothing to carry"));
    // The limit counts bytes, not characters: 1501 Cyrillic letters take 3002 bytes and are
    // refused.
    if (utf8.size() > kMaxCodeTextBytes)
        return Failed(QStringLiteral("The text is too long for a code (%1 bytes, at most %2)")
                          .arg(utf8.size())
                          .arg(kMaxCodeTextBytes));
    if (kind == TCodeKind::Ean13) {
        const bool digits = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Twelve digits get their check digit from the encoder; with thirteen, the encoder
        // compares the last one.
        if (!digits || (utf8.size() != 12 && utf8.size() != 13))
            return Failed(QStringLiteral("EAN-13 takes 12 digits (the 13th, the check digit, is computed)"));
    }
    if (kind == TCodeKind::Code128) {
        // Without the cast, bytes from 128 up would be negative where char is signed and would
        // pass the test.
        if (!std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 128; }))
            return Failed(QStringLiteral("Code 128 takes Latin letters, digits and signs only"));
    }
    // The deleter frees the symbol on every return below, including the failures.
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return Failed(QStringLiteral("Out of memory"));
    symbol->symbology = Symbology(kind);
    symbol->input_mode = UNICODE_MODE;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->scale = 0.5f; // vector units of one module
    if (kind == TCodeKind::Qr)
        symbol->option_1 = int(level) + 1;
    // Text beyond ASCII goes as UTF-8 bytes marked as such (ECI 26), which phone readers decode; left to
    // itself the encoder would pick a national character set (Shift JIS for Cyrillic) that many do not.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 128; });
    if (!ascii && (kind == TCodeKind::Qr || kind == TCodeKind::DataMatrix))
        symbol->eci = 26;
    const int status = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                                                         int(utf8.size()), 0);
    // Statuses below ZINT_ERROR are warnings; the symbol is still made and used.
    if (status >= ZINT_ERROR || !symbol->vector) {
        // Length and digits were checked above, so a failure with 13 digits is put down to the
        // check digit.
        if (kind == TCodeKind::Ean13 && utf8.size() == 13)
            return Failed(QStringLiteral("The 13th digit is not the EAN-13 check digit of the first 12"));
        return Failed(QStringLiteral("The text cannot be encoded: %1").arg(QString::fromLatin1(symbol->errtxt)));
    }
    TBarcode code;
    code.ok = true;
    code.symbolModules = symbol->width;
    const zint_vector *vector = symbol->vector;
    // Vector units are scale × 2 per module.
    const double unit = 2.0 * symbol->scale;
    code.size = QSizeF(vector->width / unit, vector->height / unit);
    for (const zint_vector_rect *r = vector->rectangles; r; r = r->next) {
        // Rectangles of other colours are left out, since bars holds only what is painted dark.
        if (r->colour == -1 || r->colour == 7)
            code.bars.append(QRectF(r->x / unit, r->y / unit, r->width / unit, r->height / unit));
    }
    for (const zint_vector_string *s = vector->strings; s; s = s->next) {
        TBarcode::Label label;
        label.baseline = QPointF(s->x / unit, s->y / unit);
        label.height = s->fsize / unit;
        label.text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        code.labels.append(label);
    }
    return code;
}

void PaintBarcode(QPainter &painter, const TBarcode &code, const QRectF &target, const QColor &dark,
                  const QColor &light)
{
    if (!code.ok || code.size.isEmpty() || target.isEmpty())
        return;
    // The smaller ratio makes both sides fit: 29 × 29 modules in 100 × 58 give k = 2, a 58 × 58
    // box and 21 units free at left and right.
    const double k = std::min(target.width() / code.size.width(), target.height() / code.size.height());
    const QSizeF drawn = code.size * k;
    const QPointF origin(target.left() + (target.width() - drawn.width()) / 2,
                         target.top() + (target.height() - drawn.height()) / 2);
    painter.save();
    // Smoothed edges would leave faint light seams where neighbouring bars touch.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(origin, drawn), light);
    painter.translate(origin);
    painter.scale(k, k);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    for (const QRectF &bar : code.bars)
        painter.drawRect(bar);
    if (!code.labels.isEmpty()) {
        painter.setPen(dark);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        QFont font(QStringLiteral("DejaVu Sans"));
        for (const TBarcode::Label &label : code.labels) {
            // Qt takes only whole pixel sizes above zero, hence the rounding and the floor of 1.
            font.setPixelSize(std::max(1, int(std::lround(label.height * k))));
            painter.save();
            painter.resetTransform();
            painter.setFont(font);
            const QPointF at = origin + label.baseline * k;
            const double width = painter.fontMetrics().horizontalAdvance(label.text);
            // drawText starts at the left end of the baseline, while the label stores its centre.
            painter.drawText(QPointF(at.x() - width / 2, at.y()), label.text);
            painter.restore();
        }
    }
    painter.restore();
}

QImage RenderBarcode(const TBarcode &code, const QSize &pixels, const QColor &dark, const QColor &light)
{
    if (!code.ok || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(light);
    // Whole pixels a module where a module is a pixel or more: every module edge on a pixel edge.
    double k = std::min(pixels.width() / code.size.width(), pixels.height() / code.size.height());
    // For 29 modules in 100 pixels, 3.45 becomes 3, so the code is 87 pixels wide. Below 1 the
    // factor stays fractional, because rounding down would give 0.
    if (k >= 1)
        k = std::floor(k);
    const QSizeF drawn = code.size * k;
    // A whole-pixel origin keeps the module edges on pixel edges: the 13 pixels left over in that
    // example put it at 6, not 6.5.
    const QPointF origin(std::floor((pixels.width() - drawn.width()) / 2), std::floor((pixels.height() - drawn.height()) / 2));
    QPainter painter(&image);
    // The rectangle already has the code's proportions, so PaintBarcode arrives at the same scale
    // and adds no further centring.
    PaintBarcode(painter, code, QRectF(origin, drawn), dark, light);
    painter.end();
    return image;
}

} // namespace vellumo
