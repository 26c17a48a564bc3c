// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/cardreader.h"

#include "base/largeimage.h"
#include "base/programfolders.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "card/units.h"
#include "persist/cardelements.h"
#include "persist/cardschema.h"
#include "persist/projectfile.h"
#include "templates/programfonts.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vellumo {

using namespace CardElements;
using namespace CardSchema;

namespace {

// Where a contact text is put before its stored values are applied (canvas pixels).
constexpr int kContactTextX = 120;

constexpr std::array<int, 11> kContactTextY = {10, 10, 50, 60, 70, 85, 85, 100, 115, 130, 140};

void readShapes(TProjectFile &file, const TElementDocXML *parent, TPageBC &side, bool reverse,
                const SideFrame &f, std::map<TBitmapLayer *, const TElementDocXML *> &stored)
{
    for (int id = CardIds::kLineFirst; id <= CardIds::kLineLast + 1; ++id) {
        const TElementDocXML *e = layerElement(file, parent, id, kLineLayId);
        if (!e)
            continue;
        auto *line = side.Layers().Create<TShapesLine>();
        line->setTag(SideId(id, reverse));
        applyLine(file, e, *line, f);
        stored[line] = e;
    }
    for (int id = CardIds::kRectangleFirst; id <= CardIds::kRectangleLast + 1; ++id) {
        const TElementDocXML *e = layerElement(file, parent, id, kRectangleLayId);
        if (!e)
            continue;
        auto *rect = side.Layers().Create<TShapesRectangle>();
        rect->setTag(SideId(id, reverse));
        applyFilledShape(file, e, *rect, f);
        stored[rect] = e;
    }
    for (int id = CardIds::kOvalFirst; id <= CardIds::kOvalLast + 1; ++id) {
        const TElementDocXML *e = layerElement(file, parent, id, kOvalLayId);
        if (!e)
            continue;
        auto *oval = side.Layers().Create<TShapesOval>();
        oval->setTag(SideId(id, reverse));
        applyFilledShape(file, e, *oval, f);
        stored[oval] = e;
    }
}

// The background and the pictures of a side are made while the rest of it is built: a second thread paints
// the background onto a canvas of its own, then decodes the pictures' files, largest first (a large photo
// takes longer than all the other objects together), and the side's thread takes what is left once its own
// work is done. The canvas and the layers join the side at the end; until then they belong to no side, and
// each is made by one thread alone, so neither thread touches what the other uses.
class TPictureReading
{
public:
    TPictureReading() = default;
    TPictureReading(const TPictureReading &) = delete;
    TPictureReading &operator=(const TPictureReading &) = delete;
    // A failure of the side's thread must not leave the other thread working on freed layers.
    ~TPictureReading()
    {
        if (mWork.valid())
            mWork.wait();
    }

    // Creates the picture layers (and the map's) from their elements and starts painting the background,
    // which the side's background and card record describe, and reading the pictures' files.
    void start(TProjectFile &file, const TElementDocXML *parent, bool reverse, const SideFrame &f,
               const TPageBC &side, const TCardInfo &card, const CardGeometry &geometry, TSideRole role)
    {
        mProgramFolder = ProgramFolders::programFolder();
        mBackground = std::make_unique<BackgroundJob>(
            BackgroundJob{side.Background(), card, geometry, role, geometry.CanvasSize(), {}});
        std::vector<std::pair<qint64, TPicturesLayer *>> bySize;
        for (int id = CardIds::kPictureFirst; id <= CardIds::kPictureLast; ++id) {
            const TElementDocXML *e = layerElement(file, parent, id, kPictureLayId);
            if (!e)
                continue;
            auto picture = std::make_unique<TPicturesLayer>();
            picture->setTag(SideId(id, reverse));
            if (preparePicture(file, e, *picture, f))
                bySize.emplace_back(QFileInfo(picture->SourcePath(mProgramFolder)).size(), picture.get());
            mLayers.emplace_back(std::move(picture), e);
        }
        // The map picture: the format keeps no map to rebuild, but the picture it showed stays.
        if (const TElementDocXML *e = layerElement(file, parent, CardIds::kMap, kPictureLayId)) {
            auto map = std::make_unique<TMapLayer>();
            map->setTag(SideId(CardIds::kMap, reverse));
            applyMap(file, e, *map, f);
            mLayers.emplace_back(std::move(map), e);
        }
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        mToRead.push_back(nullptr);
        for (const auto &[size, picture] : bySize)
            mToRead.push_back(picture);
        mWork = std::async(std::launch::async, [this] { readRemaining(); });
    }

    // Does what the other thread has not taken, waits for it, gives the side its painted canvas and puts
    // the layers into the side at `index`, in id order. False when there was no memory for a second canvas:
    // the side's own (left unpainted until now) is white and still to be painted.
    bool finish(TPageBC &side, int index, std::map<TBitmapLayer *, const TElementDocXML *> &stored)
    {
        if (mWork.valid()) {
            readRemaining();
            mWork.get();
        }
        const bool painted = !mBackground->canvas.isNull() || side.Canvas().isNull();
        if (!mBackground->canvas.isNull()) {
            side.Canvas() = std::move(mBackground->canvas);
            side.CanvasChanged();
        } else if (!painted) {
            side.Canvas().fill(0xFFFFFFFFu);
        }
        for (auto &[layer, e] : mLayers) {
            TBitmapLayer *added = side.Layers().Insert(index++, std::move(layer));
            stored[added] = e;
        }
        mLayers.clear();
        return painted;
    }

private:
    // What the background is painted from, copied when the reading starts.
    struct BackgroundJob
    {
        TBCBackground background;
        TCardInfo card;
        CardGeometry geometry;
        TSideRole role;
        QSize size;
        QImage canvas;
    };

    void readRemaining()
    {
        for (size_t i = mNext++; i < mToRead.size(); i = mNext++) {
            if (mToRead[i])
                readPictureBitmap(*mToRead[i], mProgramFolder);
            else
                paintBackground();
        }
    }

    // The side's canvas as CreateNewProject makes it, painted as SetVisaBack paints it.
    void paintBackground()
    {
        BackgroundJob &job = *mBackground;
        job.canvas = NewImage(job.size.expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
        PaintBackground(job.canvas, job.background, job.card, job.geometry, job.role);
    }

    QString mProgramFolder;
    std::vector<std::pair<std::unique_ptr<TPicturesLayer>, const TElementDocXML *>> mLayers;
    std::unique_ptr<BackgroundJob> mBackground;
    // The work: the background (null) first, then the pictures to read, largest file first; and the next
    // one not yet taken by either thread.
    std::vector<TPicturesLayer *> mToRead;
    std::atomic<size_t> mNext = 0;
    std::future<void> mWork;
};

void readBack(TProjectFile &file, const TElementDocXML *parent, TPageBC &side, TCardInfo &card,
              CardGeometry &geometry, const TCreateSideOptions &options)
{
    const TElementDocXML *back = file.GetElementXML(S(u"Back"), parent);
    TBCBackground &bg = side.Background();

    card.Borders = file.ReadDouble(back, S(u"Polem"), 3);
    if (!std::isfinite(card.Borders) || card.Borders < 0 || card.Borders > 1000)
        card.Borders = 3;
    bg.Margins = Units::RoundHalfEven(card.Borders);

    const bool hasFrameColor = file.TagExists(back, S(u"FrameColor"));
    const QString frameColor = file.ReadString(back, S(u"FrameColor"), S(u"None"));
    card.UseFrame = hasFrameColor && !SameTextAscii(frameColor.trimmed(), u"None");
    if (card.UseFrame) {
        card.FrameColor = TryStringToColor(frameColor).value_or(0x000000);
        const double backFrame = double(file.ReadInteger(back, S(u"BackFrame"), 1));
        // Millimetres, whatever the resolution the card is read at (the painter converts them).
        card.FrameSize = std::clamp(Units::RoundHalfEven(backFrame), 0, 1000);
    }
    bg.Frame = card.UseFrame;
    bg.FrameColor = card.FrameColor;
    bg.FrameWidth = card.FrameSize;

    const QString kindName = file.ReadString(back, S(u"Kind"), S(u"None")).trimmed();
    int mode = -1;
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (SameTextAscii(kindName, kKindNames[i]))
            mode = int(i);
    }
    const QString legacyFile = file.ReadString(back, S(u"File"), QString());
    // Every picture name is kept, so switching the fill mode back later finds the earlier picture.
    QString texture = file.ReadString(back, S(u"PictureTexture"), QString());
    QString ready = file.ReadString(back, S(u"PictureTemplate"), QString());
    if (mode == bgTexture && texture.isEmpty())
        texture = legacyFile;
    if (mode == bgPictureIn && ready.isEmpty())
        ready = legacyFile;
    card.BGPictureTexture = GalleryPicturePath(kTexturesFolder, texture);
    card.BGPictureTemplate = GalleryPicturePath(kPicturesFolder, ready);
    card.BGPictureUser.clear();
    if (file.TagExists(back, S(u"PictureUser")))
        card.BGPictureUser = storedFile(file, back, S(u"PictureUser"));
    if (card.BGPictureUser.isEmpty() && mode == bgPicture)
        card.BGPictureUser = programPath(legacyFile);
    bg.PictureTexture = card.BGPictureTexture;
    bg.PictureTemplate = card.BGPictureTemplate;
    bg.PictureUser = card.BGPictureUser;

    switch (mode) {
    case bgSolid:
        card.BGType = bgSolid;
        card.BGColor1 = readColor(file, back, S(u"Color"), 0xFFFFFF);
        bg.Color = card.BGColor1;
        break;
    case bgTwoColors:
        card.BGType = bgTwoColors;
        card.BGColor1 = readColor(file, back, S(u"Color1"), 0xFFFFFF);
        card.BGColor2 = readColor(file, back, S(u"Color2"), 0xFFFFFF);
        card.BGStyle = readInt(file, back, S(u"GradType"), 0);
        if (card.BGStyle < 0 || card.BGStyle > kLastTwoColorStyle)
            card.BGStyle = 0;
        bg.Color1 = card.BGColor1;
        bg.Color2 = card.BGColor2;
        bg.ColorFillStyle = card.BGStyle;
        break;
    case bgTexture:
    case bgPictureIn:
    case bgPicture:
        card.BGType = mode;
        break;
    default:
        card.BGType = bgSolid;
        card.BGColor1 = 0xFFFFFF;
        bg.Color = card.BGColor1;
        break;
    }
    bg.FillMode = TFillMode(card.BGType);

    readAdjustments(file, back, bg);

    const int kind = readInt(file, back, S(u"BCkind"), 0);
    if (IsValidCardKind(kind))
        side.setKind(kind);

    const TElementDocXML *flags = file.GetElementXML(S(u"PageTxtEnable"), parent);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        side.setTxtEnable(id, file.ReadBoolean(flags, QString::number(id), true));
    (void)options;
}

// The card size the side is built for.
QSizeF readCardSize(const TProjectFile &file, const TElementDocXML *back, const TCreateSideOptions &options)
{
    const qint64 storedW = file.ReadInteger(back, S(u"Width"), -1);
    const qint64 storedH = file.ReadInteger(back, S(u"Height"), -1);
    if (options.wizardCardSize) {
        bool portrait;
        if (storedW == -1 && storedH == -1)
            portrait = QFileInfo(options.fileFolder).fileName().trimmed().toUpper() == S(u"VERTICAL");
        else
            portrait = storedW < storedH;
        const double large = std::max(options.wizardCardSize->width(), options.wizardCardSize->height());
        const double small = std::min(options.wizardCardSize->width(), options.wizardCardSize->height());
        return portrait ? QSizeF(small, large) : QSizeF(large, small);
    }
    // A missing size is the usual card's; a stored one is kept within what the size dialogs allow, so a
    // file cannot ask for a canvas larger than a card can be.
    const qint64 w = storedW > 0 ? std::min<qint64>(storedW, 100000) : 90;
    const qint64 h = storedH > 0 ? std::min<qint64>(storedH, 100000) : 50;
    return CardLimits::Limited(double(w), double(h));
}

void readTexts(TProjectFile &file, const TElementDocXML *parent, TPageBC &side, const TCardInfo &card,
               bool reverse, const SideFrame &f, int version, double dpi, int inset,
               const TCreateSideOptions &options, std::map<TBitmapLayer *, const TElementDocXML *> &stored)
{
    for (int id = CardIds::kContactFirst; id <= CardIds::kFreeTextLast; ++id) {
        const TElementDocXML *e = file.GetElementXML(QString::number(id), parent);
        const bool contact = id <= CardIds::kContactLast;
        if (!contact && !e)
            continue;
        auto *layer = side.Layers().Create<TTextLayer>();
        layer->setTag(SideId(id, reverse));
        if (contact) {
            const QString *value = card.ContactText(id);
            layer->setOriginalText(value ? *value : QString());
            const int y = kContactTextY[size_t(id - CardIds::kContactFirst)];
            layer->setLocation(QRectF(kContactTextX, y, 1, 1));
        }
        if (e) {
            applyText(file, e, *layer, f, version, dpi, inset, options);
            stored[layer] = e;
        } else {
            // A contact text the file has no look for is drawn in black, so that showing it shows it.
            layer->Text().setFillMode(tfmSolid);
            layer->Text().setFillSolid(0xFF000000u);
            layer->RepaintText();
        }
        if (contact && !side.TxtEnable(id))
            layer->setVisible(false);
    }
}

} // namespace

QString GalleryPicturePath(const QString &galleryFolder, const QString &storedName)
{
    QString name = storedName.trimmed();
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    return ProgramFolders::programFolder() + galleryFolder + name;
}

bool IsDoubleSided(const TProjectFile &file)
{
    return file.ReadBoolean(nullptr, kDoubleSided, false);
}

TCreateSideResult CreateSide(int sideNumber, TProjectFile &file, TPageBC &side, TCardInfo &card,
                             CardGeometry &geometry, const TCreateSideOptions &options)
{
    TCreateSideResult result;
    const bool reverse = sideNumber == 2;
    const TElementDocXML *parent = reverse ? file.GetElementXML(kReverse) : file.GetRoot();
    const TElementDocXML *back = file.GetElementXML(S(u"Back"), parent);

    if (const TElementDocXML *data = file.GetElementXML(S(u"Data"), parent)) {
        for (const ContactTag &tag : kDataOrder)
            *card.ContactText(tag.id) = file.ReadString(data, S(tag.name), S(u"Test")).left(kMaxStoredTextLength);
        result.contactsRead = true;
    }
    if (options.editorContacts) {
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
            *card.ContactText(id) = *options.editorContacts->ContactText(id);
    }

    const QSizeF size = readCardSize(file, back, options);
    card.CardW = int(size.width());
    card.CardH = int(size.height());
    geometry.widthMm = size.width();
    geometry.heightMm = size.height();
    // The bleed decides the canvas size, so it is read before the canvas is made.
    geometry.bleedMm = options.wizardBleedMm ? std::clamp(*options.wizardBleedMm, 0, 100)
                                             : std::clamp(readInt(file, back, S(u"BackObrez"), 0), 0, 100);
    result.version = readInt(file, back, S(u"Ver"), 0);

    readBack(file, parent, side, card, geometry, options);
    if (!reverse)
        geometry.marginMm = card.Borders;

    const QSize canvas = geometry.CanvasSize();
    const SideFrame f{canvas.width(), canvas.height(), Units::CardMmToPixels(geometry.bleedMm, geometry.dpi)};
    TPictureReading pictures;
    pictures.start(file, parent, reverse, f, side, card, geometry, options.role);

    // The other thread paints the background onto a canvas of its own, which replaces this one: its pixels
    // are never written unless that thread had no memory for it.
    CreateNewProject(side, geometry, NewCanvas::Unpainted);
    if (options.loadForEditing) {
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
            if (CardKindHidesContactText(side.Kind(), id))
                side.setTxtEnable(id, false);
        }
    }

    const int inset = Units::MmToPixels(card.Borders + geometry.bleedMm, geometry.dpi);
    std::map<TBitmapLayer *, const TElementDocXML *> stored;
    readShapes(file, parent, side, reverse, f, stored);
    // Pictures come after the shapes and before the texts, as the stacking of files without "LayerIndex"
    // expects.
    const int picturesAt = side.Layers().Count();
    TProgramFonts::WaitForSetUp();
    readTexts(file, parent, side, card, reverse, f, result.version, geometry.dpi, inset, options, stored);
    if (!pictures.finish(side, picturesAt, stored))
        SetVisaBack(side, card, geometry, options.role);
    restoreStacking(file, side, stored);
    return result;
}

} // namespace vellumo
