// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writes the blank card the editor opens at start ("Data/Blank/5.prgi") and its wizard thumbnail
// ("5.jpg"): a white 90 x 50 mm card with the eleven contact texts laid out as a business card. The card
// is stored as a one-side file without contact values, so the texts show whatever the user's contact
// fields hold; the thumbnail is drawn with the field captions in their place.
//
//   vellumo-make-blank <folder>

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"
#include "card/textlayer.h"
#include "card/units.h"
#include "persist/cardschema.h"
#include "persist/cardunits.h"
#include "persist/cardwriter.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/projectmanager.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>

using namespace vellumo;

namespace {

struct BlankText
{
    int id;
    int posY;       // 1/300 of the card height
    int size;       // 1/10000 of the card height
    TTextAlign pin; // left or right margin
    bool bold;
    bool italic;
    TColor32 color;
    const char16_t *caption; // shown in the thumbnail only
};

constexpr TColor32 kInk = 0xFF202020;
constexpr TColor32 kAccent = 0xFF1F4E8C;
constexpr TColor32 kGrey = 0xFF606060;

// Company block on the left at the top, the person on the right in the middle, addresses in two
// columns at the bottom.
constexpr BlankText kTexts[] = {
    {CardIds::kCompany, 24, 800, taLeft, true, false, kAccent, u"Название компании"},
    {CardIds::kSlogan, 62, 480, taLeft, false, true, kGrey, u"Слоган компании"},
    {CardIds::kDescription, 88, 420, taLeft, false, false, kGrey, u"Описание деятельности"},
    {CardIds::kPerson, 132, 680, taRight, true, false, kInk, u"Имя сотрудника"},
    {CardIds::kJob, 164, 440, taRight, false, false, kGrey, u"Должность"},
    {CardIds::kAddress, 210, 400, taLeft, false, false, kInk, u"Адрес компании"},
    {CardIds::kPhone1, 236, 400, taLeft, false, false, kInk, u"Телефон 1"},
    {CardIds::kPhone2, 262, 400, taLeft, false, false, kInk, u"Телефон 2"},
    {CardIds::kSite, 210, 400, taRight, false, false, kInk, u"Сайт"},
    {CardIds::kEmail, 236, 400, taRight, false, false, kInk, u"E-mail"},
    {CardIds::kInfo, 262, 400, taRight, false, false, kInk, u"Дополнительная информация"},
};

void placeTexts(TCardDocument &doc, bool withCaptions)
{
    TPageBC &side = doc.Imaga();
    side.Layers().Clear();
    const QSize canvas = side.CanvasSize();
    const CardGeometry &g = doc.Geometry();
    const int inset = Units::MmToPixels(doc.CardA().Borders + g.bleedMm, g.dpi);
    // Texts are created in contact-field order, so the stacking order matches what the reader builds.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        for (const BlankText &t : kTexts) {
            if (t.id != id)
                continue;
            auto *layer = side.Layers().Create<TTextLayer>();
            layer->setTag(t.id);
            layer->setOriginalText(withCaptions ? QString::fromUtf16(t.caption) : QString());
            TGR32_Text &text = layer->Text();
            text.setFontHeight(CardUnits::UnitsToTextSize(t.size, canvas.height(), 0, g.dpi));
            TFontStyles style;
            if (t.bold)
                style |= fsBold;
            if (t.italic)
                style |= fsItalic;
            text.setFontStyle(style);
            text.setFillMode(tfmSolid);
            text.setFillSolid(t.color);
            text.setCoreHAlign(t.pin == taRight ? tahRight : tahLeft);
            layer->setPageTextAlign(t.pin);
            layer->setLocation(QRectF(inset, CardUnits::UnitsToPosition(t.posY, canvas.height(), 0), 1, 1));
            layer->RepaintText();
            const QSizeF size = layer->Location().size();
            const double left = t.pin == taRight ? canvas.width() - inset - size.width() : inset;
            layer->setLocation(QRectF(QPointF(left, layer->Location().top()), size));
        }
    }
}

bool writeBlank(const QString &fileName, const TCardDocument &doc)
{
    try {
        // The stored numbers must not depend on the locale of whoever runs the generator.
        WriteCardContainer(fileName, doc, TCardFileKind::Template, QLocale::c());
        return true;
    } catch (const TFileError &error) {
        QTextStream(stderr) << error.message() << '\n';
        return false;
    }
}

bool writeThumbnail(const QString &fileName, const TCardDocument &doc)
{
    RenderContext context;
    context.geometry = doc.Geometry();
    if (!FlattenSave(doc.Imaga(), context))
        return false;
    return SavePreviewJpeg(ProjectPreview(context.sideImage), fileName);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: vellumo-make-blank <folder>\n";
        return 2;
    }
    const QString folder = args.at(1);
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot create " << folder << '\n';
        return 1;
    }

    TCardDocument doc; // 90 x 50 mm, white, 3 mm margin, no bleed
    CleanCard(doc.CardA());
    doc.Imaga().Background().Margins = Units::RoundHalfEven(doc.CardA().Borders);

    placeTexts(doc, false);
    if (!writeBlank(QDir(folder).filePath(QStringLiteral("5.prgi")), doc))
        return 1;
    placeTexts(doc, true);
    if (!writeThumbnail(QDir(folder).filePath(QStringLiteral("5.jpg")), doc))
        return 1;
    return 0;
}
