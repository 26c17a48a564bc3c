// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/cardrecorder.h"

#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace vellumo {

namespace {

constexpr int kTextLayId = 100;

struct LayerRecord
{
    int id = 0;
    int layId = 0;
    int index = 0;
    QRectF location;
    int alpha = 255;
    bool visible = true;
    // texts
    QString text;
    QString fontName;
    double fontHeight = 72;
    int fontStyle = 0;
    quint32 fill = 0xFF000000u;
    bool contour = false;
    double contourLength = 0;
    quint32 contourColor = 0xFF7F7F7Fu;
    double angle = 0;
    int align = taNone;
    bool spaceReplaces = false;
    qint64 bitmapKey = 0;
    // Shapes and pictures: their class and properties.
    QString objectClass;
    QXmlStreamAttributes extra;
};

struct PageRecord
{
    THistoryNote note;
    int width = 90;
    int height = 50;
    int logoType = 1;
    QList<LayerRecord> layers;
};

int LayIdOf(const TBitmapLayer &layer)
{
    if (dynamic_cast<const TTextLayer *>(&layer))
        return kTextLayId;
    switch (LayerKindOfId(layer.Tag())) {
    case TLayerKind::Picture:
        return 300;
    case TLayerKind::Oval:
        return 500;
    case TLayerKind::Grid:
        return 700;
    case TLayerKind::Line:
        return 800;
    case TLayerKind::Rectangle:
        return 900;
    default:
        return 0;
    }
}

void WriteShape(QXmlStreamWriter &w, const TShapesLayer &s);
void WritePicture(QXmlStreamWriter &w, const TPicturesLayer &p);

void WritePage(QXmlStreamWriter &w, const QString &name, const TPageBC *side, const TCardInfo *info,
               const THistoryNote &note, QHash<qint64, QImage> *bitmaps)
{
    w.writeStartElement(name);
    if (side) {
        w.writeStartElement(QStringLiteral("ActionInf"));
        w.writeAttribute(QStringLiteral("Action"), QString::number(note.Action));
        w.writeAttribute(QStringLiteral("Changed"), QString::number(note.Changed));
        w.writeAttribute(QStringLiteral("Page"), QString::number(note.Page));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("Project"));
        w.writeAttribute(QStringLiteral("Width"), QString::number(info ? info->CardW : 90));
        w.writeAttribute(QStringLiteral("Height"), QString::number(info ? info->CardH : 50));
        w.writeAttribute(QStringLiteral("LogoType"), QString::number(info ? info->LogoType : 1));
        w.writeEndElement();
        int index = 0;
        for (const auto &owned : side->Layers()) {
            const TBitmapLayer &layer = *owned;
            w.writeStartElement(QStringLiteral("Layer"));
            w.writeAttribute(QStringLiteral("ID"), QString::number(layer.Tag()));
            w.writeAttribute(QStringLiteral("LayID"), QString::number(LayIdOf(layer)));
            w.writeAttribute(QStringLiteral("LayerIndex"), QString::number(index++));
            const QRectF r = layer.Location();
            w.writeAttribute(QStringLiteral("Left"), QString::number(r.left(), 'g', 17));
            w.writeAttribute(QStringLiteral("Top"), QString::number(r.top(), 'g', 17));
            w.writeAttribute(QStringLiteral("Right"), QString::number(r.right(), 'g', 17));
            w.writeAttribute(QStringLiteral("Bottom"), QString::number(r.bottom(), 'g', 17));
            w.writeAttribute(QStringLiteral("Alpha"), QString::number(layer.MasterAlpha()));
            w.writeAttribute(QStringLiteral("Visible"),
                             layer.Visible() ? QStringLiteral("1") : QStringLiteral("0"));
            if (const auto *text = dynamic_cast<const TTextLayer *>(&layer)) {
                const TGR32_Text &t = text->Text();
                w.writeAttribute(QStringLiteral("FontName"), t.FontName());
                w.writeAttribute(QStringLiteral("FontHeight"), QString::number(t.FontHeight(), 'g', 17));
                w.writeAttribute(QStringLiteral("FontStyle"), QString::number(int(t.FontStyle())));
                w.writeAttribute(QStringLiteral("Fill"), QString::number(t.FillSolid()));
                w.writeAttribute(QStringLiteral("Contour"),
                                 t.ContureEnable() ? QStringLiteral("1") : QStringLiteral("0"));
                w.writeAttribute(QStringLiteral("ContourLength"),
                                 QString::number(t.ContureLength(), 'g', 17));
                w.writeAttribute(QStringLiteral("ContourColor"), QString::number(t.ContureColor()));
                w.writeAttribute(QStringLiteral("Angle"), QString::number(t.CoreAngle(), 'g', 17));
                w.writeAttribute(QStringLiteral("Align"), QString::number(int(text->PageTextAlign())));
                w.writeAttribute(QStringLiteral("SpaceReplaces"),
                                 text->SpaceReplaces() ? QStringLiteral("1") : QStringLiteral("0"));
                w.writeCharacters(text->OriginalText());
            } else if (bitmaps) {
                if (const auto *shape = dynamic_cast<const TShapesLayer *>(&layer))
                    WriteShape(w, *shape);
                else if (const auto *picture = dynamic_cast<const TPicturesLayer *>(&layer))
                    WritePicture(w, *picture);
                const qint64 key = layer.Bitmap().cacheKey();
                bitmaps->insert(key, layer.Bitmap());
                w.writeAttribute(QStringLiteral("BitmapRef"), QString::number(key));
            }
            w.writeEndElement();
        }
    }
    w.writeEndElement();
}

std::optional<PageRecord> ParsePage(const QString &record, int page)
{
    const QString wanted = page == 0 ? QStringLiteral("PAGE_A") : QStringLiteral("PAGE_B");
    QXmlStreamReader r(record);
    bool inPage = false;
    std::optional<PageRecord> result;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto a = r.attributes();
            if (r.name() == wanted) {
                inPage = true;
            } else if (inPage && r.name() == QLatin1StringView("ActionInf")) {
                result.emplace();
                result->note.Action = static_cast<TActionSave>(a.value(QStringLiteral("Action")).toInt());
                result->note.Changed = a.value(QStringLiteral("Changed")).toInt();
                result->note.Page = a.value(QStringLiteral("Page")).toInt();
            } else if (inPage && result && r.name() == QLatin1StringView("Project")) {
                const int w = a.value(QStringLiteral("Width")).toInt();
                const int h = a.value(QStringLiteral("Height")).toInt();
                result->width = w > 0 ? w : 90;
                result->height = h > 0 ? h : 50;
                result->logoType = a.value(QStringLiteral("LogoType")).toInt();
            } else if (inPage && result && r.name() == QLatin1StringView("Layer")) {
                LayerRecord l;
                l.id = a.value(QStringLiteral("ID")).toInt();
                l.layId = a.value(QStringLiteral("LayID")).toInt();
                l.index = a.value(QStringLiteral("LayerIndex")).toInt();
                l.location = QRectF(QPointF(a.value(QStringLiteral("Left")).toDouble(),
                                            a.value(QStringLiteral("Top")).toDouble()),
                                    QPointF(a.value(QStringLiteral("Right")).toDouble(),
                                            a.value(QStringLiteral("Bottom")).toDouble()));
                l.alpha = a.value(QStringLiteral("Alpha")).toInt();
                l.visible = a.value(QStringLiteral("Visible")) != QLatin1StringView("0");
                l.bitmapKey = a.value(QStringLiteral("BitmapRef")).toLongLong();
                l.objectClass = a.value(QStringLiteral("Class")).toString();
                l.extra = a;
                if (l.layId == kTextLayId) {
                    l.fontName = a.value(QStringLiteral("FontName")).toString();
                    l.fontHeight = a.value(QStringLiteral("FontHeight")).toDouble();
                    l.fontStyle = a.value(QStringLiteral("FontStyle")).toInt();
                    l.fill = a.value(QStringLiteral("Fill")).toUInt();
                    l.contour = a.value(QStringLiteral("Contour")) == QLatin1StringView("1");
                    l.contourLength = a.value(QStringLiteral("ContourLength")).toDouble();
                    l.contourColor = a.value(QStringLiteral("ContourColor")).toUInt();
                    l.angle = a.value(QStringLiteral("Angle")).toDouble();
                    l.align = a.value(QStringLiteral("Align")).toInt();
                    l.spaceReplaces = a.value(QStringLiteral("SpaceReplaces")) == QLatin1StringView("1");
                    l.text = r.readElementText();
                }
                result->layers.append(l);
            }
        } else if (r.isEndElement() && r.name() == wanted) {
            break;
        }
    }
    if (r.hasError() && r.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return std::nullopt;
    return result;
}

void ApplyText(TTextLayer &layer, const LayerRecord &l)
{
    layer.setOriginalText(l.text);
    TGR32_Text &t = layer.Text();
    if (!l.fontName.isEmpty())
        t.setFontName(l.fontName);
    t.setFontHeight(l.fontHeight);
    t.setFontStyle(TFontStyles::fromInt(l.fontStyle));
    t.setFillMode(tfmSolid);
    t.setFillSolid(l.fill);
    t.setContureEnable(l.contour);
    t.setContureLength(l.contourLength);
    t.setContureColor(l.contourColor);
    t.setCoreAngle(l.angle);
    layer.setPageTextAlign(static_cast<TTextAlign>(std::clamp(l.align, 0, 3)));
    layer.setSpaceReplaces(l.spaceReplaces);
    layer.setLocation(QRectF(l.location.topLeft(), QSizeF(1, 1)));
    layer.RepaintText();
}

void ApplyCommon(TBitmapLayer &layer, const LayerRecord &l)
{
    if (l.layId != kTextLayId)
        layer.setLocation(l.location);
    layer.setMasterAlpha(l.alpha);
    layer.setVisible(l.visible);
}

QString Num(double v)
{
    return QString::number(v, 'g', 17);
}

void WriteShape(QXmlStreamWriter &w, const TShapesLayer &s)
{
    QString cls = QStringLiteral("Rectangle");
    if (dynamic_cast<const TShapesLine *>(&s))
        cls = QStringLiteral("Line");
    else if (dynamic_cast<const TShapesOval *>(&s))
        cls = QStringLiteral("Oval");
    w.writeAttribute(QStringLiteral("Class"), cls);
    w.writeAttribute(QStringLiteral("FillType"), QString::number(int(s.FillType())));
    w.writeAttribute(QStringLiteral("FillColor"), QString::number(s.FillColor()));
    w.writeAttribute(QStringLiteral("GradColor1"), QString::number(s.GradientColor1()));
    w.writeAttribute(QStringLiteral("GradColor2"), QString::number(s.GradientColor2()));
    w.writeAttribute(QStringLiteral("GradType"), QString::number(int(s.GradientType())));
    w.writeAttribute(QStringLiteral("Outline"), QString::number(int(s.Outline())));
    w.writeAttribute(QStringLiteral("OutlineWidth"), Num(s.OutlineWidth()));
    w.writeAttribute(QStringLiteral("OutlineType"), QString::number(int(s.OutlineType())));
    w.writeAttribute(QStringLiteral("OutlineColor"), QString::number(s.OutlineColor()));
    w.writeAttribute(QStringLiteral("DashLength"), Num(s.DashLength()));
    w.writeAttribute(QStringLiteral("ShapeAngle"), Num(s.Angle()));
    w.writeAttribute(QStringLiteral("ShapeFix"), QString::number(s.FShapeFix));
    w.writeAttribute(QStringLiteral("ShapePosit"), QString::number(s.FShapePosit));
    if (const auto *line = dynamic_cast<const TShapesLine *>(&s)) {
        w.writeAttribute(QStringLiteral("Arrows"), QString::number(int(line->Arrows().toInt())));
        w.writeAttribute(QStringLiteral("ArrowSize"), Num(line->ArrowSize()));
    } else if (const auto *oval = dynamic_cast<const TShapesOval *>(&s)) {
        w.writeAttribute(QStringLiteral("Circle"), QString::number(int(oval->Circle())));
    } else if (const auto *rect = dynamic_cast<const TShapesRectangle *>(&s)) {
        w.writeAttribute(QStringLiteral("Rounded"), QString::number(int(rect->Rounded())));
        w.writeAttribute(QStringLiteral("Radius"), Num(rect->Radius()));
    }
}

void ApplyShape(TShapesLayer &s, const QXmlStreamAttributes &a)
{
    auto num = [&](const char *name) { return a.value(QLatin1StringView(name)).toDouble(); };
    auto color = [&](const char *name) { return a.value(QLatin1StringView(name)).toUInt(); };
    s.setFillType(static_cast<TFillType>(int(num("FillType"))));
    s.setFillColor(color("FillColor"));
    s.setGradientColor1(color("GradColor1"));
    s.setGradientColor2(color("GradColor2"));
    s.setGradientType(static_cast<TGradientType>(int(num("GradType"))));
    s.setOutline(num("Outline") != 0);
    s.setOutlineWidth(num("OutlineWidth"));
    s.setOutlineType(static_cast<TOutlineType>(int(num("OutlineType"))));
    s.setOutlineColor(color("OutlineColor"));
    s.setDashLength(num("DashLength"));
    s.setAngle(num("ShapeAngle"));
    s.FShapeFix = int(num("ShapeFix"));
    s.FShapePosit = int(num("ShapePosit"));
    if (auto *line = dynamic_cast<TShapesLine *>(&s)) {
        line->setArrows(TArrows::fromInt(int(num("Arrows"))));
        line->setArrowSize(num("ArrowSize"));
    } else if (auto *oval = dynamic_cast<TShapesOval *>(&s)) {
        oval->setCircle(num("Circle") != 0);
    } else if (auto *rect = dynamic_cast<TShapesRectangle *>(&s)) {
        rect->setRounded(num("Rounded") != 0);
        rect->setRadius(num("Radius"));
    }
}

void WritePicture(QXmlStreamWriter &w, const TPicturesLayer &p)
{
    w.writeAttribute(QStringLiteral("Class"), QStringLiteral("Picture"));
    w.writeAttribute(QStringLiteral("Image"), p.Image);
    w.writeAttribute(QStringLiteral("IsCat"), QString::number(int(p.IsCat)));
    w.writeAttribute(QStringLiteral("CatGroup"), p.CatGroup);
    w.writeAttribute(QStringLiteral("IsCrop"), QString::number(int(p.IsCrop)));
    w.writeAttribute(QStringLiteral("CropRect"), QStringLiteral("%1 %2 %3 %4")
                                                     .arg(p.CropRect.x())
                                                     .arg(p.CropRect.y())
                                                     .arg(p.CropRect.width())
                                                     .arg(p.CropRect.height()));
    w.writeAttribute(QStringLiteral("Gray"), QString::number(int(p.IsGrayscale)));
    w.writeAttribute(QStringLiteral("FlipH"), QString::number(int(p.IsFlipH)));
    w.writeAttribute(QStringLiteral("FlipV"), QString::number(int(p.IsFlipV)));
    w.writeAttribute(QStringLiteral("Fixed"), QString::number(int(p.Fixed)));
    w.writeAttribute(QStringLiteral("Fixa"), QString::number(p.Fixa));
    w.writeAttribute(QStringLiteral("AspectProp"), QString::number(int(p.AspectProp)));
    w.writeAttribute(QStringLiteral("IsLogo"), QString::number(int(p.IsLogo)));
}

void ApplyPicture(TPicturesLayer &p, const QXmlStreamAttributes &a)
{
    auto flag = [&](const char *name) { return a.value(QLatin1StringView(name)) == QLatin1StringView("1"); };
    p.Image = a.value(QStringLiteral("Image")).toString();
    p.IsCat = flag("IsCat");
    p.CatGroup = a.value(QStringLiteral("CatGroup")).toString();
    p.IsCrop = flag("IsCrop");
    const QStringList crop = a.value(QStringLiteral("CropRect")).toString().split(QLatin1Char(' '));
    if (crop.size() == 4)
        p.CropRect = QRect(crop[0].toInt(), crop[1].toInt(), crop[2].toInt(), crop[3].toInt());
    p.IsGrayscale = flag("Gray");
    p.IsFlipH = flag("FlipH");
    p.IsFlipV = flag("FlipV");
    p.Fixed = flag("Fixed");
    p.Fixa = a.value(QStringLiteral("Fixa")).toInt();
    p.AspectProp = flag("AspectProp");
    p.IsLogo = flag("IsLogo");
}

const LayerRecord *FindLayer(const PageRecord &page, int id)
{
    for (const LayerRecord &l : page.layers) {
        if (l.id == id)
            return &l;
    }
    return nullptr;
}

} // namespace

QString TCardRecorder::WriteRecord(const THistoryNote &note)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("HistoryRec"));
    WritePage(w, QStringLiteral("PAGE_A"), Side(0), Info(0), note, &mBitmaps);
    WritePage(w, QStringLiteral("PAGE_B"), Side(1), Info(1), note, &mBitmaps);
    w.writeEndElement();
    return text;
}

std::optional<THistoryNote> TCardRecorder::ReadNote(const QString &record, int page)
{
    if (auto parsed = ParsePage(record, page))
        return parsed->note;
    return std::nullopt;
}

void TCardRecorder::RestoreLogoType(const QString &record, int page)
{
    auto parsed = ParsePage(record, page);
    if (TCardInfo *info = Info(page); parsed && info)
        info->LogoType = parsed->logoType;
}

void TCardRecorder::RebuildLayer(const QString &record, int page, int id)
{
    TPageBC *side = Side(page);
    auto parsed = ParsePage(record, page);
    if (!side || !parsed)
        return;
    const LayerRecord *l = FindLayer(*parsed, id);
    if (!l || side->Layers().FindByTag(id))
        return;
    std::unique_ptr<TBitmapLayer> layer;
    if (l->layId == kTextLayId) {
        auto text = std::make_unique<TTextLayer>();
        text->setTag(id);
        ApplyText(*text, *l);
        layer = std::move(text);
    } else if (l->objectClass == QLatin1StringView("Line") || l->objectClass == QLatin1StringView("Oval") ||
               l->objectClass == QLatin1StringView("Rectangle")) {
        std::unique_ptr<TShapesLayer> shape;
        if (l->objectClass == QLatin1StringView("Line"))
            shape = std::make_unique<TShapesLine>();
        else if (l->objectClass == QLatin1StringView("Oval"))
            shape = std::make_unique<TShapesOval>();
        else
            shape = std::make_unique<TShapesRectangle>();
        shape->setTag(id);
        ApplyShape(*shape, l->extra);
        layer = std::move(shape);
    } else if (l->objectClass == QLatin1StringView("Picture")) {
        auto picture = std::make_unique<TPicturesLayer>();
        picture->setTag(id);
        ApplyPicture(*picture, l->extra);
        picture->setBitmap(mBitmaps.value(l->bitmapKey));
        layer = std::move(picture);
    } else if (l->layId != 700) {
        auto other = std::make_unique<TKdBitmapLayer>();
        other->setTag(id);
        other->setBitmap(mBitmaps.value(l->bitmapKey));
        layer = std::move(other);
    } else {
        return;
    }
    ApplyCommon(*layer, *l);
    TBitmapLayer *raw = side->Layers().Insert(l->index, std::move(layer));
    LayerBuilt(raw);
}

void TCardRecorder::ReapplyLayer(const QString &record, int page, int id)
{
    TPageBC *side = Side(page);
    auto parsed = ParsePage(record, page);
    if (!side || !parsed)
        return;
    const LayerRecord *l = FindLayer(*parsed, id);
    TBitmapLayer *layer = side->Layers().FindByTag(id);
    if (!l || !layer)
        return;
    if (auto *text = dynamic_cast<TTextLayer *>(layer); text && l->layId == kTextLayId)
        ApplyText(*text, *l);
    if (auto *shape = dynamic_cast<TShapesLayer *>(layer))
        ApplyShape(*shape, l->extra);
    if (auto *picture = dynamic_cast<TPicturesLayer *>(layer)) {
        ApplyPicture(*picture, l->extra);
        if (picture->Bitmap().cacheKey() != l->bitmapKey && mBitmaps.contains(l->bitmapKey))
            picture->setBitmap(mBitmaps.value(l->bitmapKey));
    }
    ApplyCommon(*layer, *l);
    const int from = side->Layers().IndexOf(layer);
    const int to = std::clamp(l->index, 0, side->Layers().Count() - 1);
    if (from != to)
        side->Layers().Move(from, to);
}

void TCardRecorder::DeleteLayer(int page, int id)
{
    if (TPageBC *side = Side(page)) {
        if (TBitmapLayer *layer = side->Layers().FindByTag(id))
            side->Layers().Remove(layer);
    }
}

void TCardRecorder::GridToBack(int page)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    const int grid = SideId(CardIds::kGrid, page == 1);
    if (TBitmapLayer *layer = side->Layers().FindByTag(grid))
        side->Layers().SendToBack(layer);
}

void TCardRecorder::ClearLayers(int page)
{
    if (TPageBC *side = Side(page))
        side->Layers().Clear();
}

void TCardRecorder::LoadFull(const QString &record)
{
    for (int page = 0; page < 2; ++page) {
        TPageBC *side = Side(page);
        auto parsed = ParsePage(record, page);
        if (!side || !parsed)
            continue;
        if (TCardInfo *info = Info(page)) {
            info->CardW = parsed->width;
            info->CardH = parsed->height;
            info->LogoType = parsed->logoType;
        }
        // Layers this recorder cannot rebuild stay; everything it can is rebuilt in recorded order.
        // The grid stays as the view made it; every object is rebuilt in recorded order.
        for (int i = side->Layers().Count() - 1; i >= 0; --i) {
            if (LayerKindOfId(side->Layers().Items(i)->Tag()) != TLayerKind::Grid)
                side->Layers().Delete(i);
        }
        for (const LayerRecord &l : parsed->layers)
            RebuildLayer(record, page, l.id);
        GridToBack(page);
    }
}

} // namespace vellumo
