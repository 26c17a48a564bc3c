// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/cardeditor.h"

#include "card/backgroundpainter.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/gradient.h"
#include "card/gridlayer.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/selectiontransform.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "card/units.h"
#include "history/cardrecorder.h"
#include "map/mapparams.h"
#include "i18n/captions.h"
#include "persist/historyschema.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "pictures/pictureloader.h"

#include <QFileInfo>
#include <QScopedValueRollback>

#include <cmath>
#include <algorithm>
#include <optional>

namespace vellumo {

namespace {
// Declared ahead of the recorder, which calls it when redoing a deleted face; the body stands
// further down, beside the other code that creates and deletes sides.
void MoveReverseToFace(TCardEditor &editor);
} // namespace

// The history's view of the document: it rebuilds sides and layers there and asks the window, through
// the editor's signals, for what only the window does (showing a page, dropping the selection).
class TCardEditor::Recorder : public TCardRecorder
{
public:
    // This runs while the editor is still being constructed, so it binds the reference and reads
    // nothing through it.
    explicit Recorder(TCardEditor &editor) : e(editor) {}

    // Page 1 is the reverse and any other number the face. The reverse may not exist, so callers
    // test the result for null.
    TPageBC *Side(int page) const override { return e.mDoc.Side(page == 1); }
    TCardInfo *Info(int page) const override { return &e.mDoc.Card(page == 1); }
    CardGeometry *Geometry() const override { return &e.mDoc.Geometry(); }
    void BackgroundRestored(int page) override { e.Emit(TCardChange::What::Background, page, 0); }
    void ShowPage(int page) override
    {
        // A history record can name the reverse at a moment when the card has one side; the
        // request is then dropped and the shown page stays.
        if (page == 1 && !e.mDoc.Imagb())
            return;
        // The editor's own page changes before the signal goes out, so whatever listens already
        // finds the new number.
        e.setShownPage(page);
        Q_EMIT e.pageShowRequested(page);
    }
    void CreateReverse(const QString &record) override
    {
        // The side has to exist before the record is loaded into it, and it is shown last because
        // ShowPage ignores page 1 while there is no reverse.
        e.mDoc.CreateReverse();
        LoadFull(record);
        ShowPage(1);
    }
    void DeleteReverse() override
    {
        // The window moves to the face and drops its selection while the reverse still exists, so
        // that neither refers to a side that is about to go.
        ShowPage(0);
        Q_EMIT e.deselectRequested();
        e.mDoc.DeleteReverse();
    }
    // Redoing a deleted face: the reverse becomes the face again.
    void ReplaceFaceByReverse() override
    {
        if (!e.mDoc.Imagb())
            return;
        Q_EMIT e.deselectRequested();
        MoveReverseToFace(e);
        ShowPage(0);
    }
    // Undoing a deleted face: the record before the deletion holds both sides.
    void RecreateBothSides(const QString &record) override
    {
        // Both sides must be there before the record is loaded, since the deletion left the card
        // with one. The page shown afterwards is the one noted in the record, or the face when the
        // note cannot be read.
        e.mDoc.CreateReverse();
        LoadFull(record);
        const auto note = ReadNote(record, 0);
        ShowPage(note ? note->Page : 0);
    }
    void Deselect() override { Q_EMIT e.deselectRequested(); }
    // Background tab: the texts a margin change re-aligned come back with the margin.
    void RestoreBackground(const QString &record, int page, int part) override
    {
        TCardRecorder::RestoreBackground(record, page, part);
        TPageBC *side = Side(page);
        // Part 2 is the margin, the one background change that also moves texts (see
        // ChangeBackground). The other parts are complete once the base class has restored them.
        if (part != 2 || !side)
            return;
        QList<int> texts;
        for (const auto &layer : side->Layers()) {
            if (dynamic_cast<TTextLayer *>(layer.get()))
                texts.append(layer->Tag());
        }
        // The tags were gathered first, so this loop does not depend on the layer collection
        // staying unchanged while layers are reapplied one after another.
        for (int tag : texts)
            ReapplyLayer(record, page, tag);
    }

private:
    TCardEditor &e;
};

// The recorder is built before the history because the history is given a reference to it. No
// record exists yet at this point; NewHistory writes the first one.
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

// Called again for each new history object, since connections belong to the object that sends the
// signals and vanish with it.
void TCardEditor::ConnectHistory()
{
    connect(mHistory.get(), &THistoryManager::projectModified, this,
            [this] { mDoc.setProjectModified(true); });
    connect(mHistory.get(), &THistoryManager::stateChanged, this, &TCardEditor::historyStateChanged);
}

// Accepts page 1 only when the card has a reverse, and turns anything else into 0: on a one-sided
// card setShownPage(1) leaves the face shown. It sends no signal, so callers that want the window
// to follow emit pageShowRequested themselves.
void TCardEditor::setShownPage(int page)
{
    mShownPage = page == 1 && mDoc.Imagb() ? 1 : 0;
}

TPageBC *TCardEditor::Side(int page) const
{
    return mDoc.Side(page == 1);
}

// Looks the layer up on both sides and gives 0, 1 or -1. The editing methods begin with this call,
// which makes a null layer, or one that is on neither side, a quiet no-op for them.
int TCardEditor::PageOf(const TBitmapLayer *layer) const
{
    for (int page = 0; page < 2; ++page) {
        if (const TPageBC *side = Side(page); side && layer && side->Layers().IndexOf(layer) >= 0)
            return page;
    }
    return -1;
}

// Milliseconds from the replaceable clock when one is set, otherwise since the editor was built.
// Nudge compares two readings, so the starting point does not matter.
qint64 TCardEditor::Now() const
{
    return mClock ? mClock() : mElapsed.elapsed();
}

// The one place where the changed signal is sent. A tag of 0 means that the change concerns the
// side or the whole card and not a single layer.
void TCardEditor::Emit(TCardChange::What what, int page, int tag)
{
    Q_EMIT changed(TCardChange{what, page, tag});
}

// History -------------------------------------------------------------------------------------------

void TCardEditor::NewHistory()
{
    // A fresh manager takes the place of the old one together with all its records, while the
    // recorder stays the same because it holds no history of its own.
    mHistory = std::make_unique<THistoryManager>(*mRecorder);
    ConnectHistory();
    // Without this reset the next nudge could be taken for the continuation of one recorded in the
    // discarded history. A record still waiting for the end of a gesture is dropped for the same
    // reason.
    mNudgeTag = -1;
    mPending = false;
    mHistory->NewRecord(asSideCreate, 0, 0);
    // The flag is cleared after the first record, because the connection made in ConnectHistory
    // would set it again if writing that record signals a modification.
    mDoc.setProjectModified(false);
    Q_EMIT historyStateChanged(mHistory->CanUndo(), mHistory->CanRedo());
}

// Edits end here once the document holds their result, since the record is written from the
// document as it stands. Depending on the state the request is ignored, kept for the end of a
// gesture, or written at once.
void TCardEditor::Record(TActionSave action, int changed)
{
    // Restoring a step may run code that also serves ordinary edits; recording then would add
    // steps to the history while it is being walked.
    if (mHistoryLoad)
        return;
    // Within a gesture the latest request replaces the earlier one: a create followed by a change
    // leaves the change. Nothing of the card is lost by that, as the record is written at the end
    // and holds the final state.
    if (mGestureDepth > 0) {
        mPending = true;
        mPendingAction = action;
        mPendingChanged = changed;
        return;
    }
    // Any other recorded edit breaks a run of nudges, so the next arrow key press starts a step of
    // its own.
    mNudgeTag = -1;
    mHistory->NewRecord(action, changed, mShownPage);
}

void TCardEditor::BeginGesture()
{
    // Gestures nest by counting. Each call needs its EndGesture, or later records stay pending.
    ++mGestureDepth;
}

void TCardEditor::EndGesture()
{
    // An end without a beginning is ignored; otherwise the count would go below zero and the next
    // gesture would not be recognised as open.
    if (mGestureDepth == 0)
        return;
    // Inner gestures just lower the count. The outermost one writes the pending record, and a
    // gesture in which nothing was changed writes none.
    if (--mGestureDepth > 0 || !mPending)
        return;
    mPending = false;
    // The depth is 0 by now, so Record goes through to the history and does not put the request
    // aside again.
    Record(mPendingAction, mPendingChanged);
}

void TCardEditor::Undo()
{
    // The test comes before LoadHistoryStep, so pressing undo at the first step does not even drop
    // the selection.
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

// The common frame of undo, redo and return to the original: the selection goes first because its
// layer may be rebuilt by the step, then the step runs with recording switched off, then the data
// derived from layers catches up.
void TCardEditor::LoadHistoryStep(const std::function<void()> &step)
{
    Q_EMIT deselectRequested();
    {
        // The guard puts the old value back when the block is left, also by an exception, so that
        // recording cannot remain switched off.
        const QScopedValueRollback guard(mHistoryLoad, true);
        step();
    }
    mNudgeTag = -1;
    // The step brings text layers back; the contact fields in the card data are then filled from
    // them, so both tell the same before the window is informed.
    SyncContactRecords();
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
    // The two limits passed in lie just outside the range: an oval is looked for between
    // kOvalFirst - 1 and kOvalLast + 1. On the reverse the ids are shifted by SideId, and so is
    // the limit in the comparison below.
    const int id = GetFreeItemVal(side->Layers(), SideId(minId, reverse), SideId(maxId, reverse));
    // A result above the last id means that all places of this kind are taken. The second member
    // of the result tells the caller so, as distinct from the plain empty result of a missing
    // side.
    if (id > SideId(lastId, reverse))
        return {nullptr, true};
    // The id is given before the layer joins the side, as the signal and the record below both
    // name the layer by it. The record comes last so that it contains the new layer.
    layer->setTag(id);
    TBitmapLayer *added = side->Layers().Add(std::move(layer));
    Emit(TCardChange::What::LayerAdded, page, id);
    Record(asLayerCreate, id);
    return {added, false};
}

// Creates the layer directly on the side with the look of a plain text: opaque black solid fill,
// no angle or style, the contour off but a grey ready for when it is turned on. It neither signals
// nor records; that is left to the caller.
TTextLayer *CreateTextXY(TPageBC &side, double x, int tag, const QString &text, double y)
{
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
    // The rectangle gives the top left corner and a provisional size of 1 by 1. Rendering follows
    // as the last step, so that it sees all the properties set above.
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
    // The id is settled before anything is created, because CreateTextXY puts the layer on the
    // side at once and a full range must leave the side untouched. That is also why Insert is not
    // used here.
    const int id = GetFreeItemVal(side->Layers(), SideId(kFreeTextFirst - 1, reverse),
                                  SideId(kFreeTextLast + 1, reverse));
    if (id > SideId(kFreeTextLast, reverse))
        return {nullptr, true};
    // The given point falls inside the text and not on its corner: for P = (500, 300) the top left
    // corner is (400, 250).
    TTextLayer *layer = CreateTextXY(*side, P.x() - 100, id, Tr(TCaption::CAPTION_DEFAULT_TEXT), P.y() - 50);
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
    // The shape is 400 by 240 canvas pixels around the point: P = (500, 300) gives 300 to 700
    // across and 180 to 420 down.
    InitShape(*rect, QRectF(P - QPointF(200, 120), P + QPointF(200, 120)));
    using namespace CardIds;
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
    InitShape(*oval, QRectF(P - QPointF(200, 120), P + QPointF(200, 120)));
    using namespace CardIds;
    return Insert(page, std::move(oval), kOvalFirst - 1, kOvalLast + 1, kOvalLast);
}

TCardEditor::AddResult TCardEditor::AddLine(int page, int type)
{
    TPageBC *side = Side(page);
    if (!side)
        return {};
    auto line = std::make_unique<TShapesLine>();
    line->setOutlineWidth(6);
    line->setAngle(0);
    line->setOutline(true);
    line->setOutlineColor(0xFF000000u);
    line->FShapePosit = 0;
    // Type 0 is a dashed line with dashes of 50, type 1 a plain solid line, and type 2 a solid
    // line with an arrow of size 100 at its origin. Any other type becomes a solid line without
    // arrows.
    line->setOutlineType(type == 0 ? otDashed : otSolid);
    line->setDashLength(type == 1 ? 0 : 50);
    line->setArrows(type == 2 ? TArrows(akOrigin) : TArrows());
    line->setArrowSize(type == 2 ? 100 : 2);
    InitShape(*line, Selection::FitIntoCentre(QSizeF(1600, 200), side->CanvasSize()));
    using namespace CardIds;
    return Insert(page, std::move(line), kLineFirst - 1, kLineLast + 1, kLineLast);
}

TCardEditor::AddResult TCardEditor::AddPicture(int page, const QString &fileName)
{
    TPageBC *side = Side(page);
    // A folder or a missing file fails here, before any id is looked for.
    if (!side || !QFileInfo(fileName).isFile())
        return {};
    using namespace CardIds;
    const bool reverse = page == 1;
    // The range is checked before the picture is decoded: a full side costs no reading.
    if (GetFreeItemVal(side->Layers(), SideId(kPictureFirst - 1, reverse),
                       SideId(kPictureLast + 1, reverse)) > SideId(kPictureLast, reverse))
        return {nullptr, true};
    auto picture = std::make_unique<TPicturesLayer>();
    // The absolute path is stored, so the picture is still found when the program's working
    // directory changes.
    picture->Image = QFileInfo(fileName).absoluteFilePath();
    picture->IsCat = false;
    picture->CatGroup.clear();
    picture->IsCrop = false;
    picture->IsGrayscale = false;
    picture->IsFlipH = false;
    picture->IsFlipV = false;
    picture->Fixa = FixedPositionCodes::kFileFree;
    picture->AspectProp = true;
    // Decoding happens while the picture is still owned by this method. On failure it is simply
    // destroyed, and the card and its history have seen nothing.
    if (!picture->RebuildBitmap(TPictureSources{mProgramFolder, {}}) || picture->Bitmap().isNull())
        return {};
    picture->setMasterAlpha(255);
    // The placement needs the decoded size, so it cannot come before RebuildBitmap.
    picture->setLocation(Selection::PicturePlacement(picture->Bitmap().size(), side->CanvasSize()));
    return Insert(page, std::move(picture), kPictureFirst - 1, kPictureLast + 1, kPictureLast);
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

// Gives nothing for kinds that cannot be copied, among them the grid. The scanned ids may reach
// outside those a copy can take, as for contact texts, whose copies become free texts.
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

// Copies an object by way of its history record instead of field by field. A property added to the
// record format is therefore copied too, without a change here.
TCardEditor::AddResult TCardEditor::Duplicate(TBitmapLayer *layer)
{
    const int page = PageOf(layer);
    if (page < 0)
        return {};
    const TLayerKind kind = LayerKindOfId(layer->Tag());
    // A map has one fixed id and so cannot have a twin. The third member of the result lets the
    // caller tell this apart from a full range.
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
        // Ids of the other side are left out and the rest compared as face ids, so that one range
        // serves both sides.
        if (IsReverseId(other->Tag()) == reverse && face >= range->scanFrom && face <= range->scanTo)
            largest = std::max(largest, face);
    }
    // The copy follows the largest id in use, and gaps below it are not filled. When the largest
    // belongs to a contact text or nothing was found, the lower limit lifts the result to the
    // first permitted id.
    const int newFace = std::max(largest + 1, range->first);
    if (newFace > range->last)
        return {nullptr, true};
    const int newId = SideId(newFace, reverse);

    // The copy is built from a record of the card in which the object's element carries the new id, so
    // it has every property the history keeps, exactly as undo would bring it back.
    TProjectFile file;
    // The note already names the new id, although the document does not hold it yet. The element
    // that describes the original is found in the parsed record and renamed to match.
    file.SimploXML().LoadFromString(mRecorder->WriteRecord(THistoryNote{asLayerCreate, newId, mShownPage}));
    TElementDocXML *pageElement =
        file.GetElementXML(page == 1 ? QStringLiteral("PAGE_B") : QStringLiteral("PAGE_A"), file.GetRoot());
    // Within a page the elements are named by face ids, on the reverse as well; the page element
    // tells which side is meant.
    TElementDocXML *element =
        pageElement ? file.GetElementXML(QString::number(FaceId(layer->Tag())), pageElement) : nullptr;
    if (!element)
        return {};
    element->Name = QString::number(newFace);
    mRecorder->RebuildLayer(file.SimploXML().AsString(), page, newId);
    // Rebuilding reports nothing back here, so success is judged by whether the new id can now be
    // found on the side.
    TBitmapLayer *copy = side->Layers().FindByTag(newId);
    if (!copy)
        return {};
    TLayerCollection &layers = side->Layers();
    // The copy goes to the top of the stack, wherever rebuilding has put it.
    layers.Move(layers.IndexOf(copy), layers.Count() - 1);
    // A copy that stayed pinned would be drawn back to the original's horizontal place the next
    // time it is laid out, and would cover it.
    SetFixedPositionOf(*copy, TFixedPosition::None);
    if (auto *text = dynamic_cast<TTextLayer *>(copy); text && text->SpaceReplaces()) {
        // A wrapped text keeps its words one to a line.
        QString words = text->OriginalText();
        // The pair \r\n is replaced before the single characters, so one line end becomes one
        // space and not two. The words are then parted by line ends again: "New\r\nYork" becomes
        // "New York" and finally "New\nYork".
        words.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        text->setOriginalText(words.trimmed().replace(u' ', u'\n'));
        text->RepaintText();
    }
    // The shift to the right and down keeps the copy from hiding the original exactly; texts move
    // by 20, other objects by 10.
    const double offset = dynamic_cast<TTextLayer *>(copy) ? 20 : 10;
    copy->setLocation(copy->Location().translated(offset, offset));
    Emit(TCardChange::What::LayerAdded, page, newId);
    Record(asLayerCreate, newId);
    return {copy, false};
}

// Changing objects ----------------------------------------------------------------------------------

void TCardEditor::Delete(TBitmapLayer *layer)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    // The id is read while the layer still exists; the signal and the record need it after the
    // removal.
    const int id = layer->Tag();
    Side(page)->Layers().Remove(layer);
    // A side without pictures has no logo.
    const TLayerCollection &left = Side(page)->Layers();
    // Done before the record is written, so that the logo kind and the missing picture are stored
    // in the same step. The value 1 is the one NoLogo sets.
    if (std::none_of(left.begin(), left.end(),
                     [](const auto &l) { return LayerKindOfId(l->Tag()) == TLayerKind::Picture; }))
        mDoc.Card(page == 1).LogoType = 1;
    Emit(TCardChange::What::LayerRemoved, page, id);
    Record(asLayerDelete, id);
}

void TCardEditor::SetLocation(TBitmapLayer *layer, const QRectF &location)
{
    const int page = PageOf(layer);
    // An unchanged rectangle ends here, so a drag that finishes where it began leaves no step in
    // the history.
    if (page < 0 || layer->Location() == location)
        return;
    layer->setLocation(location);
    Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

// Moves an object by a small distance and merges a quick run of such moves into one undo step. It
// writes to the history directly, because Record would forget the run each time.
void TCardEditor::Nudge(TBitmapLayer *layer, QPointF delta)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    // A pinned object keeps its horizontal place. A move of (3, 2) becomes (0, 2), and (3, 0)
    // becomes nothing and leaves no trace.
    if (FixedPositionOf(*layer) != TFixedPosition::None)
        delta.setX(0);
    if (delta.isNull())
        return;
    layer->setLocation(layer->Location().translated(delta));
    Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    if (mHistoryLoad)
        return;
    // An open gesture already gathers its edits into one record, so no merging is needed.
    if (mGestureDepth > 0) {
        Record(asLayerChange, layer->Tag());
        return;
    }
    const qint64 now = Now();
    // A nudge joins the last one when it moves the same object, comes soon enough, and the history
    // still stands at the step that nudge wrote. After an undo or another edit it does not.
    const bool joins = mNudgeTag == layer->Tag() && now - mNudgeTime < kNudgeMergeMs &&
                       mHistory->CurrentStep() == mNudgeRecord && mHistory->CanUndo();
    // The current record is rewritten with the new place. If the history declines that, a separate
    // step is written and remembered as the start of a new run.
    if (!joins || !mHistory->AmendRecord()) {
        mHistory->NewRecord(asLayerChange, layer->Tag(), mShownPage);
        mNudgeRecord = mHistory->CurrentStep();
    }
    mNudgeTag = layer->Tag();
    // The interval counts from the latest nudge and not from the first, so a key held down for
    // long still makes a single step.
    mNudgeTime = now;
}

// Settles what depends on an object's size once the mouse is released: the corners of a rounded
// rectangle, or the font size of a text that was stretched. Moving the object itself is not
// recorded here.
void TCardEditor::FinishDrag(TBitmapLayer *layer, bool resized)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    if (auto *rect = dynamic_cast<TShapesRectangle *>(layer); rect && rect->Rounded()) {
        // The corner radius is a twentieth of the width, so a rectangle 400 wide gets 20. If the
        // width did not change, neither does the radius, and no step is written.
        const qreal radius = rect->Location().width() * 0.05;
        if (rect->Radius() != radius) {
            rect->setRadius(radius);
            Emit(TCardChange::What::LayerProperties, page, layer->Tag());
            Record(asLayerChange, layer->Tag());
        }
    } else if (auto *text = dynamic_cast<TTextLayer *>(layer); text && resized) {
        const int bitmapWidth = text->RenderedSize().width();
        // The bitmap still has the size from before the stretch, so the quotient tells how far it
        // was pulled: 300 over 200 gives 1.5. An empty bitmap gives 0.
        const double f = bitmapWidth > 0 ? text->Location().width() / bitmapWidth : 0;
        // No size comes back when the stretch calls for no new font size; the text then stays as
        // rendered.
        if (auto size = Selection::TextSizeAfterStretch(text->Text().FontHeight(), f)) {
            text->Text().setFontHeight(*size);
            text->RepaintText();
            Emit(TCardChange::What::LayerProperties, page, layer->Tag());
            Record(asLayerChange, layer->Tag());
        }
    }
}

void TCardEditor::SetFixedPosition(TBitmapLayer *layer, TFixedPosition position)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    SetFixedPositionOf(*layer, position);
    // Pinning moves the object at once, while unpinning leaves it where it stands and just frees
    // it for later moves.
    if (position != TFixedPosition::None)
        layer->setLocation(Selection::PlaceFixed(layer->Location(), Side(page)->CanvasSize().width(),
                                                 mDoc.Geometry().safeMarginPixels, TextAlignOf(position)));
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

void TCardEditor::Align(TBitmapLayer *layer, int vertical, int horizontal)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    // A single move: unlike SetFixedPosition it does not pin the object, which can be dragged away
    // again afterwards.
    layer->setLocation(Selection::AlighRect(layer->Location(), Side(page)->CanvasSize(),
                                            mDoc.Geometry().safeMarginPixels, vertical, horizontal));
    Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

namespace {

// The lowest index an object may take: the grid, when there is one, stays beneath everything.
int LowestObjectIndex(const TLayerCollection &layers)
{
    // Counts grid layers from the bottom: 0 without a grid, 1 with one. A side that holds nothing
    // but the grid gives the number of layers, one past the last index.
    int lowest = 0;
    while (lowest < layers.Count() && LayerKindOfId(layers.Items(lowest)->Tag()) == TLayerKind::Grid)
        ++lowest;
    return lowest;
}

// The index the object would have after the command, kept between the grid and the top. With five
// layers and a grid at 0 the range is 1 to 4: raising the object at 4 gives 4 again, lowering the
// one at 1 gives 1.
int RestackTarget(const TLayerCollection &layers, const TBitmapLayer *layer, TCardEditor::Restack how)
{
    const int index = layers.IndexOf(layer);
    const int lowest = LowestObjectIndex(layers);
    const int highest = layers.Count() - 1;
    switch (how) {
    case TCardEditor::Restack::BringToFront:
        return highest;
    case TCardEditor::Restack::Raise:
        return std::min(index + 1, highest);
    case TCardEditor::Restack::SendToBack:
        return lowest;
    case TCardEditor::Restack::Lower:
        return std::max(index - 1, lowest);
    }
    return index;
}

} // namespace

// Asks the same function that ChangeOrder uses, so a command is offered exactly when ChangeOrder
// would move something.
bool TCardEditor::CanRestack(const TBitmapLayer *layer, Restack how) const
{
    const int page = PageOf(layer);
    if (page < 0)
        return false;
    const TLayerCollection &layers = Side(page)->Layers();
    return RestackTarget(layers, layer, how) != layers.IndexOf(layer);
}

void TCardEditor::ChangeOrder(TBitmapLayer *layer, Restack how)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    TLayerCollection &layers = Side(page)->Layers();
    const int from = layers.IndexOf(layer);
    const int to = RestackTarget(layers, layer, how);
    if (from == to)
        return;
    layers.Move(from, to);
    Emit(TCardChange::What::LayerOrder, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

// The general way to alter a layer from outside: the edit runs first, then one signal and one
// record. The edit must leave the layer itself in place, since its tag is read afterwards. A
// signal and a record follow even if the edit altered nothing.
void TCardEditor::ChangeLayer(TBitmapLayer *layer, const std::function<void(TBitmapLayer &)> &edit)
{
    const int page = PageOf(layer);
    if (page < 0 || !edit)
        return;
    edit(*layer);
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

// Text page: the properties of a text -------------------------------------------------------------------

TCardEditor::TTextProperties TCardEditor::TextPropertiesOf(const TTextLayer &layer)
{
    // Sizes, angles and contour lengths are rounded to whole numbers, as a page shows them.
    // ApplyTextProperties compares against this same rounded picture, so values read here and
    // handed back unchanged do not count as an edit.
    const TGR32_Text &t = layer.Text();
    TTextProperties p;
    p.text = layer.OriginalText();
    p.fontName = t.FontName();
    p.fontHeight = int(std::nearbyint(t.FontHeight()));
    p.bold = t.FontStyle().testFlag(fsBold);
    p.italic = t.FontStyle().testFlag(fsItalic);
    p.hAlign = t.CoreHAlign();
    p.spaceReplaces = layer.SpaceReplaces();
    p.shadow = t.ShadowEnable();
    // A contour shorter than one step shows as none, as on the contour bar.
    p.contour = t.ContureEnable() && t.ContureLength() >= 1 ? int(std::nearbyint(t.ContureLength())) : 0;
    p.contourColor = t.ContureColor();
    p.angle = int(std::nearbyint(t.CoreAngle()));
    p.opacity = layer.MasterAlpha();
    p.fillMode = t.FillMode();
    p.fillSolid = t.FillSolid();
    p.gradientColor1 = t.FillGradient().Color1();
    p.gradientColor2 = t.FillGradient().Color2();
    p.textureName = t.FillTextureName();
    p.textureScale = t.TextureScale();
    return p;
}

// Brings the wanted values into range, stops if they equal what the text has, and otherwise writes
// them all, renders once and puts the text back in place. The result tells whether anything
// changed.
bool TCardEditor::ApplyTextProperties(TTextLayer *layer, const TTextProperties &properties, bool record)
{
    const int page = PageOf(layer);
    if (page < 0)
        return false;
    TTextProperties p = properties;
    // Limits are applied before the comparison, so a value outside them can still mean no change:
    // an opacity of 300 becomes 255 and equals that of an opaque text.
    p.fontHeight = std::clamp(p.fontHeight, kTextSizeMin, kTextSizeMax);
    p.hAlign = std::clamp(p.hAlign, int(tahLeft), int(tahRight));
    p.contour = std::clamp(p.contour, 0, 8);
    p.angle = std::clamp(p.angle, -180, 180);
    p.opacity = std::clamp(p.opacity, 0, 255);
    p.fillMode = std::clamp(p.fillMode, int(tfmSolid), int(tfmTexture));
    p.textureScale = std::clamp(p.textureScale, 10, 50);
    if (p.fontName.isEmpty())
        p.fontName = layer->Text().FontName();
    if (ContactFieldIndex(layer->Tag()) >= 0) {
        // A contact-field text shows its field, whatever the page holds.
        const QString *value = mDoc.Card(page == 1).ContactText(layer->Tag());
        p.text = value ? *value : layer->OriginalText();
    }
    if (p == TextPropertiesOf(*layer))
        return false;

    TGR32_Text &t = layer->Text();
    layer->setOriginalText(p.text);
    t.setFontName(p.fontName);
    t.setFontHeight(p.fontHeight);
    TFontStyles style;
    if (p.bold)
        style |= fsBold;
    if (p.italic)
        style |= fsItalic;
    t.setFontStyle(style);
    t.setCoreHAlign(TGR32_TextHAlign(p.hAlign));
    t.setShadowEnable(p.shadow);
    layer->setSpaceReplaces(p.spaceReplaces);
    t.setContureColor(p.contourColor);
    // A contour of 0 switches it off and leaves the stored length alone.
    t.setContureEnable(p.contour > 0);
    if (p.contour > 0)
        t.setContureLength(p.contour);
    t.setFillMode(TGR32_TextFillMode(p.fillMode));
    t.setFillSolid(p.fillSolid);
    t.FillGradient().setColor1(p.gradientColor1);
    t.FillGradient().setColor2(p.gradientColor2);
    if (p.textureName != t.FillTextureName())
        t.setFillTextureName(p.textureName);
    t.setTextureScale(p.textureScale);
    layer->setMasterAlpha(p.opacity);
    // The rounded angle is compared, so an angle of 14.6 that was shown as 15 is not altered when
    // 15 comes back.
    if (p.angle != int(std::nearbyint(t.CoreAngle()))) {
        // The text turns about the middle of what it shows on the card.
        const QRectF before = layer->Location();
        const QPointF centre(before.left() + layer->RenderedSize().width() / 2.0,
                             before.top() + layer->RenderedSize().height() / 2.0);
        t.setCoreAngle(p.angle);
        layer->RepaintText();
        // The rectangle is read again after rendering, because a turned text has another extent;
        // moving its centre back keeps the text from wandering with each change of angle.
        QRectF turned = layer->Location();
        turned.moveCenter(centre);
        layer->setLocation(turned);
    } else {
        layer->RepaintText();
    }
    // A new font, size or wording alters the width, so a pinned text is placed again after
    // rendering, when the new width is known.
    if (layer->PageTextAlign() != taNone)
        layer->setLocation(Selection::PlaceFixed(layer->Location(), Side(page)->CanvasSize().width(),
                                                 mDoc.Geometry().safeMarginPixels, layer->PageTextAlign()));
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    // A caller that passes false still gets the change and its signal, and is left to write the
    // step itself.
    if (record)
        Record(asLayerChange, layer->Tag());
    return true;
}

// The font size matching a stretched frame: size 40 with a frame of 300 over a bitmap of 200 gives
// a factor of 1.5 and thus 60. The result is held to kTextSizeMax, with no lower limit applied
// here.
std::optional<int> TCardEditor::TextSizeForStretch(int size, double locationWidth, int bitmapWidth)
{
    const double stretch = bitmapWidth > 0 ? locationWidth / bitmapWidth : 0;
    // A missing bitmap, a frame without width and a result that is not a number all end here,
    // before the conversion to int, which could not represent them.
    if (stretch <= 0 || !std::isfinite(stretch))
        return std::nullopt;
    const double scaled = std::nearbyint(size * stretch);
    return int(std::min<double>(scaled, kTextSizeMax));
}

// Object pages and layer commands ---------------------------------------------------------------------

void TCardEditor::StackLayer(TBitmapLayer *layer, Restack how)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    TLayerCollection &layers = Side(page)->Layers();
    const int from = layers.IndexOf(layer);
    const int top = layers.Count() - 1;
    int to = from;
    switch (how) {
    case Restack::BringToFront:
        to = top;
        break;
    case Restack::Raise:
        to = std::min(from + 1, top);
        break;
    case Restack::SendToBack:
        to = LowestObjectIndex(layers);
        break;
    case Restack::Lower:
        // Lowering from index 0 or 1 ends without a signal or a record.
        if (from <= 1)
            return;
        to = std::max(from - 1, LowestObjectIndex(layers));
        break;
    }
    if (to != from) {
        layers.Move(from, to);
        Emit(TCardChange::What::LayerOrder, page, layer->Tag());
    }
    // In contrast to ChangeOrder, a record is written even when the object already stood at its
    // target index.
    Record(asLayerChange, layer->Tag());
}

bool TCardEditor::HideContactText(TBitmapLayer *layer)
{
    const int page = PageOf(layer);
    if (page < 0 || ContactFieldIndex(layer->Tag()) < 0)
        return false;
    layer->setVisible(false);
    // The side keeps a flag of its own for the field beside the layer's visibility, so both are
    // switched together.
    Side(page)->setTxtEnable(layer->Tag(), false);
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
    return true;
}

void TCardEditor::ChangePicture(TPicturesLayer *layer, const std::function<void(TPicturesLayer &)> &edit)
{
    const int page = PageOf(layer);
    if (page < 0 || !edit)
        return;
    edit(*layer);
    // The edit sets properties such as crop or mirroring; the bitmap on the card is made from them
    // and has to be built again afterwards.
    layer->RebuildBitmap(TPictureSources{mProgramFolder, {}});
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

void TCardEditor::SetKeepAspect(TPicturesLayer *layer, bool keep)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    layer->AspectProp = keep;
    const QSize picture = layer->Bitmap().size();
    const QRectF r = layer->Location().normalized();
    if (keep && !picture.isEmpty() && !r.isEmpty()) {
        const double ratio = double(picture.width()) / picture.height();
        // The largest rectangle with the picture's proportions inside the present one, around the
        // same centre. For a picture of 800 by 400, a frame of 300 by 300 gives 300 by 150, and a
        // frame of 300 by 100 gives 200 by 100 through the second case.
        QSizeF fit(r.width(), r.width() / ratio);
        if (fit.height() > r.height())
            fit = QSizeF(r.height() * ratio, r.height());
        layer->setLocation(QRectF(r.center() - QPointF(fit.width() / 2, fit.height() / 2), fit));
        Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    }
}

bool TCardEditor::ReplacePicture(TPicturesLayer *layer, const QString &image, bool fromCatalogue,
                                 const QString &catGroup)
{
    const int page = PageOf(layer);
    if (page < 0 || image.isEmpty())
        return false;
    // The old source is remembered so that a picture that cannot be loaded leaves these four
    // fields as they were.
    const QString oldImage = layer->Image;
    const QString oldGroup = layer->CatGroup;
    const bool oldCat = layer->IsCat;
    const bool oldCrop = layer->IsCrop;
    layer->Image = image;
    layer->CatGroup = fromCatalogue ? catGroup : QString();
    layer->IsCat = fromCatalogue;
    // A crop was chosen for the old picture and means nothing for the new one.
    layer->IsCrop = false;
    if (!QFileInfo::exists(layer->SourcePath(mProgramFolder))
        || !layer->RebuildBitmap(TPictureSources{mProgramFolder, {}})) {
        layer->Image = oldImage;
        layer->CatGroup = oldGroup;
        layer->IsCat = oldCat;
        layer->IsCrop = oldCrop;
        return false;
    }
    const QSize picture = layer->Bitmap().size();
    const QRectF r = layer->Location();
    // Left edge, top edge and width stay, and the height follows the new proportions: a frame 300
    // wide with a picture of 800 by 600 becomes 225 high.
    if (!picture.isEmpty())
        layer->setLocation(QRectF(r.left(), r.top(), r.width(), r.width() * picture.height() / picture.width()));
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
    return true;
}

// Contact fields and the design dialog ------------------------------------------------------------------

namespace {

// Renders a contact text again and puts it back at its fixed horizontal place, as its width changed;
// its top stays.
void RepaintContactText(TTextLayer &text, int canvasWidth, int safeMarginPixels)
{
    text.RepaintText();
    text.setLocation(Selection::PlaceFixed(text.Location(), canvasWidth, safeMarginPixels,
                                           TextAlignOf(FixedPositionOf(text))));
}

} // namespace

// The tag may be the id of either side; it is turned into the id for the given page. Ids that are
// no contact field give null, as does a side without that text.
TTextLayer *TCardEditor::ContactText(int page, int tag) const
{
    const TPageBC *side = Side(page);
    if (!side || ContactFieldIndex(tag) < 0)
        return nullptr;
    return dynamic_cast<TTextLayer *>(side->Layers().FindByTag(SideId(FaceId(tag), page == 1)));
}

bool TCardEditor::SetContactText(int page, int tag, const QString &text)
{
    TTextLayer *layer = ContactText(page, tag);
    if (!layer || layer->OriginalText() == text)
        return false;
    layer->setOriginalText(text);
    // The field in the card data has to follow the layer, because ApplyTextProperties takes a
    // contact text's wording from there and would otherwise bring the old one back.
    if (QString *value = mDoc.Card(page == 1).ContactText(layer->Tag()))
        *value = text;
    RepaintContactText(*layer, Side(page)->CanvasSize().width(), mDoc.Geometry().safeMarginPixels);
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
    return true;
}

bool TCardEditor::SetContactVisible(int page, int tag, bool visible)
{
    TTextLayer *layer = ContactText(page, tag);
    if (!layer)
        return false;
    TPageBC *side = Side(page);
    // Nothing is done when both the layer and the side's flag already agree with the request; if
    // just one does, both are set.
    if (layer->Visible() == visible && side->TxtEnable(layer->Tag()) == visible)
        return false;
    layer->setVisible(visible);
    side->setTxtEnable(layer->Tag(), visible);
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    // A record of the whole side: restoring a single text would not restore the side's flag.
    Record(asSideFull, page == 1 ? 1 : 0);
    return true;
}

// Writes the values into the card data and the texts on the side, in the order of the contact ids.
// It writes no history step, so that a caller can put several changes into one.
void TCardEditor::UpdateVisData(int page, const QStringList &values)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    TCardInfo &card = mDoc.Card(page == 1);
    // A shorter list leaves the remaining fields as they are.
    for (int i = 0; i < CardIds::kContactCount && i < values.size(); ++i) {
        // The card data takes the value even if the side has no text for the field.
        const int tag = SideId(CardIds::kContactFirst + i, page == 1);
        *card.ContactText(tag) = values.at(i);
        TTextLayer *layer = ContactText(page, tag);
        if (!layer)
            continue;
        layer->setOriginalText(values.at(i));
        RepaintContactText(*layer, side->CanvasSize().width(), mDoc.Geometry().safeMarginPixels);
        Emit(TCardChange::What::LayerProperties, page, tag);
    }
}

void TCardEditor::ApplyContactValues(int page, const QStringList &values)
{
    if (!Side(page))
        return;
    UpdateVisData(page, values);
    Record(asSideFull, page == 1 ? 1 : 0);
}

// Shows and hides contact fields by the kind of the side, so the kind must be set before this
// call. The flag is set for fields without a text too, and recording is left to the caller.
void TCardEditor::SetVisKind(int page)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const int tag = SideId(id, page == 1);
        const bool shown = !CardKindHidesContactText(side->Kind(), id);
        side->setTxtEnable(tag, shown);
        if (TTextLayer *layer = ContactText(page, tag)) {
            layer->setVisible(shown);
            Emit(TCardChange::What::LayerProperties, page, tag);
        }
    }
}

// The opposite direction of UpdateVisData: texts on the card fill the card data. Fields without a
// text keep their value.
void TCardEditor::SyncContactRecords()
{
    for (int page = 0; page < 2; ++page) {
        if (!Side(page))
            continue;
        TCardInfo &card = mDoc.Card(page == 1);
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
            if (const TTextLayer *layer = ContactText(page, id))
                *card.ContactText(id) = layer->OriginalText();
        }
    }
}

void TCardEditor::ApplyDesign(int page, const TDesignStyle &style)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    if (style.applyBackground) {
        TCardInfo &card = mDoc.Card(page == 1);
        card.BGType = bgSolid;
        // The upper byte is cut off, so 0xFF336699 is stored as 0x336699. The card data and the
        // side's background are both given this colour, and then the background is drawn from
        // them.
        card.BGColor1 = style.background & 0xFFFFFF;
        side->Background().FillMode = bgSolid;
        side->Background().Color = card.BGColor1;
        SetVisaBack(*side, card, mDoc.Geometry());
        side->CanvasChanged();
        Emit(TCardChange::What::Background, page, 0);
    }
    for (const auto &item : side->Layers()) {
        auto *text = dynamic_cast<TTextLayer *>(item.get());
        if (!text || ContactFieldIndex(text->Tag()) < 0)
            continue;
        const int face = FaceId(text->Tag());
        // The company and the person's name take the main font and colour, all other contact
        // fields the second pair. Texts that are not contact fields were passed over above.
        const bool main = face == CardIds::kCompany || face == CardIds::kPerson;
        TGR32_Text &t = text->Text();
        const QString &font = main ? style.mainFont : style.otherFont;
        if (style.applyFont && !font.isEmpty())
            t.setFontName(font);
        if (style.applyTextColor)
            t.setFillSolid(main ? style.mainColor : style.otherColor);
        // The fill becomes solid even if the style brings no colour; a gradient or texture would
        // otherwise hide the text's solid colour.
        t.setFillMode(tfmSolid);
        RepaintContactText(*text, side->CanvasSize().width(), mDoc.Geometry().safeMarginPixels);
        Emit(TCardChange::What::LayerProperties, page, text->Tag());
    }
    // One record of the whole side covers the background and all texts, so a single undo takes the
    // design back.
    Record(asSideFull, page == 1 ? 1 : 0);
}

// The grid --------------------------------------------------------------------------------------------

TldGridLayer *TCardEditor::GridLayer(int page) const
{
    const TPageBC *side = Side(page);
    return side ? dynamic_cast<TldGridLayer *>(side->Layers().FindByTag(SideId(CardIds::kGrid, page == 1)))
                : nullptr;
}

// Creates the grid or adjusts the one already there. Like the other grid methods it sends no
// signal and writes no record, so showing a grid is not an undoable step.
TldGridLayer *TCardEditor::ShowGrid(int page, int count, bool vertical, bool horizontal, QSizeF area)
{
    TPageBC *side = Side(page);
    if (!side)
        return nullptr;
    TldGridLayer *grid = GridLayer(page);
    if (!grid) {
        auto owned = std::make_unique<TldGridLayer>();
        owned->setTag(SideId(CardIds::kGrid, page == 1));
        grid = static_cast<TldGridLayer *>(side->Layers().Insert(0, std::move(owned)));
    }
    // A grid that already existed may have ended up above other layers, so it is sent down again;
    // the stacking commands count on finding it at the bottom.
    side->Layers().SendToBack(grid);
    grid->setGridCount(std::clamp(count, 1, 50));
    grid->setShown(vertical, horizontal);
    grid->setLocation(QRectF(QPointF(0, 0), area));
    return grid;
}

void TCardEditor::SetGridArea(int page, QSizeF area)
{
    if (TldGridLayer *grid = GridLayer(page))
        grid->setLocation(QRectF(QPointF(0, 0), area));
}

void TCardEditor::RemoveGrid(int page)
{
    if (TldGridLayer *grid = GridLayer(page))
        Side(page)->Layers().Remove(grid);
}

// Sides ---------------------------------------------------------------------------------------------

void TCardEditor::ChangeBackground(int page, int part,
                                   const std::function<void(TCardInfo &, TBCBackground &)> &edit)
{
    TPageBC *side = Side(page);
    if (!side || !edit)
        return;
    TCardInfo &card = mDoc.Card(page == 1);
    // The edit sees the card data and the background together. What depends on them follows in
    // order: the geometry, the texts, then the drawn background, and last the record.
    edit(card, side->Background());
    if (page == 0 && part == 2) {
        // The face's margin is the card's safe margin: pinned and aligned objects follow it.
        CardGeometry geometry = mDoc.Geometry();
        geometry.marginMm = card.Borders;
        mDoc.setGeometry(geometry);
    }
    // The texts follow the margin of their own side, also on the reverse, whose margin leaves the
    // card's geometry alone.
    if (part == 2)
        AlignTextsToMargin(page);
    SetVisaBack(*side, card, mDoc.Geometry());
    side->CanvasChanged();
    Emit(TCardChange::What::Background, page, 0);
    // The part goes into the record for RestoreBackground. It is held to 0 to 2 because SwitchSide
    // uses 3 for the same action.
    Record(asSideChange, std::clamp(part, 0, 2));
}

// Background tab: the margin --------------------------------------------------------------------------

void TCardEditor::ChangeMargin(int page, const std::function<void(TCardInfo &, TBCBackground &)> &edit)
{
    if (!Side(page) || !edit)
        return;
    // The selection goes before the change, since texts are about to move beneath it.
    Q_EMIT deselectRequested();
    ChangeBackground(page, 2, edit);
}

void TCardEditor::AlignTextsToMargin(int page)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    CardGeometry geometry = mDoc.Geometry();
    // A local copy of the geometry takes this side's margin, so the pixel value is right for the
    // reverse without touching the document.
    geometry.marginMm = mDoc.Card(page == 1).Borders;
    const int margin = geometry.SafeMarginPixels();
    const int width = side->CanvasSize().width();
    for (const auto &layer : side->Layers()) {
        auto *text = dynamic_cast<TTextLayer *>(layer.get());
        if (!text)
            continue;
        const int textWidth = text->RenderedSize().width();
        QRectF location = text->Location();
        switch (text->PageTextAlign()) {
        case taCenter:
            // Halves are rounded to the even number: a text of 301 on a canvas of 1000 gives 349.5
            // and thus 350, one of 303 gives 348.5 and thus 348.
            location.moveLeft(Units::RoundHalfEven((width - textWidth) / 2.0));
            break;
        case taLeft:
            location.moveLeft(margin);
            break;
        case taRight:
            // The text's right edge meets the margin line: a canvas of 1000, a margin of 40 and a
            // text of 300 give a left edge of 660.
            location.moveLeft(width - margin - textWidth);
            break;
        case taNone:
            // This continues the loop over the layers, so a text without alignment is neither
            // moved nor rendered nor announced.
            continue;
        }
        text->setLocation(location);
        text->RepaintText();
        Emit(TCardChange::What::LayerGeometry, page, text->Tag());
    }
}

// Card sides: creating, showing and deleting them ------------------------------------------------------

namespace {

// The face takes over the reverse's content and the reverse goes: the card is one-sided again.
void MoveReverseToFace(TCardEditor &editor)
{
    TCardDocument &doc = editor.Document();
    if (!doc.Imagb())
        return;
    const TCardInfo reverseCard = doc.CardB();
    editor.CopyBC(1, doc.Imaga(), doc.CardA(), false);
    // The contact fields are copied one by one after the layers, so the face also gets those for
    // which the reverse has no text.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        *doc.CardA().ContactText(id) = *reverseCard.ContactText(id);
    // Deleting comes last because CopyBC reads the reverse from the document.
    doc.DeleteReverse();
}

// The eleven contact texts of a new reverse, stacked 60 canvas pixels apart from y = 60; a text whose
// field the side does not show is hidden.
void AddReverseContactTexts(TPageBC &side, const QStringList &texts)
{
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const int tag = SideId(id, true);
        // The height follows from the tag: the first one, 1010, gives 60, the next 120, and the
        // eleventh 660. A field missing from the list gives an empty text.
        TTextLayer *layer =
            CreateTextXY(side, 100, tag, texts.value(ContactFieldIndex(tag)), (tag - 1009) * 60.0);
        // The side's flags are read here, so a caller that wants certain fields hidden sets them
        // before calling.
        layer->setVisible(side.TxtEnable(tag));
    }
}

} // namespace

// Makes one side a copy of another, at the same time turning ids and card data to the target side.
// It neither signals nor records, as it serves creating a reverse as well as moving one to the
// face.
void TCardEditor::CopyBC(int srcPage, TPageBC &dst, TCardInfo &dstCard, bool dstReverse)
{
    const TPageBC *src = Side(srcPage);
    // Copying a side onto itself would load it over its own content, so it ends here.
    if (!src || src == &dst)
        return;
    // The side is copied through a record of it, so the copy has every property undo would bring back.
    TProjectFile file;
    file.SimploXML().LoadFromString(mRecorder->WriteRecord(THistoryNote{asSideFull, srcPage, mShownPage}));
    const TElementDocXML *root = file.GetRoot();
    const TElementDocXML *page =
        root ? file.GetElementXML(srcPage == 1 ? QStringLiteral("PAGE_B") : QStringLiteral("PAGE_A"), root)
             : nullptr;
    if (!page)
        return;
    HistorySchema::LoadSide(file, page, dst, dstCard, mDoc.Geometry(), dstReverse);
    // The record keeps what undo needs of a background; the copy takes all of it.
    dst.AssignBackgroundFrom(*src);
    SetVisaBack(dst, dstCard, mDoc.Geometry());
    dst.setKind(src->Kind());
    TLayerCollection &layers = dst.Layers();
    // The loop runs from the top down, so that removing a layer does not shift those still to be
    // looked at. Catalogue pictures whose file is not there are left out of the copy.
    for (int i = layers.Count() - 1; i >= 0; --i) {
        const auto *picture = dynamic_cast<const TPicturesLayer *>(layers.Items(i));
        if (picture && picture->IsCat && !QFileInfo(picture->SourcePath(mProgramFolder)).isFile())
            layers.Delete(i);
    }
    dst.CanvasChanged();
}

bool TCardEditor::CreateReverseSide(ReverseStart start, const QStringList &contactTexts)
{
    if (mDoc.Imagb())
        return false;
    TPageBC &face = mDoc.Imaga();
    QStringList texts;
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const auto *text = dynamic_cast<const TTextLayer *>(face.Layers().FindByTag(id));
        // The wording on the face comes first; the caller's list fills in for fields without a
        // text there.
        texts.append(text ? text->OriginalText() : contactTexts.value(ContactFieldIndex(id)));
    }

    TPageBC &back = mDoc.CreateReverse();
    TCardInfo &a = mDoc.CardA();
    TCardInfo &b = mDoc.CardB();
    switch (start) {
    case ReverseStart::CopyOfFace:
        // The whole card data is taken over first; CopyBC then fills in the layers and the
        // background.
        b = a;
        CopyBC(0, back, b, true);
        break;
    case ReverseStart::BackgroundOnly:
        b = a;
        back.AssignBackgroundFrom(face);
        SetVisaBack(back, b, mDoc.Geometry());
        AddReverseContactTexts(back, texts);
        break;
    case ReverseStart::Empty: {
        // An empty reverse shares size, frame, margins and the remembered background pictures with
        // the face. The fill mode and colours are not taken over, so the new side begins with its
        // own.
        b.CardW = a.CardW;
        b.CardH = a.CardH;
        b.UseFrame = a.UseFrame;
        b.Borders = a.Borders;
        TBCBackground &bg = back.Background();
        const TBCBackground &faceBg = face.Background();
        bg.Frame = faceBg.Frame;
        bg.Margins = faceBg.Margins;
        bg.Beveel = faceBg.Beveel;
        bg.BCSPictureUser = faceBg.BCSPictureUser;
        bg.BCSPictureTexture = faceBg.BCSPictureTexture;
        bg.BCSPictureTemplate = faceBg.BCSPictureTemplate;
        // The contact fields the face hides stay hidden on the new side.
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
            back.setTxtEnable(id, face.TxtEnable(id));
        SetVisaBack(back, b, mDoc.Geometry());
        AddReverseContactTexts(back, texts);
        break;
    }
    }
    back.setKind(face.Kind());
    back.CanvasChanged();
    // The new page becomes the shown one before the record is written, because Record stores the
    // shown page with the step.
    setShownPage(1);
    Q_EMIT pageShowRequested(1);
    Emit(TCardChange::What::Sides, 1, 0);
    Record(asSideCreate, 0);
    return true;
}

bool TCardEditor::SwitchSide(int page, bool record)
{
    page = page == 1 ? 1 : 0;
    if (page == mShownPage || !Side(page))
        return false;
    // Looking at the other side is no change to the project, yet recording it may set the flag, so
    // the old value is put back at the end.
    const bool modified = mDoc.ProjectModified();
    setShownPage(page);
    Q_EMIT pageShowRequested(page);
    Emit(TCardChange::What::Sides, page, 0);
    if (record)
        Record(asSideChange, 3);
    mDoc.setProjectModified(modified);
    return true;
}

void TCardEditor::DeleteCardBack()
{
    if (!mDoc.Imagb())
        return;
    Q_EMIT deselectRequested();
    setShownPage(0);
    Q_EMIT pageShowRequested(0);
    mDoc.DeleteReverse();
    Emit(TCardChange::What::Sides, 0, 0);
    // The second number tells which side was deleted: 1 for the reverse, 0 for the face as in
    // DeleteFace.
    Record(asSideDelete, 1);
}

void TCardEditor::DeleteFace()
{
    if (!mDoc.Imagb())
        return;
    Q_EMIT deselectRequested();
    setShownPage(0);
    Q_EMIT pageShowRequested(0);
    // A card keeps a face, so the face is deleted by letting the reverse take its place; a
    // one-sided card was turned away above.
    MoveReverseToFace(*this);
    Emit(TCardChange::What::Sides, 0, 0);
    Record(asSideDelete, 0);
}

// Brightness and contrast ----------------------------------------------------------------------------

void TCardEditor::PreviewBackground(int page, const std::function<void(TBCBackground &)> &edit,
                                    RenderContext *context)
{
    TPageBC *side = Side(page);
    if (!side || !edit)
        return;
    // A preview changes and redraws the background but writes no record, so it can run for every
    // move of a slider. The caller records the final value by another method.
    edit(side->Background());
    const TCardInfo &card = mDoc.Card(page == 1);
    if (context) {
        // The caller's context is used again from call to call, so its geometry is brought up to
        // date first.
        context->geometry = mDoc.Geometry();
        SetVisaBack(*side, card, *context);
    } else {
        SetVisaBack(*side, card, mDoc.Geometry());
    }
    side->CanvasChanged();
    Emit(TCardChange::What::Background, page, 0);
}

// Pictures: cropping (crop window) ----------------------------------------------------------------------

QImage TCardEditor::UncroppedPicture(const TPicturesLayer *layer) const
{
    if (!layer || dynamic_cast<const TMapLayer *>(layer))
        return {};
    // A temporary layer gets the source of the picture and nothing else, so the crop, mirroring
    // and grey of the real layer do not show. The returned image shares its data by reference
    // count and outlives it.
    TPicturesLayer source;
    source.Image = layer->Image;
    source.IsCat = layer->IsCat;
    source.CatGroup = layer->CatGroup;
    if (!OpenForPics(&source, TPictureSources{mProgramFolder, {}}))
        return {};
    return source.Bitmap();
}

bool TCardEditor::CropPicture(TPicturesLayer *layer, const QRect &crop)
{
    const int page = PageOf(layer);
    if (page < 0 || layer->Bitmap().isNull())
        return false;
    const QImage whole = UncroppedPicture(layer);
    // The crop counts in pixels of the whole picture and is cut to it: for 800 by 600, a rectangle
    // of 200 by 200 at (700, 500) becomes 100 by 100. One that lies outside is refused below.
    const QRect r = crop.normalized().intersected(QRect(QPoint(0, 0), whole.size()));
    if (whole.isNull() || r.isEmpty())
        return false;
    const bool wasCrop = layer->IsCrop;
    const QRect wasRect = layer->CropRect;
    layer->IsCrop = true;
    layer->CropRect = r;
    if (!layer->RebuildBitmap(TPictureSources{mProgramFolder, {}})) {
        layer->IsCrop = wasCrop;
        layer->CropRect = wasRect;
        return false;
    }
    const QRectF location = layer->Location().normalized();
    // The cropped picture is fitted into a square on the longer side of the old frame, around the
    // same centre. A frame of 300 by 200 gives a square of 300, so a change from wide to tall does
    // not shrink it twice.
    const qreal side = std::max(location.width(), location.height());
    const QRectF square(location.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    layer->setLocation(FitPictureRect(square, r.width(), r.height()));
    Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
    return true;
}

namespace {

// Where a new logo goes: the square of 400 canvas pixels (no more than the canvas's shorter side) around
// the middle of the canvas, the logo as large as fits keeping its proportions, at the top of the square
// and centred across it.
QRectF LogoPlacement(QSize picture, QSize canvas)
{
    // On a canvas of 1000 by 600 the square is 400 wide at (300, 100); on one of 1000 by 300 it
    // shrinks to 300 at (350, 0).
    const double side = std::min({400.0, double(canvas.width()), double(canvas.height())});
    const QRectF square(QPointF((canvas.width() - side) / 2, (canvas.height() - side) / 2),
                        QSizeF(side, side));
    if (picture.isEmpty())
        return square;
    return FitPictureRect(square, picture.width(), picture.height(), paCenter, paStart);
}

} // namespace

TCardEditor::AddResult TCardEditor::AddCataloguePicture(int page, const QString &group, const QString &image)
{
    TPageBC *side = Side(page);
    // A name from the catalogue stays inside its folder.
    if (!side || group.isEmpty() || image.isEmpty() || group.contains(u'/') || group.contains(u'\\')
        || image.contains(u'/') || image.contains(u'\\') || group.startsWith(u'.') || image.startsWith(u'.'))
        return {};
    using namespace CardIds;
    const bool reverse = page == 1;
    if (GetFreeItemVal(side->Layers(), SideId(kPictureFirst - 1, reverse),
                       SideId(kPictureLast + 1, reverse)) > SideId(kPictureLast, reverse))
        return {nullptr, true};
    auto picture = std::make_unique<TPicturesLayer>();
    picture->Image = image;
    picture->IsCat = true;
    picture->CatGroup = group;
    picture->Fixa = FixedPositionCodes::kFileFree;
    picture->AspectProp = true;
    // The file is looked for first and then decoded, all before the layer joins the side, so a
    // failure leaves no trace on the card.
    if (!QFileInfo(picture->SourcePath(mProgramFolder)).isFile()
        || !picture->RebuildBitmap(TPictureSources{mProgramFolder, {}}) || picture->Bitmap().isNull())
        return {};
    picture->setMasterAlpha(255);
    // A vector picture has no size of its own worth keeping (an icon says 24 pixels): it is placed as
    // a logo and drawn at that size.
    picture->setLocation(picture->IsVector ? LogoPlacement(picture->Bitmap().size(), side->CanvasSize())
                                           : Selection::PicturePlacement(picture->Bitmap().size(),
                                                                         side->CanvasSize()));
    return Insert(page, std::move(picture), kPictureFirst - 1, kPictureLast + 1, kPictureLast);
}

// Searches from the top of the stack down, so the picture found is the uppermost one. Maps are
// picture layers too, but the id keeps them out.
TPicturesLayer *TCardEditor::FindPicLayer(int page) const
{
    const TPageBC *side = Side(page);
    if (!side)
        return nullptr;
    const TLayerCollection &layers = side->Layers();
    for (int i = layers.Count() - 1; i >= 0; --i) {
        TBitmapLayer *layer = layers.Items(i);
        if (LayerKindOfId(layer->Tag()) == TLayerKind::Picture)
            if (auto *picture = dynamic_cast<TPicturesLayer *>(layer))
                return picture;
    }
    return nullptr;
}

namespace {

// Sets a side's logo kind for the record that follows, and puts the old one back when none follows.
class LogoTypeChange
{
public:
    // The new kind is set at once, because the record written during the change has to contain it
    // already. The destructor undoes this unless Keep was called, so the card data must outlive
    // the object.
    LogoTypeChange(TCardInfo &card, int type) : mCard(card), mOld(card.LogoType) { card.LogoType = type; }
    ~LogoTypeChange()
    {
        if (!mKept)
            mCard.LogoType = mOld;
    }
    void Keep() { mKept = true; }

private:
    TCardInfo &mCard;
    int mOld;
    bool mKept = false;
};

} // namespace

bool TCardEditor::LogoFromCatalogue(int page, const QString &group, const QString &image)
{
    if (!Side(page))
        return false;
    // The kinds set in this code are 1 for no logo, 2 for a file and 3 for a catalogue picture.
    LogoTypeChange change(mDoc.Card(page == 1), 3);
    TPicturesLayer *top = FindPicLayer(page);
    bool done = false;
    if (top) {
        done = ReplacePicture(top, image, true, group);
    } else {
        // Added and given the logo's place in one record.
        const Gesture gesture(*this);
        // Inside the gesture the record of adding waits until this block ends, so it holds the
        // picture at its logo place. It is written while the new logo kind is set.
        const AddResult added = AddCataloguePicture(page, group, image);
        if (auto *logo = dynamic_cast<TPicturesLayer *>(added.layer)) {
            logo->setLocation(LogoPlacement(logo->Bitmap().size(), Side(page)->CanvasSize()));
            Emit(TCardChange::What::LayerGeometry, page, logo->Tag());
            done = true;
        }
    }
    if (done)
        change.Keep();
    return done;
}

bool TCardEditor::LogoFromFile(int page, const QString &fileName)
{
    if (!Side(page))
        return false;
    LogoTypeChange change(mDoc.Card(page == 1), 2);
    TPicturesLayer *top = FindPicLayer(page);
    bool done = false;
    if (top) {
        done = ReplacePicture(top, fileName);
    } else {
        const Gesture gesture(*this);
        const AddResult added = AddPicture(page, fileName);
        if (auto *logo = dynamic_cast<TPicturesLayer *>(added.layer)) {
            // AddPicture has placed the file like any picture; as a logo it gets the smaller place
            // in the middle instead, still within the same gesture.
            logo->setLocation(LogoPlacement(logo->Bitmap().size(), Side(page)->CanvasSize()));
            Emit(TCardChange::What::LayerGeometry, page, logo->Tag());
            done = true;
        }
    }
    if (done)
        change.Keep();
    return done;
}

void TCardEditor::NoLogo(int page)
{
    if (!Side(page))
        return;
    // Set before the picture goes, so the record that Delete writes already contains it. Just the
    // uppermost picture is removed; others stay on the side.
    mDoc.Card(page == 1).LogoType = 1;
    if (TPicturesLayer *top = FindPicLayer(page))
        Delete(top);
}

// Templates and new cards: resizing the card ----------------------------------------------------------

namespace {

// The largest rectangle with the proportions of `size` (whole pixels) inside `box`, centred in it.
QRectF FitCentred(QSizeF size, const QRectF &box)
{
    const double w = std::round(size.width());
    const double h = std::round(size.height());
    if (w <= 0 || h <= 0 || box.width() <= 0 || box.height() <= 0)
        return box;
    // The smaller of the two factors decides: 400 by 200 in a box of 300 by 300 is scaled by 0.75
    // to 300 by 150. Sizes of zero were answered above with the box itself, which avoids a
    // division by zero.
    const double scale = std::min(box.width() / w, box.height() / h);
    const QSizeF fit(w * scale, h * scale);
    return QRectF(box.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
}

// Left edge for a pinned or aligned object: 0 centred on the canvas, 1 on the left margin line,
// 2 right edge on the right margin line; nothing for any other place.
std::optional<double> PinnedLeft(int place, double objectWidth, int canvasWidth, int margin)
{
    // With a canvas of 1000, an object of 300 and a margin of 40 the three places are 350, 40 and
    // 660.
    switch (place) {
    case 0:
        return (canvasWidth - objectWidth) / 2.0;
    case 1:
        return double(margin);
    case 2:
        return canvasWidth - margin - objectWidth;
    default:
        return std::nullopt;
    }
}

} // namespace

int TCardEditor::ResizeCard(double widthMm, double heightMm)
{
    CardGeometry geometry = mDoc.Geometry();
    // A stored size of zero or less counts as 1, so the factors below can be computed.
    const double oldW = geometry.widthMm > 0 ? geometry.widthMm : 1;
    const double oldH = geometry.heightMm > 0 ? geometry.heightMm : 1;
    const double sx = widthMm / oldW;
    const double sy = heightMm / oldH;
    geometry.widthMm = widthMm;
    geometry.heightMm = heightMm;
    const QSize canvasSize = geometry.CanvasSize();
    // A trial image of the new size is allocated before anything changes. If the size is empty or
    // too large for memory, the card is left as it was and the caller is told.
    if (canvasSize.width() <= 0 || canvasSize.height() <= 0
        || QImage(canvasSize, QImage::Format_ARGB32_Premultiplied).isNull()) {
        return kResizeNoCanvas;
    }
    Q_EMIT deselectRequested();
    // The document takes the new geometry before the sides are rebuilt, since each of them reads
    // it from there. The card data keeps the size in whole millimetres.
    mDoc.setGeometry(geometry);
    for (int page = 0; page < 2; ++page) {
        TPageBC *side = Side(page);
        if (!side)
            continue;
        TCardInfo &card = mDoc.Card(page == 1);
        card.CardW = qRound(widthMm);
        card.CardH = qRound(heightMm);
        CreateNewProject(*side, mDoc.Geometry());
        SetVisaBack(*side, card, mDoc.Geometry());
        CardGeometry sideGeometry = mDoc.Geometry();
        // Each side has its own margin, so the pixel value is worked out again for each.
        sideGeometry.marginMm = card.Borders;
        const int margin = sideGeometry.SafeMarginPixels();
        const int canvasWidth = side->CanvasSize().width();
        for (const auto &item : side->Layers()) {
            TBitmapLayer *layer = item.get();
            if (LayerKindOfId(layer->Tag()) == TLayerKind::Grid)
                continue;
            const QRectF old = layer->Location().normalized();
            // The edges are scaled separately in both directions. Going from 90 by 50 to 180 by 50
            // gives factors 2 and 1, so an object from 100 to 300 across now has a box from 200 to
            // 600.
            const QRectF box(QPointF(old.left() * sx, old.top() * sy), QPointF(old.right() * sx, old.bottom() * sy));
            auto *text = dynamic_cast<TTextLayer *>(layer);
            auto *shape = dynamic_cast<TShapesLayer *>(layer);
            auto *picture = dynamic_cast<TPicturesLayer *>(layer);
            if (!text && !shape && !picture) {
                layer->setLocation(box);
                Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
                continue;
            }
            // The object keeps its proportions within the stretched box: 200 by 100 in a box of
            // 400 by 100 stays 200 by 100 and sits in its middle, at 300.
            QRectF fit = FitCentred(old.size(), box);
            if (text) {
                text->AdaptiveText(fit);
                text->setLocation(fit);
                text->RepaintText();
                QRectF placed = text->Location();
                // The rendered text need not fill the rectangle exactly, so its centre is put
                // back, and an alignment then decides the left edge.
                placed.moveCenter(fit.center());
                const int aligned = text->PageTextAlign() == taCenter ? 0
                                    : text->PageTextAlign() == taLeft ? 1
                                    : text->PageTextAlign() == taRight ? 2
                                                                       : -1;
                if (auto left = PinnedLeft(aligned, placed.width(), canvasWidth, margin))
                    placed.moveLeft(*left);
                text->setLocation(placed);
            } else {
                // Shapes and pictures carry their place as a number that PinnedLeft understands
                // directly; a number it does not know leaves the scaled place.
                const int place = shape ? shape->FShapeFix : picture->Fixa;
                if (auto left = PinnedLeft(place, fit.width(), canvasWidth, margin))
                    fit.moveLeft(*left);
                layer->setLocation(fit);
            }
            Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
        }
        side->CanvasChanged();
        Emit(TCardChange::What::Background, page, 0);
    }
    Emit(TCardChange::What::Card, mShownPage, 0);
    // Both sides may have changed, so the step holds them both.
    Record(asSideFullDouble, 0);
    return kResizeDone;
}

bool TCardEditor::ApplyTemplate(int page, const QString &fileName, TTempManager *tempFiles, int cardKind)
{
    if (!Side(page) || !QFileInfo(fileName).isFile())
        return false;
    Q_EMIT deselectRequested();
    TLoadOptions options;
    options.tempManager = tempFiles;
    // A kind that is not valid leaves the loader's default in force.
    if (IsValidCardKind(cardKind))
        options.cardKind = cardKind;
    // One side of a two-sided card keeps the card's size, so that both sides stay one size.
    if (Side(1))
        options.templateCardSize = QSizeF(mDoc.CardA().CardW, mDoc.CardA().CardH);
    // The template is read straight into the document, and the signals and the record follow only
    // after success.
    if (!ApplyTemplateFile(fileName, mDoc, page == 1, options).ok)
        return false;
    for (const auto &layer : Side(page)->Layers())
        Emit(TCardChange::What::LayerAdded, page, layer->Tag());
    Emit(TCardChange::What::Background, page, 0);
    Emit(TCardChange::What::Card, page, 0);
    Record(asSideFull, page == 1 ? 1 : 0);
    return true;
}

bool TCardEditor::ApplyTemplateBothSides(const QString &fileName, TTempManager *tempFiles, int cardKind)
{
    if (!Side(1) || !QFileInfo(fileName).isFile())
        return false;
    Q_EMIT deselectRequested();
    TLoadOptions options;
    options.tempManager = tempFiles;
    if (IsValidCardKind(cardKind))
        options.cardKind = cardKind;
    // The face is read first: a file that cannot be read leaves the card as it was.
    if (!ApplyTemplateFile(fileName, mDoc, false, options).ok)
        return false;
    ApplyTemplateFile(fileName, mDoc, true, options);
    for (const int page : {0, 1}) {
        for (const auto &layer : Side(page)->Layers())
            Emit(TCardChange::What::LayerAdded, page, layer->Tag());
        Emit(TCardChange::What::Background, page, 0);
    }
    Emit(TCardChange::What::Card, mShownPage, 0);
    // A single record for both sides, so one undo brings back the card as it was before the
    // template.
    Record(asSideFullDouble, 0);
    return true;
}

// Map: the map editor's picture on the card -------------------------------------------------------------

TCardEditor::AddResult TCardEditor::AddOrReplaceMap(const QImage &bitmap, const TMapParams &params)
{
    // The map lives on the face, whichever side is shown.
    TPageBC *face = Side(0);
    if (!face || bitmap.isNull())
        return {};
    // Shared by replacing and adding, so both leave the map with the same picture, position and
    // parameters. The latitude goes into MapLocationX and the longitude into MapLocationY.
    auto take = [&](TMapLayer &map) {
        map.setBitmap(bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        map.setResampler(TResampler::Draft);
        map.MapLocationX = MapBounds::Lat(params.Lat);
        map.MapLocationY = MapBounds::Lng(params.Lng);
        map.MapZoom = MapBounds::Zoom(params.Zoom);
        SaveParamFromImage32(map, params);
        map.IsCrop = false;
        map.IsGrayscale = false;
        map.IsFlipH = false;
        map.IsFlipV = false;
    };
    if (auto *map = dynamic_cast<TMapLayer *>(face->Layers().FindByTag(CardIds::kMap))) {
        take(*map);
        const QRectF r = map->Location();
        // The width and the top left corner stay and the height follows the new picture: 300 wide
        // with a picture of 1200 by 800 becomes 200 high.
        map->setLocation(QRectF(r.left(), r.top(), r.width(), r.width() * bitmap.height() / bitmap.width()));
        Emit(TCardChange::What::LayerProperties, 0, map->Tag());
        Record(asLayerChange, map->Tag());
        return {map, false};
    }
    auto map = std::make_unique<TMapLayer>();
    map->setTag(CardIds::kMap);
    map->setCropped(true);
    map->IsCat = false;
    map->CatGroup.clear();
    map->Fixa = FixedPositionCodes::kFileFree;
    map->AspectProp = true;
    take(*map);
    map->setMasterAlpha(255);
    map->setLocation(Selection::PicturePlacement(bitmap.size(), face->CanvasSize()));
    // The id is fixed and known to be free after the search above, so the layer is added directly
    // and not through Insert.
    TBitmapLayer *added = face->Layers().Add(std::move(map));
    Emit(TCardChange::What::LayerAdded, 0, CardIds::kMap);
    Record(asLayerCreate, CardIds::kMap);
    return {added, false};
}

} // namespace vellumo
