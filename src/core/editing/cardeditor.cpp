// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/cardeditor_p.h"

namespace vellumo {

// Adds and copies objects on the two sides of a card (page 0 the front, page 1 the reverse) and
// keeps the undo history in step. An added object gets a place and a free id from its kind's
// range, joins the side's layers, is announced through Emit and is then handed to Record. Record
// decides whether a history entry is written: it drops requests while a history step is loading
// and holds them back during a gesture. Undo, Redo and Original all run through LoadHistoryStep,
// which sets that loading flag. The history works through the recorder, so the recorder is created
// first and outlives it.
TCardEditor::TCardEditor(TCardDocument &document, QObject *parent)
    : QObject(parent), mDoc(document), mRecorder(std::make_unique<Recorder>(*this))
{
    mElapsed.start();
    mHistory = std::make_unique<THistoryManager>(*mRecorder);
    ConnectHistory();
}

TCardEditor::~TCardEditor()
{
    // The history refers to the recorder.
    mHistory.reset();
}

// Needed for every new THistoryManager, since the connections go with the old object.
void TCardEditor::ConnectHistory()
{
    connect(mHistory.get(), &THistoryManager::projectModified, this,
            [this] { mDoc.setProjectModified(true); });
    connect(mHistory.get(), &THistoryManager::stateChanged, this, &TCardEditor::historyStateChanged);
}

void TCardEditor::setShownPage(int page)
{
    // Page 1 is accepted only while the document's Imagb() holds; any other request shows page 0.
    mShownPage = page == 1 && mDoc.Imagb() ? 1 : 0;
}

// May be null, so callers check the result before using it.
TPageBC *TCardEditor::Side(int page) const
{
    return mDoc.Side(page == 1);
}

int TCardEditor::SideMargin(int page) const
{
    // A copy of the geometry: the side's own border replaces the margin here to be converted to
    // pixels, and the document's geometry stays as it is.
    CardGeometry geometry = mDoc.Geometry();
    geometry.marginMm = mDoc.Card(page == 1).Borders;
    return geometry.SafeMarginPixels();
}

// Finds a place that does not hide an earlier object of the same kind. The wanted place is
// returned unchanged when its corner is free; otherwise the object moves diagonally, one step more
// at each try. An object already on the side is passed as self, or it would block its own place.
QRectF TCardEditor::NewObjectPlace(int page, const QRectF &place, TLayerKind kind,
                                   const TBitmapLayer *self) const
{
    const TPageBC *side = Side(page);
    if (!side)
        return place;
    // A step the eye sees at every zoom: 2 mm.
    const double step = std::max(1.0, std::round(2.0 * mDoc.Geometry().dpi / 25.4));
    const QSize canvas = side->CanvasSize();
    const int margin = SideMargin(page);
    const QRectF safe(margin, margin, canvas.width() - 2.0 * margin, canvas.height() - 2.0 * margin);
    const QRectF r = place.normalized();
    const auto taken = [&](QPointF corner) {
        for (const auto &other : side->Layers()) {
            if (other.get() == self || LayerKindOfId(other->Tag()) != kind)
                continue;
            const QPointF d = other->Location().normalized().topLeft() - corner;
            // Corners nearer than half a step on both axes count as the same place. At 300 dpi the
            // step is 24 pixels, so a corner 11 pixels off both ways is taken and one 12 pixels
            // off is free.
            if (std::abs(d.x()) < step / 2 && std::abs(d.y()) < step / 2)
                return true;
        }
        return false;
    };
    // On an axis where the object is larger than the safe area it keeps its place.
    const auto along = [step](double start, double low, double room, int k) {
        if (room < 0)
            return start;
        // With less than a pixel to move in, the object sits at the low edge.
        if (room < 1)
            return low;
        // Wraps round inside the free room. With start 100, low 20, room 90, step 24 and k 1, the
        // offset is 104 mod 91 = 13, and the object goes to 33.
        const double offset = std::fmod(start - low + k * step, room + 1);
        // fmod keeps the sign of its first argument, so a start before the safe area can give a
        // negative offset: -26 with room 90 becomes 65.
        return low + (offset < 0 ? offset + room + 1 : offset);
    };
    if (!taken(r.topLeft()))
        return place;
    // Enough tries for every object a kind may hold, with room for places taken by moved objects.
    for (int k = 1; k <= 64; ++k) {
        const QPointF corner(along(r.left(), safe.left(), safe.width() - r.width(), k),
                             along(r.top(), safe.top(), safe.height() - r.height(), k));
        if (!taken(corner))
            return QRectF(corner, r.size());
    }
    // No free corner was found, so the object goes to the wanted place and overlaps another.
    return place;
}

int TCardEditor::PageOf(const TBitmapLayer *layer) const
{
    // A null layer, or one on neither side, falls through to -1.
    for (int page = 0; page < 2; ++page) {
        if (const TPageBC *side = Side(page); side && layer && side->Layers().IndexOf(layer) >= 0)
            return page;
    }
    return -1;
}

qint64 TCardEditor::Now() const
{
    // A clock that has been set takes the place of the timer, which counts milliseconds from the
    // constructor.
    return mClock ? mClock() : mElapsed.elapsed();
}

void TCardEditor::Emit(TCardChange::What what, int page, int tag)
{
    Q_EMIT changed(TCardChange{what, page, tag});
}

// History -------------------------------------------------------------------------------------------

void TCardEditor::NewHistory()
{
    mHistory = std::make_unique<THistoryManager>(*mRecorder);
    ConnectHistory();
    // State left from the old history must not reach the new one: a pending record would otherwise
    // be written by the next EndGesture.
    mNudgeTag = -1;
    mPending = false;
    // The first record holds the card as it stands before any edit.
    mHistory->NewRecord(asSideCreate, 0, 0);
    // Comes after the record, because the projectModified signal of the history sets this flag to
    // true.
    mDoc.setProjectModified(false);
    Q_EMIT historyStateChanged(mHistory->CanUndo(), mHistory->CanRedo());
}

void TCardEditor::Record(TActionSave action, int changed)
{
    // While a step loads, changes come from the history itself and must not be recorded as new
    // edits.
    if (mHistoryLoad)
        return;
    // A gesture gives at most one record: a later request overwrites an earlier one, so the last
    // action names it.
    if (mGestureDepth > 0) {
        mPending = true;
        mPendingAction = action;
        mPendingChanged = changed;
        return;
    }
    mNudgeTag = -1;
    mHistory->NewRecord(action, changed, mShownPage);
}

void TCardEditor::BeginGesture()
{
    // Gestures nest, and only the outermost EndGesture writes the record. Each call needs its
    // EndGesture, or records stay held back.
    ++mGestureDepth;
}

void TCardEditor::EndGesture()
{
    // An EndGesture without a beginning is ignored, so the depth cannot go below 0.
    if (mGestureDepth == 0)
        return;
    if (--mGestureDepth > 0 || !mPending)
        return;
    // The depth is 0 by now, so Record writes the entry instead of holding it back again.
    mPending = false;
    Record(mPendingAction, mPendingChanged);
}

void TCardEditor::Undo()
{
    if (mHistory->CanUndo())
        LoadHistoryStep([this] { mHistory->Undo(); });
}

void TCardEditor::Redo()
{
    if (mHistory->CanRedo())
        LoadHistoryStep([this] { mHistory->Redo(); });
}

void TCardEditor::Original()
{
    LoadHistoryStep([this] { mHistory->Original(); });
}

void TCardEditor::LoadHistoryStep(const std::function<void()> &step)
{
    // Sent before the step, so that the selection is let go before the layers change.
    Q_EMIT deselectRequested();
    {
        // The flag covers just the step and is restored at the end of the block, even when the
        // step throws.
        const QScopedValueRollback guard(mHistoryLoad, true);
        step();
    }
    mNudgeTag = -1;
    SyncContactRecords();
    // Tag 0 with What::Card announces a change of the whole card, not of one layer.
    Emit(TCardChange::What::Card, mShownPage, 0);
}

// Adding objects ------------------------------------------------------------------------------------

TCardEditor::AddResult TCardEditor::Insert(int page, std::unique_ptr<TBitmapLayer> layer, int minId,
                                           int maxId, int lastId)
{
    TPageBC *side = Side(page);
    if (!side)
        return {};
    const bool reverse = page == 1;
    const int id = GetFreeItemVal(side->Layers(), SideId(minId, reverse), SideId(maxId, reverse));
    // An id past the last one means the range is full. The layer is then destroyed with its
    // pointer, and nothing is announced or recorded.
    if (id > SideId(lastId, reverse))
        return {nullptr, true};
    return InsertAs(page, std::move(layer), id);
}

int TCardEditor::FreePictureId(int page, bool logo) const
{
    const TPageBC *side = Side(page);
    if (!side)
        return 0;
    using namespace CardIds;
    const bool reverse = page == 1;
    const int logoId = SideId(kPictureFirst, reverse);
    const bool logoFree = !side->Layers().FindByTag(logoId);
    // A logo can take no other id than its own; 0 says that it is in use.
    if (logo)
        return logoFree ? logoId : 0;
    // The first picture id is the logo's (a saved card knows its logo by it): the user's own pictures
    // take the others, and that one only when all the others are taken.
    const int id = GetFreeItemVal(side->Layers(), logoId, SideId(kPictureLast + 1, reverse));
    if (id <= SideId(kPictureLast, reverse))
        return id;
    return logoFree ? logoId : 0;
}

TCardEditor::AddResult TCardEditor::InsertAs(int page, std::unique_ptr<TBitmapLayer> layer, int id)
{
    TPageBC *side = Side(page);
    if (!side)
        return {};
    // FreePictureId gives 0 when no id is left, which is reported as a full side.
    if (id <= 0)
        return {nullptr, true};
    layer->setTag(id);
    // Ownership passes to the side's layers here; the pointer in the result does not own the
    // object.
    TBitmapLayer *added = side->Layers().Add(std::move(layer));
    Emit(TCardChange::What::LayerAdded, page, id);
    // Recorded last, so that the record contains the new layer.
    Record(asLayerCreate, id);
    return {added, false};
}

TTextLayer *CreateTextXY(TPageBC &side, double x, int tag, const QString &text, double y)
{
    // The layer belongs to the side from this point on, so a caller checks for a free id before
    // calling.
    auto *layer = side.Layers().Create<TTextLayer>();
    layer->setTag(tag);
    layer->setOriginalText(text);
    TGR32_Text &t = layer->Text();
    t.setFillMode(tfmSolid);
    t.setFillSolid(0xFF000000u);
    t.setContureEnable(false);
    t.setContureLength(0);
    t.setContureColor(0xFF7F7F7Fu);
    t.setCoreAngle(0);
    t.setFontStyle({});
    layer->setMasterAlpha(255);
    // The box of 1 by 1 gives just the corner; AddText reads the location back after the text has
    // been painted.
    layer->setLocation(QRectF(x, y, 1, 1));
    layer->RepaintText();
    return layer;
}

TCardEditor::AddResult TCardEditor::AddText(int page, QPointF P)
{
    TPageBC *side = Side(page);
    if (!side)
        return {};
    const bool reverse = page == 1;
    using namespace CardIds;
    const int id = GetFreeItemVal(side->Layers(), SideId(kFreeTextFirst - 1, reverse),
                                  SideId(kFreeTextLast + 1, reverse));
    // Checked before the text is created, because CreateTextXY puts it on the side at once.
    if (id > SideId(kFreeTextLast, reverse))
        return {nullptr, true};
    TTextLayer *layer = CreateTextXY(*side, P.x() - 100, id, Tr(TCaption::CAPTION_DEFAULT_TEXT), P.y() - 50);
    // The layer is already among those searched, so it is passed as self.
    layer->setLocation(NewObjectPlace(page, layer->Location(), TLayerKind::FreeText, layer));
    // The layer did not pass through InsertAs, so the change and the record are made here, in the
    // same order.
    Emit(TCardChange::What::LayerAdded, page, id);
    Record(asLayerCreate, id);
    return {layer, false};
}

namespace {

// What every new shape shares: clipped to the canvas, free, opaque.
void InitShape(TShapesLayer &shape, const QRectF &location)
{
    shape.setCropped(true);
    shape.FShapeFix = FixedPositionCodes::kFileFree;
    shape.setOpacity(255);
    shape.setLocation(location);
}

} // namespace

TCardEditor::AddResult TCardEditor::AddRectangle(int page, QPointF P)
{
    auto rect = std::make_unique<TShapesRectangle>();
    rect->setFillType(ftSolid);
    rect->setFillColor(Color32(0x004080FF));
    rect->setOutline(true);
    rect->setOutlineWidth(2);
    rect->setOutlineColor(0xFF000000u);
    rect->setRounded(false);
    rect->FShapePosit = 1;
    // A box of 400 by 240 pixels centred on P.
    InitShape(*rect, NewObjectPlace(page, QRectF(P - QPointF(200, 120), P + QPointF(200, 120)),
                                    TLayerKind::Rectangle));
    using namespace CardIds;
    // The search limits lie one id outside the range at both ends; the last argument is the
    // highest id that may be used.
    return Insert(page, std::move(rect), kRectangleFirst - 1, kRectangleLast + 1, kRectangleLast);
}

TCardEditor::AddResult TCardEditor::AddOval(int page, QPointF P)
{
    auto oval = std::make_unique<TShapesOval>();
    oval->setFillType(ftGradient);
    oval->setGradientColor1(0xFF0000FFu);
    oval->setGradientColor2(0xFFFFFFFFu);
    oval->setOutline(true);
    oval->setOutlineWidth(3);
    oval->setOutlineColor(0xFF000000u);
    oval->setCircle(false);
    oval->FShapePosit = 0;
    InitShape(*oval,
              NewObjectPlace(page, QRectF(P - QPointF(200, 120), P + QPointF(200, 120)), TLayerKind::Oval));
    using namespace CardIds;
    return Insert(page, std::move(oval), kOvalFirst - 1, kOvalLast + 1, kOvalLast);
}

TCardEditor::AddResult TCardEditor::AddLine(int page, int type)
{
    // Needed here for the canvas size, while the rectangle and the oval leave the check of the
    // side to Insert.
    TPageBC *side = Side(page);
    if (!side)
        return {};
    auto line = std::make_unique<TShapesLine>();
    line->setOutlineWidth(6);
    line->setAngle(0);
    line->setOutline(true);
    line->setOutlineColor(0xFF000000u);
    line->FShapePosit = 0;
    // Type 0 is a dashed line, type 1 a plain solid one and type 2 a solid one with an arrow head.
    line->setOutlineType(type == 0 ? otDashed : otSolid);
    line->setDashLength(type == 1 ? 0 : 50);
    // The head at the end point: the arrow points right, as the command's icon shows.
    line->setArrows(type == 2 ? TArrows(akTail) : TArrows());
    line->setArrowSize(type == 2 ? 100 : 2);
    InitShape(*line, NewObjectPlace(page, Selection::FitIntoCentre(QSizeF(1600, 200), side->CanvasSize()),
                                    TLayerKind::Line));
    using namespace CardIds;
    return Insert(page, std::move(line), kLineFirst - 1, kLineLast + 1, kLineLast);
}

TCardEditor::AddResult TCardEditor::AddPicture(int page, const QString &fileName)
{
    TPageBC *side = Side(page);
    // A missing file gives an empty result, unlike a full side, which sets the second field.
    if (!side || !QFileInfo(fileName).isFile())
        return {};
    // The range is checked before the picture is decoded: a full side costs no reading.
    const int id = FreePictureId(page, mAddingLogo);
    if (id <= 0)
        return {nullptr, true};
    auto picture = std::make_unique<TPicturesLayer>();
    // Stored as an absolute path, so that it does not depend on the current folder.
    picture->Image = QFileInfo(fileName).absoluteFilePath();
    picture->IsCat = false;
    picture->CatGroup.clear();
    picture->IsCrop = false;
    picture->IsGrayscale = false;
    picture->IsFlipH = false;
    picture->IsFlipV = false;
    picture->Fixa = FixedPositionCodes::kFileFree;
    picture->AspectProp = true;
    // Nothing has been added or announced yet, so a picture that cannot be built leaves the card
    // unchanged.
    if (!picture->RebuildBitmap(TPictureSources{mProgramFolder, {}}) || picture->Bitmap().isNull())
        return {};
    picture->setMasterAlpha(255);
    // The placement needs the size of the bitmap, so it follows the decoding.
    picture->setLocation(NewObjectPlace(
        page, Selection::PicturePlacement(picture->Bitmap().size(), side->CanvasSize()), TLayerKind::Picture));
    return InsertAs(page, std::move(picture), id);
}

namespace {

// The ids a copy of an object of this kind may take (face ids) and the ids whose largest it follows.
struct CopyRange
{
    int first = 0;    // the lowest id a copy takes
    int last = 0;     // the highest
    int scanFrom = 0; // ids counted when looking for the largest
    int scanTo = 0;
};

// Gives the id range for copies of a kind, or nothing for a kind that Duplicate does not copy.
std::optional<CopyRange> CopyRangeOf(TLayerKind kind)
{
    using namespace CardIds;
    switch (kind) {
    case TLayerKind::ContactText:
    case TLayerKind::FreeText:
        // Contact-field texts count too: their copies are free texts.
        return CopyRange{kFreeTextFirst, kFreeTextLast, kContactFirst, kFreeTextLast};
    case TLayerKind::Picture:
        // The last picture id is kept for the logo.
        return CopyRange{kPictureFirst, kPictureLast - 1, kPictureFirst - 1, kPictureLast};
    case TLayerKind::Oval:
        return CopyRange{kOvalFirst, kOvalLast, kOvalFirst - 1, kOvalLast + 1};
    case TLayerKind::Line:
        return CopyRange{kLineFirst, kLineLast, kLineFirst - 1, kLineLast + 1};
    case TLayerKind::Rectangle:
        return CopyRange{kRectangleFirst, kRectangleLast, kRectangleFirst - 1, kRectangleLast + 1};
    default:
        return std::nullopt;
    }
}

} // namespace

TCardEditor::AddResult TCardEditor::Duplicate(TBitmapLayer *layer)
{
    const int page = PageOf(layer);
    if (page < 0)
        return {};
    const TLayerKind kind = LayerKindOfId(layer->Tag());
    // A map is refused with a flag of its own, so that the caller can tell it from a full range.
    if (kind == TLayerKind::Map)
        return {nullptr, false, true};
    const auto range = CopyRangeOf(kind);
    if (!range)
        return {};
    const bool reverse = page == 1;
    TPageBC *side = Side(page);
    int largest = 0;
    for (const auto &other : side->Layers()) {
        const int face = FaceId(other->Tag());
        // The ids of the two sides are compared as face ids, and just those of the object's own
        // side count.
        if (IsReverseId(other->Tag()) == reverse && face >= range->scanFrom && face <= range->scanTo)
            largest = std::max(largest, face);
    }
    // The copy follows the largest id in use, and gaps below it are not filled. With contact texts
    // alone on the side, the largest lies below the range and the copy starts at its first id.
    const int newFace = std::max(largest + 1, range->first);
    // So the range counts as full once its last id is in use, even when lower ids are free.
    if (newFace > range->last)
        return {nullptr, true};
    const int newId = SideId(newFace, reverse);

    // The copy is built from a record of the card in which the object's element carries the new id, so
    // it has every property the history keeps, exactly as undo would bring it back.
    TProjectFile file;
    file.SimploXML().LoadFromString(mRecorder->WriteRecord(THistoryNote{asLayerCreate, newId, mShownPage}));
    TElementDocXML *pageElement =
        file.GetElementXML(page == 1 ? QStringLiteral("PAGE_B") : QStringLiteral("PAGE_A"), file.GetRoot());
    TElementDocXML *element =
        pageElement ? file.GetElementXML(QString::number(FaceId(layer->Tag())), pageElement) : nullptr;
    if (!element)
        return {};
    // Renamed in the temporary record, not in the card; the original object keeps its id.
    element->Name = QString::number(newFace);
    mRecorder->RebuildLayer(file.SimploXML().AsString(), page, newId);
    TBitmapLayer *copy = side->Layers().FindByTag(newId);
    if (!copy)
        return {};
    TLayerCollection &layers = side->Layers();
    // The copy moves to the end of the side's layers, whatever position the rebuilding gave it.
    layers.Move(layers.IndexOf(copy), layers.Count() - 1);
    // The record carries the original's fixed position too; the copy gives it up, as it is shifted
    // below.
    SetFixedPositionOf(*copy, TFixedPosition::None);
    if (auto *text = dynamic_cast<TTextLayer *>(copy); text && text->SpaceReplaces()) {
        // A wrapped text keeps its words one to a line.
        QString words = text->OriginalText();
        // The pair is replaced first so that it gives one space, not two.
        words.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        // Trimmed before the spaces become line breaks, so no empty line is left at either end: "
        // red car " gives "red" and "car" on two lines.
        text->setOriginalText(words.trimmed().replace(u' ', u'\n'));
        text->RepaintText();
    }
    const double offset = dynamic_cast<TTextLayer *>(copy) ? 20 : 10;
    // The shift keeps the copy from covering the original exactly: 20 pixels for a text, 10 for
    // other kinds.
    copy->setLocation(copy->Location().translated(offset, offset));
    Emit(TCardChange::What::LayerAdded, page, newId);
    // Recorded after the move, the text change and the shift, so that one undo step covers the
    // finished copy.
    Record(asLayerCreate, newId);
    return {copy, false};
}

} // namespace vellumo
