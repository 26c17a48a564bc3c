// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the program's icon (a business card in front of a second one) and the icon of its project files
// (a page with the card on it) as SVG, renders them as PNG at the sizes desktops ask for, and writes the
// files in the freedesktop "hicolor" theme layout with a record of their checksums (run by hand; the
// output is committed under data/Resources/icons/hicolor/ and data/LICENSES/).
//
//   QT_QPA_PLATFORM=offscreen vellumo-make-icons <hicolor folder> <licence record file>

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
// Below this size the drawing keeps fewer, bolder lines so that it stays legible.
constexpr int kFullDetailFrom = 48;

const char *const kOutline = "#1d3557";
const char *const kBack = "#2a6fb5";
const char *const kBand = "#f28c28";
const char *const kLines = "#3d4f63";

QString Svg(const QString &body)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                          "viewBox=\"0 0 256 256\">\n") +
           body + QStringLiteral("</svg>\n");
}

// A card of 90 x 50 proportions whose top-left corner is (x, y) and width w, in 256-unit icon space:
// white face, an orange band on the left with a round logo, and lines of text on the right.
QString Card(double x, double y, double w, bool full)
{
    const double h = w * 50.0 / 90.0;
    const double r = w * 0.07;
    const double stroke = full ? w * 0.03 : w * 0.06;
    const double band = w * 0.32;
    QString s;
    QTextStream out(&s);
    out.setRealNumberPrecision(4);
    out << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h << "\" rx=\""
        << r << "\" fill=\"#ffffff\"/>\n";
    // The band follows the card's rounded left corners (a path: SVG Tiny has no clipping).
    out << "  <path d=\"M " << x + r << ' ' << y << " H " << x + band << " V " << y + h << " H " << x + r
        << " A " << r << ' ' << r << " 0 0 1 " << x << ' ' << y + h - r << " V " << y + r << " A " << r << ' '
        << r << " 0 0 1 " << x + r << ' ' << y << " Z\" fill=\"" << kBand << "\"/>\n";
    out << "  <circle cx=\"" << x + band / 2 << "\" cy=\"" << y + h / 2 << "\" r=\"" << band * 0.28
        << "\" fill=\"#ffffff\"/>\n";
    const double left = x + band + w * 0.09;
    const double right = x + w - w * 0.09;
    struct Line
    {
        double top, height, length;
    };
    const Line fullLines[] = {{0.20, 0.13, 1.0}, {0.45, 0.08, 0.75}, {0.62, 0.08, 0.9}, {0.79, 0.08, 0.6}};
    const Line smallLines[] = {{0.24, 0.16, 1.0}, {0.58, 0.14, 0.7}};
    const auto draw = [&](const Line &line) {
        out << "  <rect x=\"" << left << "\" y=\"" << y + h * line.top << "\" width=\""
            << (right - left) * line.length << "\" height=\"" << h * line.height << "\" rx=\""
            << h * line.height / 2 << "\" fill=\"" << kLines << "\"/>\n";
    };
    if (full) {
        for (const Line &line : fullLines)
            draw(line);
    } else {
        for (const Line &line : smallLines)
            draw(line);
    }
    out << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h << "\" rx=\""
        << r << "\" fill=\"none\" stroke=\"" << kOutline << "\" stroke-width=\"" << stroke << "\"/>\n";
    return s;
}

// The program: a second card, tilted, behind the first.
QString ProgramIcon(bool full)
{
    const double w = 224;
    const double h = w * 50.0 / 90.0;
    QString back;
    QTextStream out(&back);
    out << "  <g transform=\"rotate(-12 128 128)\">\n"
        << "    <rect x=\"" << 128 - w / 2 + 6 << "\" y=\"" << 128 - h / 2 - 34 << "\" width=\"" << w
        << "\" height=\"" << h << "\" rx=\"" << w * 0.07 << "\" fill=\"" << kBack << "\" stroke=\""
        << kOutline << "\" stroke-width=\"" << (full ? w * 0.03 : w * 0.06) << "\"/>\n"
        << "  </g>\n";
    return Svg(back + Card(128 - w / 2, 128 - h / 2 + 28, w, full));
}

// A project file: a page with a folded corner and the card on it.
QString ProjectIcon(bool full)
{
    const double stroke = full ? 7 : 12;
    QString page;
    QTextStream out(&page);
    out << "  <path d=\"M 40 12 H 168 L 216 60 V 244 H 40 Z\" fill=\"#ffffff\" stroke=\"" << kOutline
        << "\" stroke-width=\"" << stroke << "\" stroke-linejoin=\"round\"/>\n"
        << "  <path d=\"M 168 12 V 60 H 216\" fill=\"#dfe9f5\" stroke=\"" << kOutline << "\" stroke-width=\""
        << stroke << "\" stroke-linejoin=\"round\"/>\n";
    return Svg(page + Card(full ? 24 : 14, full ? 112 : 104, full ? 208 : 228, full));
}

QImage Render(const QString &svg, int size)
{
    QSvgRenderer renderer(svg.toUtf8());
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray Png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vellumo-make-icons <hicolor folder> <licence record file>\n");
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    struct Icon
    {
        QString context;
        QString name;
        QString (*draw)(bool full);
    };
    const Icon icons[] = {
        {QStringLiteral("apps"), QStringLiteral("vellumo"), &ProgramIcon},
        {QStringLiteral("mimetypes"), QStringLiteral("application-x-vellumo-project"), &ProjectIcon}};
    QStringList record;
    record << QStringLiteral("Program and project-file icons: data/Resources/icons/hicolor/") << QString()
           << QStringLiteral("Generated by tools/makeicons.cpp (vellumo-make-icons), GPL-3.0-or-later, "
                             "the project's own drawing.")
           << QString()
           << QStringLiteral("sha256                                                            file");
    bool ok = true;
    const auto put = [&](const QString &relative, const QByteArray &bytes) {
        ok = Write(root + u'/' + relative, bytes) && ok;
        record << QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) +
                      QStringLiteral("  Resources/icons/hicolor/") + relative;
    };
    for (const Icon &icon : icons) {
        put(QStringLiteral("scalable/%1/%2.svg").arg(icon.context, icon.name), icon.draw(true).toUtf8());
        for (int size : kSizes) {
            const QImage image = Render(icon.draw(size >= kFullDetailFrom), size);
            put(QStringLiteral("%1x%1/%2/%3.png").arg(size).arg(icon.context, icon.name), Png(image));
        }
    }
    ok = Write(QFile::decodeName(argv[2]), (record.join(u'\n') + u'\n').toUtf8()) && ok;
    if (!ok)
        std::fprintf(stderr, "could not write every file\n");
    return ok ? 0 : 1;
}
