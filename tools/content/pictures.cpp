// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace library {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cubic ease with zero slope at both ends, so neighbouring noise cells join without a visible
// crease. It maps 0..1 onto itself (0.25 gives 0.15625) but does not clamp: an input of 2 gives
// -4, so callers bring their value into 0..1 first.
double Smooth(double t)
{
    return t * t * (3 - 2 * t);
}

// Value noise on a lattice of `period` cells across `size` pixels: the lattice wraps, so the picture tiles.
double PeriodicNoise(double x, double y, int size, int period, std::uint32_t seed)
{
    // With size 512 and period 4 a cell is 128 pixels wide. The division is done in double, so a
    // period that doesn't divide the size, such as 3, still wraps exactly at the edge.
    const double cell = double(size) / period;
    const double fx = x / cell;
    const double fy = y / cell;
    // Floor rather than a plain cast, so a negative coordinate lands in the cell to its left and
    // the fraction below stays within 0..1.
    const int ix = int(std::floor(fx));
    const int iy = int(std::floor(fy));
    const double tx = Smooth(fx - ix);
    const double ty = Smooth(fy - iy);
    auto at = [&](int cx, int cy) {
        // C++ gives a negative remainder for a negative operand, hence the second step: with
        // period 4, cell -1 becomes -1, then 3. Cell 4 becomes 0, which is how the last column
        // blends back into the first.
        const int wx = ((cx % period) + period) % period;
        const int wy = ((cy % period) + period) % period;
        return Unit(std::uint32_t(wx), std::uint32_t(wy), seed);
    };
    // Bilinear blend: a is the upper edge of the cell, b the lower one, and ty moves between them.
    // As the corners come from Unit, the result stays within 0..1 too.
    const double a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const double b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

// Sum of octaves, 0..1; periodic in both directions over `size` pixels.
double Fbm(double x, double y, int size, int period, int octaves, std::uint32_t seed)
{
    double sum = 0;
    double amplitude = 0.5;
    double total = 0;
    // Each octave doubles the number of cells and halves the weight, so period 4 with 6 octaves
    // runs from 4 to 128 cells. Doubling keeps the cell count whole, which the wrap needs. The
    // seed moves on per octave so that the layers don't repeat one lattice at different scales.
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * PeriodicNoise(x, y, size, period << o, seed + std::uint32_t(o) * 7919u);
        total += amplitude;
        amplitude *= 0.5;
    }
    // Dividing by the weights used keeps the range at 0..1 for any octave count: two octaves add
    // up to 0.75. At least one octave is needed, or the divisor is zero.
    return sum / total;
}

// Linear blend from a at 0 to b at 1. Clamping t lets callers overshoot on purpose to get flat
// areas of pure a or b. Alpha isn't carried over: the result is opaque, so a caller that wants
// transparency sets it afterwards.
QColor Mix(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Takes the hue in degrees and the other two on Qt's 0..255 scale. The hue wraps, so callers can
// add an offset freely: 340 + 50 becomes 30.
QColor Hsl(int h, int s, int l)
{
    return QColor::fromHsl(((h % 360) + 360) % 360, std::clamp(s, 0, 255), std::clamp(l, 0, 255));
}

// Returns false when the writer fails. The folder has to exist already, since the writer doesn't
// create it. JPEG stores no alpha, so the image is brought to an opaque format first.
bool SaveJpeg(const QImage &image, const QString &path, int quality)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    return writer.write(image.convertToFormat(QImage::Format_RGB32));
}

// ---------------------------------------------------------------- textures (512 x 512, seamless)

constexpr int kTile = 512;

// Base layer for textures made of one noise field between two colours. It tiles because the noise
// wraps at kTile, the same length as the image side.
QImage Field(const QColor &a, const QColor &b, std::uint32_t seed, int period, int octaves, double contrast)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        // RGB32 holds one 32-bit QRgb per pixel, which is what makes this cast valid. Another
        // image format would need different access.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x) {
            const double n = Fbm(x, y, kTile, period, octaves, seed);
            // Contrast stretches the noise around its middle: at 2.2, n = 0.5 stays 0.5, 0.7
            // becomes 0.94, and 0.75 becomes 1.05, which Mix cuts to pure b.
            line[x] = Mix(a, b, 0.5 + (n - 0.5) * contrast).rgb();
        }
    }
    return img;
}

// Lays broad, soft mottling first and then adds per-pixel grain on top, reading each pixel back
// from the first pass.
QImage Paper(const QColor &base, std::uint32_t seed)
{
    QImage img = Field(base.lighter(104), base.darker(108), seed, 4, 6, 2.2);
    // Fine fibres.
    for (int y = 0; y < kTile; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x) {
            // Gives -5 up to just under +5. One value serves all three channels, so the grain
            // changes brightness and hardly the tint. The altered seed keeps it independent of the
            // noise drawn by Field.
            const double grain = (Unit(std::uint32_t(x), std::uint32_t(y), seed ^ 0xA5A5u) - 0.5) * 10;
            QColor c = QColor::fromRgb(line[x]);
            line[x] =
                qRgb(std::clamp(int(c.red() + grain), 0, 255), std::clamp(int(c.green() + grain), 0, 255),
                     std::clamp(int(c.blue() + grain), 0, 255));
        }
    }
    return img;
}

// Weaves two sets of sine threads at right angles and mixes in per-pixel noise; the sum decides
// how far each pixel moves from base to the darker shade.
QImage Linen(const QColor &base, std::uint32_t seed)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    const QColor dark = base.darker(118);
    for (int y = 0; y < kTile; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x) {
            // Threads: 128 per tile each way, their strength varying along the thread.
            const double warp = 0.5 + 0.5 * std::sin(2 * kPi * x * 128 / kTile);
            const double weft = 0.5 + 0.5 * std::sin(2 * kPi * y * 128 / kTile);
            const double slub = PeriodicNoise(x, y * 0.0 + x * 0.0 + y, kTile, 64, seed);
            // Swapped coordinates and another seed give the warp its own variation. The lattice
            // has the same period in both directions, so the swap still tiles.
            const double slubX = PeriodicNoise(y, x, kTile, 64, seed + 3);
            // The weights add up to 1 and each factor lies in 0..1, so t never needs the clamp in
            // Mix.
            const double t = 0.35 * warp * slubX + 0.35 * weft * slub +
                             0.3 * Unit(std::uint32_t(x), std::uint32_t(y), seed);
            line[x] = Mix(base, dark, t).rgb();
        }
    }
    return img;
}

QImage Wood(const QColor &light, const QColor &dark, std::uint32_t seed)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x) {
            const double n = Fbm(x, y, kTile, 4, 4, seed);
            // Grain runs along x: 9 rings per tile, bent by the noise.
            const double v = std::sin(2 * kPi * (9.0 * y / kTile + 2.5 * n));
            // 64 cells make specks of 8 pixels, with a second octave at 4; this breaks up the
            // smooth bands of the rings.
            const double fine = Fbm(x, y, kTile, 64, 2, seed + 11);
            const double t = 0.55 * (0.5 + 0.5 * v) + 0.45 * fine;
            line[x] = Mix(light, dark, t).rgb();
        }
    }
    return img;
}

QImage Marble(const QColor &base, const QColor &vein, std::uint32_t seed)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x) {
            const double n = Fbm(x, y, kTile, 4, 6, seed);
            // Veins lie where the sine crosses zero, so v is the distance from a vein. A step of
            // one tile in x or y adds 2 whole cycles, which keeps the diagonal seamless; the noise
            // term bends the lines by up to 3 cycles.
            const double v = std::abs(std::sin(2 * kPi * (2.0 * (x + y) / kTile + 3.0 * n)));
            // The high power thins the veins: v = 0 gives 1, v = 0.1 about 0.53, v = 0.5 only
            // about 0.016. A higher exponent makes them thinner.
            const double t = std::pow(1 - v, 6);
            QColor c = Mix(base, base.darker(110), Fbm(x, y, kTile, 8, 3, seed + 5));
            line[x] = Mix(c, vein, t * 0.85).rgb();
        }
    }
    return img;
}

QImage Watercolour(const QColor &a, const QColor &b, std::uint32_t seed)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x) {
            const double n = Fbm(x, y, kTile, 3, 5, seed);
            const double edge = Fbm(x, y, kTile, 16, 3, seed + 9);
            // Noise up to 0.35 gives pure a, from about 0.68 on pure b, with a soft change
            // between; n = 0.5 gives about 0.43. The clamp has to come before Smooth, whose curve
            // turns back outside 0..1.
            QColor c = Mix(a, b, Smooth(std::clamp((n - 0.35) * 3.0, 0.0, 1.0)));
            // Between 35 and 60 percent white goes over the colour, varied by the finer noise, so
            // the result is always paler than a and b.
            line[x] = Mix(c, Qt::white, 0.35 + 0.25 * edge).rgb();
        }
    }
    return img;
}

QImage Waves(const QColor &a, const QColor &b, int count, std::uint32_t seed)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x) {
            // Count bands run down the tile and are bent sideways by two full waves across it;
            // both numbers must be whole for the edges to match. The bend is 0.12 of a band: with
            // 8 bands of 64 pixels, about 8 pixels up or down.
            const double s =
                std::sin(2 * kPi * (count * double(y) / kTile + 0.12 * std::sin(2 * kPi * 2 * x / kTile)));
            const double n = Fbm(x, y, kTile, 8, 2, seed);
            // The terms reach at most 0.5 + 0.4 + 0.1, and at least 0, so the blend spans the two
            // colours without being cut off.
            line[x] = Mix(a, b, 0.5 + 0.4 * s + (n - 0.5) * 0.2).rgb();
        }
    }
    return img;
}

// Geometric tiles drawn with the painter on an exact lattice that divides the tile.
QImage Geometric(int kind, const QColor &bg, const QColor &fg)
{
    QImage img(kTile, kTile, QImage::Format_RGB32);
    img.fill(bg);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fg);
    // Eight cells of 64 pixels. An even number is needed by the checks and the scales, whose rows
    // alternate: an odd one would put two equal rows next to each other at the seam.
    const int n = 8;
    const double c = double(kTile) / n;
    // The loops run one cell past each edge, so a shape that crosses the border is drawn on both
    // sides and meets itself when the tile repeats.
    for (int j = -1; j <= n; ++j) {
        for (int i = -1; i <= n; ++i) {
            const double x = i * c;
            const double y = j * c;
            switch (kind) {
            case 0: // dots
                p.drawEllipse(QPointF(x + c / 2, y + c / 2), c * 0.14, c * 0.14);
                break;
            case 1: // checks
                // The test also holds for the extra row and column at -1: an odd negative sum
                // leaves -1, not 0.
                if ((i + j) % 2 == 0)
                    p.drawRect(QRectF(x, y, c, c));
                break;
            case 2: { // diamonds
                QPainterPath d;
                d.moveTo(x + c / 2, y + c * 0.1);
                d.lineTo(x + c * 0.9, y + c / 2);
                d.lineTo(x + c / 2, y + c * 0.9);
                d.lineTo(x + c * 0.1, y + c / 2);
                d.closeSubpath();
                p.drawPath(d);
                break;
            }
            case 3: // diagonal stripes
                // One stripe covers the full height, so it is drawn once per column rather than in
                // each row.
                if (j == -1) {
                    QPainterPath s;
                    s.moveTo(x, 0);
                    s.lineTo(x + c / 2, 0);
                    s.lineTo(x + c / 2 + kTile, kTile);
                    s.lineTo(x + kTile, kTile);
                    s.closeSubpath();
                    p.drawPath(s);
                    // A stripe moves right by a whole tile on its way down. The copy one tile to
                    // the left fills the lower left half that the first leaves empty.
                    QPainterPath s2 = s.translated(-kTile, 0);
                    p.drawPath(s2);
                }
                break;
            case 4: { // chevrons
                QPainterPath v;
                // Both ends of the stroke are at the same height, so neighbouring cells join into
                // one zigzag line.
                v.moveTo(x, y + c * 0.3);
                v.lineTo(x + c / 2, y + c * 0.7);
                v.lineTo(x + c, y + c * 0.3);
                p.strokePath(v, QPen(fg, c * 0.12));
                break;
            }
            case 5: // rings
                // Rings are outlines: the pen does the drawing and the brush is off. Both are set
                // back afterwards to the filled style chosen before the loop.
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(fg, c * 0.06));
                p.drawEllipse(QPointF(x + c / 2, y + c / 2), c * 0.32, c * 0.32);
                p.setPen(Qt::NoPen);
                p.setBrush(fg);
                break;
            case 6: { // triangles
                QPainterPath t;
                t.moveTo(x + c / 2, y + c * 0.2);
                t.lineTo(x + c * 0.85, y + c * 0.8);
                t.lineTo(x + c * 0.15, y + c * 0.8);
                t.closeSubpath();
                p.drawPath(t);
                break;
            }
            case 7: // plus signs
                p.drawRect(QRectF(x + c * 0.44, y + c * 0.25, c * 0.12, c * 0.5));
                p.drawRect(QRectF(x + c * 0.25, y + c * 0.44, c * 0.5, c * 0.12));
                break;
            case 8: // scales
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(fg, c * 0.05));
                // Circles as wide as a cell touch their neighbours, and odd rows are shifted by
                // half a cell. Row -1 leaves a remainder of -1 and so is shifted like row 7, which
                // it repeats.
                p.drawEllipse(QPointF(x + (j % 2 == 0 ? 0 : c / 2), y), c / 2, c / 2);
                p.setPen(Qt::NoPen);
                p.setBrush(fg);
                break;
            default: // grid lines
                // Each cell draws only its top and left line; the other two come from its
                // neighbours.
                p.drawRect(QRectF(x, y, c, c * 0.04));
                p.drawRect(QRectF(x, y, c * 0.04, c));
                break;
            }
        }
    }
    // The painter has to release the image before the image is handed to the caller.
    p.end();
    return img;
}

// ---------------------------------------------------------------- backgrounds (2400 x 1334)

constexpr int kBgW = 2400;
constexpr int kBgH = 1334;

// Three-colour gradient along an angle in radians, bent by broad noise. It also serves as the base
// layer for Bokeh, WaveBands and GeometricBg, which paint over it.
QImage Gradient(const QColor &a, const QColor &b, const QColor &c, double angle, std::uint32_t seed)
{
    QImage img(kBgW, kBgH, QImage::Format_RGB32);
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    // Length of the picture measured along the gradient's direction, so that t runs from 0 to 1
    // between opposite corners at any angle. At angle 0 it is the width, 2400, and t is simply x /
    // 2400.
    const double span = std::abs(dx) * kBgW + std::abs(dy) * kBgH;
    for (int y = 0; y < kBgH; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kBgW; ++x) {
            double t = ((x - kBgW / 2.0) * dx + (y - kBgH / 2.0) * dy) / span + 0.5;
            // Shifts t by up to 0.125 either way, so the colour bands curve instead of running
            // straight. The result can leave 0..1, which the clamps below catch.
            t += (Fbm(x, y, 2048, 3, 3, seed) - 0.5) * 0.25;
            // The first half goes from a to b, the second from b to c. Both give b at t = 0.5, so
            // there is no jump; t = 0.25 is an even mix of a and b.
            const QColor m = t < 0.5 ? Mix(a, b, Smooth(std::clamp(t * 2, 0.0, 1.0)))
                                     : Mix(b, c, Smooth(std::clamp(t * 2 - 1, 0.0, 1.0)));
            // A little grain against banding in print.
            const int g = int((Unit(std::uint32_t(x), std::uint32_t(y), seed) - 0.5) * 4);
            line[x] = qRgb(std::clamp(m.red() + g, 0, 255), std::clamp(m.green() + g, 0, 255),
                           std::clamp(m.blue() + g, 0, 255));
        }
    }
    return img;
}

QImage Bokeh(const QColor &a, const QColor &b, const QColor &light, std::uint32_t seed)
{
    QImage img = Gradient(a, Mix(a, b, 0.5), b, 0.6, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        // The second argument picks a separate random value for each property of disc i, here 1 to
        // 4. Using the same number twice would tie two properties together.
        const double x = Unit(std::uint32_t(i), 1, seed) * kBgW;
        const double y = Unit(std::uint32_t(i), 2, seed) * kBgH;
        const double r = 30 + Unit(std::uint32_t(i), 3, seed) * 170;
        QRadialGradient g(QPointF(x, y), r);
        QColor c = light;
        c.setAlphaF(float(0.08 + 0.22 * Unit(std::uint32_t(i), 4, seed)));
        QColor edge = c;
        // The disc keeps 60 percent of its opacity until 85 percent of the radius and then fades
        // out, which gives a soft but still visible rim.
        edge.setAlphaF(c.alphaF() * 0.6f);
        g.setColorAt(0, c);
        g.setColorAt(0.85, edge);
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    p.end();
    return img;
}

QImage WaveBands(const QColor &bg, const QColor &wave, bool bottom, std::uint32_t seed)
{
    QImage img = Gradient(bg.lighter(106), bg, bg.darker(104), 1.2, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Painted from the back to the front: each band starts 9 percent of the height further toward
    // the edge and covers part of the one before. Base lines go from 827 to 1187 pixels of 1334.
    for (int k = 0; k < 4; ++k) {
        const double base = kBgH * (0.62 + 0.09 * k);
        const double amp = 50 + 30 * Unit(std::uint32_t(k), 7, seed);
        const double phase = 2 * kPi * Unit(std::uint32_t(k), 8, seed);
        const double freq = 1.2 + 0.8 * Unit(std::uint32_t(k), 9, seed);
        QPainterPath path;
        path.moveTo(0, bottom ? kBgH : 0);
        // The step must divide the width: 2400 / 20 puts the last point exactly on the right edge,
        // where the closing line starts.
        for (int x = 0; x <= kBgW; x += 20) {
            const double yy = base + amp * std::sin(2 * kPi * freq * x / kBgW + phase);
            // For bands at the top the same curve is mirrored vertically, and the path closes
            // along the upper edge instead of the lower.
            path.lineTo(x, bottom ? yy : kBgH - yy);
        }
        path.lineTo(kBgW, bottom ? kBgH : 0);
        path.closeSubpath();
        // k / 3.0 runs from 0 to 1 over the four bands, from the lightened shade at the back to
        // the full one in front. The opacity is set after Mix, which returns an opaque colour.
        QColor c = Mix(wave.lighter(140), wave, k / 3.0);
        c.setAlphaF(0.55f + 0.15f * float(k) / 3);
        p.setBrush(c);
        p.drawPath(path);
    }
    p.end();
    return img;
}

QImage LowPoly(const QColor &a, const QColor &b, std::uint32_t seed)
{
    QImage img(kBgW, kBgH, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int nx = 16;
    const int ny = 9;
    const double cx = double(kBgW) / nx;
    const double cy = double(kBgH) / ny;
    // The corner depends only on i, j and the seed, so adjoining cells compute the same point and
    // their triangles meet without gaps or overlaps.
    auto pt = [&](int i, int j) {
        // Corners on the border don't move off it, so the mesh covers the whole picture. Inner
        // ones move up to 35 percent of a cell, 52.5 of 150 pixels, so two neighbours in a row
        // can't pass each other.
        double jx =
            (i == 0 || i == nx) ? 0 : (Unit(std::uint32_t(i), std::uint32_t(j), seed) - 0.5) * cx * 0.7;
        double jy =
            (j == 0 || j == ny) ? 0 : (Unit(std::uint32_t(i), std::uint32_t(j), seed + 1) - 0.5) * cy * 0.7;
        return QPointF(i * cx + jx, j * cy + jy);
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const QPointF p00 = pt(i, j), p10 = pt(i + 1, j), p01 = pt(i, j + 1), p11 = pt(i + 1, j + 1);
            const QPointF tris[2][3] = {{p00, p10, p11}, {p00, p11, p01}};
            for (int t = 0; t < 2; ++t) {
                const QPointF m = (tris[t][0] + tris[t][1] + tris[t][2]) / 3;
                const double g = (m.x() / kBgW) * 0.7 + (m.y() / kBgH) * 0.3;
                // The index i * 2 + t is unique within a row, so both halves of a cell get their
                // own shade, up to 0.125 off the gradient at the triangle's centre.
                QColor c =
                    Mix(a, b, g + (Unit(std::uint32_t(i * 2 + t), std::uint32_t(j), seed + 2) - 0.5) * 0.25);
                // An outline in the fill colour covers the thin lines that antialiasing would
                // otherwise leave between adjoining triangles.
                p.setPen(QPen(c, 1.5));
                p.setBrush(c);
                p.drawPolygon(tris[t], 3);
            }
        }
    }
    p.end();
    return img;
}

QImage GeometricBg(int kind, const QColor &bg, const QColor &fg, std::uint32_t seed)
{
    QImage img = Gradient(bg, bg.lighter(103), bg.darker(103), 0.3, seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor c = fg;
    // Four motifs taken in turn, so the eight pictures made by WriteBackgrounds use each twice,
    // with other hues.
    switch (kind % 4) {
    case 0: // corner triangles
        c.setAlphaF(0.9f);
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(kBgW, 0), QPointF(kBgW, kBgH * 0.75), QPointF(kBgW * 0.62, 0)}));
        c.setAlphaF(0.5f);
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(kBgW, kBgH), QPointF(kBgW, kBgH * 0.3), QPointF(kBgW * 0.7, kBgH)}));
        break;
    case 1: // circles at the edge
        for (int i = 0; i < 3; ++i) {
            c.setAlphaF(0.25f + 0.2f * float(i));
            p.setBrush(c);
            // The circles share a centre just outside the lower right corner and shrink from about
            // 1000 to 467 pixels. They lie on top of each other, so the colour grows denser toward
            // the corner.
            const double r = kBgH * (0.75 - 0.2 * i);
            p.drawEllipse(QPointF(kBgW * 1.02, kBgH * 1.05), r, r);
        }
        break;
    case 2: // diagonal stripes on the left
        for (int i = 0; i < 6; ++i) {
            c.setAlphaF(0.15f + 0.12f * float(i % 3));
            p.setBrush(c);
            // Stripes 70 pixels wide start every 130 and lean 700 to the right on the way up. The
            // first starts outside the picture, which leaves no empty corner at the lower left.
            const double x = -200 + i * 130;
            p.drawPolygon(QPolygonF(
                {QPointF(x, kBgH), QPointF(x + 70, kBgH), QPointF(x + 70 + 700, 0), QPointF(x + 700, 0)}));
        }
        break;
    default: // hexagon scatter
        for (int i = 0; i < 18; ++i) {
            const double x = kBgW * (0.55 + 0.45 * Unit(std::uint32_t(i), 1, seed));
            const double y = kBgH * Unit(std::uint32_t(i), 2, seed);
            const double r = 60 + 120 * Unit(std::uint32_t(i), 3, seed);
            c.setAlphaF(float(0.15 + 0.4 * Unit(std::uint32_t(i), 4, seed)));
            p.setBrush(c);
            QPolygonF hex;
            for (int k = 0; k < 6; ++k)
                hex << QPointF(x + r * std::cos(kPi / 3 * k), y + r * std::sin(kPi / 3 * k));
            p.drawPolygon(hex);
        }
        break;
    }
    p.end();
    return img;
}

// A large picture from a noise field at a lower resolution, scaled up smoothly (cheap and soft).
QImage Soft(const QImage &small)
{
    // The size is forced rather than kept in proportion: a picture of 800 x 445 would scale to a
    // height of 1335, one row more than the backgrounds have.
    return small.scaled(kBgW, kBgH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Mixes the three inputs into 32 bits using unsigned arithmetic, where overflow wraps by
// definition. It keeps no state, so equal inputs give equal pictures on each run; changing a
// constant changes all the noise built on it.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Takes the low 24 bits of the hash and divides by 2^24, which a double holds exactly. The result
// can be 0 but never reaches 1.
double Unit(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    return double(Hash(x, y, seed) & 0xFFFFFFu) / double(0x1000000);
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    auto lum = [](const QColor &c) {
        // Undoes the sRGB curve of a channel, because luminance has to be summed from linear
        // light.
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = lum(a);
    const double lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Draws each family in turn and returns one entry per picture in drawing order. The name in an
// entry has no folder or extension; the file on disk is that name plus .jpg.
std::vector<TextureSpec> WriteTextures(const QString &folder)
{
    QDir().mkpath(folder);
    std::vector<TextureSpec> out;
    auto put = [&](const QImage &img, const QString &name, const QString &category) {
        SaveJpeg(img, QDir(folder).filePath(name + u".jpg"), 88);
        out.push_back({name, category});
    };
    const QColor papers[] = {QColor(0xF6, 0xF1, 0xE6), QColor(0xEF, 0xE6, 0xD2), QColor(0xF2, 0xF2, 0xEF),
                             QColor(0xE6, 0xEE, 0xF2), QColor(0xF3, 0xE4, 0xE4), QColor(0xE4, 0xEE, 0xE0),
                             QColor(0xD9, 0xC8, 0xA9)};
    // The loop count is written out and must match the array. Seeds start at a new hundred for
    // each family, so no two pictures share a base seed.
    for (int i = 0; i < 7; ++i)
        put(Paper(papers[i], 100 + std::uint32_t(i)),
            QStringLiteral("paper-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("paper"));
    const QColor linens[] = {QColor(0xE9, 0xE2, 0xD3), QColor(0xD6, 0xDD, 0xE3), QColor(0xC9, 0xB8, 0x9A),
                             QColor(0x4A, 0x55, 0x68), QColor(0xE3, 0xD2, 0xD6)};
    for (int i = 0; i < 5; ++i)
        put(Linen(linens[i], 200 + std::uint32_t(i)),
            QStringLiteral("linen-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("linen"));
    const QColor woods[][2] = {{QColor(0xD9, 0xB0, 0x7A), QColor(0x9C, 0x6A, 0x3A)},
                               {QColor(0xB5, 0x7F, 0x4E), QColor(0x6B, 0x40, 0x22)},
                               {QColor(0xEA, 0xD3, 0xAE), QColor(0xBF, 0x9A, 0x6A)},
                               {QColor(0x7A, 0x4E, 0x32), QColor(0x3E, 0x25, 0x16)},
                               {QColor(0xC8, 0xC2, 0xB6), QColor(0x8C, 0x84, 0x76)}};
    for (int i = 0; i < 5; ++i)
        put(Wood(woods[i][0], woods[i][1], 300 + std::uint32_t(i)),
            QStringLiteral("wood-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("wood"));
    const QColor marbles[][2] = {{QColor(0xF4, 0xF4, 0xF2), QColor(0x8A, 0x8A, 0x90)},
                                 {QColor(0xF1, 0xEA, 0xE0), QColor(0xB0, 0x8C, 0x5A)},
                                 {QColor(0x2A, 0x2C, 0x30), QColor(0xD8, 0xD8, 0xD8)},
                                 {QColor(0xE6, 0xEF, 0xEA), QColor(0x3F, 0x7A, 0x5E)},
                                 {QColor(0xF3, 0xE6, 0xE8), QColor(0xA0, 0x60, 0x70)}};
    for (int i = 0; i < 5; ++i)
        put(Marble(marbles[i][0], marbles[i][1], 400 + std::uint32_t(i)),
            QStringLiteral("marble-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("marble"));
    const QColor waters[][2] = {{QColor(0x9E, 0xC9, 0xE8), QColor(0xE8, 0xA6, 0xC0)},
                                {QColor(0xB8, 0xE0, 0xC8), QColor(0xF2, 0xD4, 0x8A)},
                                {QColor(0xC3, 0xB5, 0xE6), QColor(0x8F, 0xD3, 0xE0)},
                                {QColor(0xF4, 0xB6, 0x8E), QColor(0xF2, 0xE0, 0x9E)},
                                {QColor(0x8F, 0xB8, 0xDE), QColor(0x5E, 0x8C, 0xC4)}};
    for (int i = 0; i < 5; ++i)
        put(Watercolour(waters[i][0], waters[i][1], 500 + std::uint32_t(i)),
            QStringLiteral("watercolour-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("watercolour"));
    const QColor waves[][2] = {{QColor(0xE4, 0xF1, 0xF8), QColor(0xBF, 0xDD, 0xEE)},
                               {QColor(0xF6, 0xEC, 0xE0), QColor(0xE6, 0xD2, 0xB8)},
                               {QColor(0x1E, 0x3A, 0x5C), QColor(0x2C, 0x50, 0x7A)}};
    for (int i = 0; i < 3; ++i)
        put(Waves(waves[i][0], waves[i][1], 8 + 4 * i, 600 + std::uint32_t(i)),
            QStringLiteral("waves-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("waves"));
    const QColor geo[][2] = {{QColor(0xFA, 0xFA, 0xF7), QColor(0xE2, 0xE0, 0xD8)},
                             {QColor(0xF0, 0xF4, 0xF8), QColor(0xD4, 0xE0, 0xEC)},
                             {QColor(0xFF, 0xF6, 0xE8), QColor(0xF4, 0xDF, 0xBE)},
                             {QColor(0x24, 0x2A, 0x36), QColor(0x32, 0x3A, 0x4A)},
                             {QColor(0xF7, 0xEE, 0xF0), QColor(0xEB, 0xD3, 0xD9)},
                             {QColor(0xEE, 0xF5, 0xEC), QColor(0xD2, 0xE6, 0xCC)},
                             {QColor(0xF5, 0xF5, 0xF5), QColor(0xE0, 0xE0, 0xE0)},
                             {QColor(0x16, 0x3A, 0x34), QColor(0x22, 0x4C, 0x44)},
                             {QColor(0xFD, 0xF8, 0xEC), QColor(0xEF, 0xE2, 0xC2)},
                             {QColor(0xEC, 0xF0, 0xFA), QColor(0xD0, 0xD9, 0xF0)}};
    // Here i also selects the motif: 0 to 8 have their own case in Geometric, and 9 falls through
    // to the grid lines.
    for (int i = 0; i < 10; ++i)
        put(Geometric(i, geo[i][0], geo[i][1]),
            QStringLiteral("pattern-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("pattern"));
    return out;
}

std::vector<BackgroundSpec> WriteBackgrounds(const QString &folder)
{
    QDir().mkpath(folder);
    std::vector<BackgroundSpec> out;
    // The number is padded to two digits, so the third gradient becomes gradient-03 and names sort
    // in order.
    auto put = [&](const QImage &img, const QString &stem, int n, const QString &category) {
        const QString name = QStringLiteral("%1-%2").arg(stem).arg(n, 2, 10, QLatin1Char('0'));
        SaveJpeg(img, QDir(folder).filePath(name + u".jpg"), 84);
        out.push_back({name, category});
    };
    // Soft gradients: pastel pairs around the colour wheel.
    const int hues[] = {200, 340, 30, 150, 260, 50, 10, 180, 290, 110};
    // Each picture turns the hue by 25 and 50 degrees from its start, and the angle grows from
    // 0.35 to 2.15 radians, so the direction differs from one to the next.
    for (int i = 0; i < 10; ++i) {
        const int h = hues[i];
        put(Gradient(Hsl(h, 150, 235), Hsl(h + 25, 140, 215), Hsl(h + 50, 120, 200), 0.35 + 0.2 * i,
                     1000 + std::uint32_t(i)),
            QStringLiteral("gradient"), i + 1, QStringLiteral("gradient"));
    }
    const int bokehHues[] = {215, 330, 40, 170, 270, 0, 195, 120};
    for (int i = 0; i < 8; ++i) {
        const int h = bokehHues[i];
        // Even indexes give a dark ground with coloured lights, odd ones a pale ground with white
        // lights.
        const bool dark = i % 2 == 0;
        put(Bokeh(dark ? Hsl(h, 120, 40) : Hsl(h, 120, 215),
                  dark ? Hsl(h + 30, 140, 80) : Hsl(h + 30, 130, 190),
                  dark ? Hsl(h + 10, 200, 200) : QColor(Qt::white), 2000 + std::uint32_t(i)),
            QStringLiteral("bokeh"), i + 1, QStringLiteral("bokeh"));
    }
    const int waveHues[] = {205, 180, 15, 265, 140, 345, 40, 225};
    for (int i = 0; i < 8; ++i) {
        const int h = waveHues[i];
        // Bands alternate between the bottom edge, for even indexes, and the top edge.
        put(WaveBands(Hsl(h, 60, 246), Hsl(h, 150, 110), i % 2 == 0, 3000 + std::uint32_t(i)),
            QStringLiteral("waves"), i + 1, QStringLiteral("waves"));
    }
    const int polyHues[] = {210, 160, 280, 20, 330, 190, 45, 240};
    for (int i = 0; i < 8; ++i) {
        const int h = polyHues[i];
        const bool dark = i % 3 == 0;
        put(LowPoly(dark ? Hsl(h, 110, 50) : Hsl(h, 120, 225),
                    dark ? Hsl(h + 35, 130, 100) : Hsl(h + 35, 120, 180), 4000 + std::uint32_t(i)),
            QStringLiteral("lowpoly"), i + 1, QStringLiteral("lowpoly"));
    }
    const int geoHues[] = {210, 0, 140, 30, 270, 190, 330, 90};
    for (int i = 0; i < 8; ++i) {
        const int h = geoHues[i];
        put(GeometricBg(i, Hsl(h, 30, 248), Hsl(h, 150, 120), 5000 + std::uint32_t(i)),
            QStringLiteral("geometric"), i + 1, QStringLiteral("geometric"));
    }
    const QColor waters[][2] = {{QColor(0x9E, 0xC9, 0xE8), QColor(0xE8, 0xA6, 0xC0)},
                                {QColor(0xB8, 0xE0, 0xC8), QColor(0xF2, 0xD4, 0x8A)},
                                {QColor(0xC3, 0xB5, 0xE6), QColor(0x8F, 0xD3, 0xE0)},
                                {QColor(0xF4, 0xB6, 0x8E), QColor(0xF2, 0xE0, 0x9E)},
                                {QColor(0x8F, 0xB8, 0xDE), QColor(0xB6, 0xE3, 0xD4)},
                                {QColor(0xF0, 0xC2, 0xD2), QColor(0xC8, 0xD8, 0xF0)}};
    for (int i = 0; i < 6; ++i) {
        // Drawn as a tile at a third of the size and scaled: the wash stays soft.
        QImage small(800, 445, QImage::Format_RGB32);
        for (int y = 0; y < small.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(small.scanLine(y));
            for (int x = 0; x < small.width(); ++x) {
                // The noise repeats only after 1024 pixels, more than the 800 drawn here, so no
                // repetition shows.
                const double n = Fbm(x, y, 1024, 3, 5, 6000 + std::uint32_t(i));
                const double e = Fbm(x, y, 1024, 12, 3, 6100 + std::uint32_t(i));
                QColor c = Mix(waters[i][0], waters[i][1], Smooth(std::clamp((n - 0.3) * 2.5, 0.0, 1.0)));
                line[x] = Mix(c, Qt::white, 0.3 + 0.3 * e).rgb();
            }
        }
        put(Soft(small), QStringLiteral("watercolour"), i + 1, QStringLiteral("watercolour"));
    }
    const QColor marbles[][2] = {{QColor(0xF4, 0xF4, 0xF2), QColor(0x8A, 0x8A, 0x90)},
                                 {QColor(0xF1, 0xEA, 0xE0), QColor(0xB0, 0x8C, 0x5A)},
                                 {QColor(0x22, 0x24, 0x28), QColor(0xC8, 0xA8, 0x6A)},
                                 {QColor(0xE6, 0xEF, 0xEA), QColor(0x3F, 0x7A, 0x5E)},
                                 {QColor(0xF3, 0xE6, 0xE8), QColor(0xA0, 0x60, 0x70)},
                                 {QColor(0x1C, 0x2A, 0x3A), QColor(0xD8, 0xD8, 0xD8)}};
    for (int i = 0; i < 6; ++i) {
        // Exactly half the final size in both directions. Veins need more detail than the washes
        // above, which are drawn at a third.
        QImage small(1200, 667, QImage::Format_RGB32);
        for (int y = 0; y < small.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(small.scanLine(y));
            for (int x = 0; x < small.width(); ++x) {
                const double n = Fbm(x, y, 1024, 4, 6, 7000 + std::uint32_t(i));
                // These factors needn't be whole, unlike in Marble, because a background is not
                // tiled. Weighting y by 0.6 makes the veins steeper than 45 degrees.
                const double v = std::abs(std::sin(2 * kPi * (1.3 * (x + 0.6 * y) / 1024 + 3.0 * n)));
                const double t = std::pow(1 - v, 7);
                QColor c = Mix(marbles[i][0], marbles[i][0].darker(108),
                               Fbm(x, y, 1024, 8, 3, 7100 + std::uint32_t(i)));
                line[x] = Mix(c, marbles[i][1], t * 0.8).rgb();
            }
        }
        put(Soft(small), QStringLiteral("marble"), i + 1, QStringLiteral("marble"));
    }
    const QColor papers[] = {QColor(0xF6, 0xF1, 0xE6), QColor(0xEF, 0xE6, 0xD2), QColor(0xF2, 0xF2, 0xEF),
                             QColor(0xE6, 0xEE, 0xF2), QColor(0xF3, 0xE4, 0xE4), QColor(0xE4, 0xEE, 0xE0)};
    for (int i = 0; i < 6; ++i) {
        // Drawn at full size, because scaling up would blur the per-pixel grain.
        QImage img(kBgW, kBgH, QImage::Format_RGB32);
        for (int y = 0; y < kBgH; ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < kBgW; ++x) {
                const double n = Fbm(x, y, 2048, 6, 5, 8000 + std::uint32_t(i));
                const double grain =
                    (Unit(std::uint32_t(x), std::uint32_t(y), 8100 + std::uint32_t(i)) - 0.5) * 8;
                const QColor c = Mix(papers[i].lighter(103), papers[i].darker(107), 0.5 + (n - 0.5) * 2.2);
                line[x] =
                    qRgb(std::clamp(int(c.red() + grain), 0, 255), std::clamp(int(c.green() + grain), 0, 255),
                         std::clamp(int(c.blue() + grain), 0, 255));
            }
        }
        put(img, QStringLiteral("paper"), i + 1, QStringLiteral("paper"));
    }
    return out;
}

} // namespace library
