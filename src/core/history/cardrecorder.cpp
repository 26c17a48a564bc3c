// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/cardrecorder.h"

#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "persist/historyschema.h"
#include "persist/projectfile.h"

#include <QImage>
#include <QTemporaryDir>

namespace vellumo {

namespace {

// Turns a two-sided card into an XML text record and puts the whole card, or one piece of it, back
// from such a text. WriteRecord builds a fresh document for each call. The restoring methods find
// their page element through Page, which goes through a one-record parse cache, and hand it with
// the live side to HistorySchema. Side, Info and Geometry come from the subclass; where Side gives
// a page, the other two are dereferenced unchecked and must not be null.
const QString kRoot = QStringLiteral("HistoryRec");
// Doubles as the mark that a page was recorded: ReadNote finds nothing in a page element without
// it, and LoadFull then skips that page.
const QString kActionInf = QStringLiteral("ActionInf");

QString PageName(int page)
{
    return page == 0 ? QStringLiteral("PAGE_A") : QStringLiteral("PAGE_B");
}

} // namespace

TCardRecorder::TCardRecorder() = default;

// Defined here because the header only forward-declares the types held by unique_ptr. Destroying
// mKept removes its folder, so the PNG paths in records are good only while the recorder lives.
TCardRecorder::~TCardRecorder() = default;

QString TCardRecorder::WriteRecord(const THistoryNote &note)
{
    TProjectFile file;
    TElementDocXML *root = file.AddElementXML(kRoot);
    // Gives the schema a way to turn a bitmap into a file path; the path is empty when the bitmap
    // could not be stored.
    const auto keep = [this](const QImage &bitmap) { return KeepBitmap(bitmap); };
    for (int page = 0; page < 2; ++page) {
        TElementDocXML *element = file.AddElementXML(PageName(page), root);
        const TPageBC *side = Side(page);
        // The page element already exists here, so a missing reverse leaves an empty PAGE_B. Both
        // pages that do exist carry the same note.
        if (!side)
            continue;
        TElementDocXML *info = file.AddElementXML(kActionInf, element);
        file.WriteInteger(info, QStringLiteral("Action"), int(note.Action));
        file.WriteInteger(info, QStringLiteral("Changed"), note.Changed);
        file.WriteInteger(info, QStringLiteral("Page"), note.Page);
        HistorySchema::WritePage(file, element, *side, *Info(page), *Geometry(), keep);
    }
    return file.SimploXML().AsString();
}

// The reference, and any element pointer taken from it, lasts only until a call with a different
// record text, which replaces the document. Calling Page and then Parsed with the same text
// therefore yields an element and its own document.
TProjectFile &TCardRecorder::Parsed(const QString &record)
{
    if (!mParsed || record != mParsedText) {
        mParsed = std::make_unique<TProjectFile>();
        mParsed->SimploXML().LoadFromString(record);
        mParsedText = record;
    }
    return *mParsed;
}

// Null when the text gave no root or a root of another name; callers take that as nothing to
// restore.
const TElementDocXML *TCardRecorder::Page(const QString &record, int page)
{
    TProjectFile &file = Parsed(record);
    const TElementDocXML *root = file.GetRoot();
    if (!root || root->Name != kRoot)
        return nullptr;
    return file.GetElementXML(PageName(page), root);
}

QString TCardRecorder::KeepBitmap(const QImage &bitmap)
{
    // The cache key stays the same for shared copies of an image and changes when its pixels are
    // edited, so an unchanged bitmap is written once however many records name it.
    if (const auto it = mKeptFiles.constFind(bitmap.cacheKey()); it != mKeptFiles.cend())
        return *it;
    if (!mKept)
        mKept = std::make_unique<QTemporaryDir>();
    if (!mKept->isValid())
        return {};
    // Files are numbered by the count of those kept: 0.png, then 1.png. A failed save adds no
    // entry, so the next attempt uses the same number.
    const QString path = mKept->filePath(QStringLiteral("%1.png").arg(mKeptFiles.size()));
    if (!bitmap.save(path, "PNG"))
        return {};
    mKeptFiles.insert(bitmap.cacheKey(), path);
    return path;
}

std::optional<THistoryNote> TCardRecorder::ReadNote(const QString &record, int page)
{
    const TElementDocXML *element = Page(record, page);
    TProjectFile &file = Parsed(record);
    const TElementDocXML *info = element ? file.GetElementXML(kActionInf, element) : nullptr;
    if (!info)
        return std::nullopt;
    THistoryNote note;
    const qint64 action = file.ReadInteger(info, QStringLiteral("Action"), 0);
    // Clamped while still 64-bit, so the cast yields a listed action: -1 becomes asLayerCreate (0)
    // and 12 becomes asSideFullDouble (7).
    note.Action = TActionSave(std::clamp<qint64>(action, asLayerCreate, asSideFullDouble));
    note.Changed = int(file.ReadInteger(info, QStringLiteral("Changed"), 0));
    note.Page = file.ReadInteger(info, QStringLiteral("Page"), 0) == 1 ? 1 : 0;
    return note;
}

void TCardRecorder::RestoreLogoType(const QString &record, int page)
{
    const TElementDocXML *element = Page(record, page);
    if (TCardInfo *info = Info(page); element && info)
        info->LogoType = HistorySchema::ReadLogoType(Parsed(record), element, info->LogoType);
}

void TCardRecorder::RebuildLayer(const QString &record, int page, int id)
{
    TPageBC *side = Side(page);
    const TElementDocXML *element = Page(record, page);
    if (!side || !element)
        return;
    // LayerBuilt runs only when the schema returned a layer. ReapplyLayer has no such call, since
    // it works on a layer that is already there.
    if (TBitmapLayer *layer =
            HistorySchema::RebuildLayer(Parsed(record), element, *side, *Info(page), *Geometry(), id))
        LayerBuilt(layer);
}

void TCardRecorder::ReapplyLayer(const QString &record, int page, int id)
{
    TPageBC *side = Side(page);
    const TElementDocXML *element = Page(record, page);
    if (side && element)
        HistorySchema::ReapplyLayer(Parsed(record), element, *side, *Info(page), *Geometry(), id);
}

void TCardRecorder::DeleteLayer(int page, int id)
{
    if (TPageBC *side = Side(page)) {
        // A missing layer is no error: the step then has nothing to remove.
        if (TBitmapLayer *layer = side->Layers().FindByTag(id))
            side->Layers().Remove(layer);
    }
}

void TCardRecorder::GridToBack(int page)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    if (TBitmapLayer *layer = side->Layers().FindByTag(SideId(CardIds::kGrid, page == 1)))
        side->Layers().SendToBack(layer);
}

void TCardRecorder::RestoreBackground(const QString &record, int page, int part)
{
    TPageBC *side = Side(page);
    const TElementDocXML *element = Page(record, page);
    if (!side || !element)
        return;
    HistorySchema::RestoreBackground(Parsed(record), element, *side, *Info(page), *Geometry(), page == 1,
                                     part);
    BackgroundRestored(page);
}

void TCardRecorder::ClearLayers(int page)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    // The grid follows the view, not the record.
    TLayerCollection &layers = side->Layers();
    // Runs from the end so that a deletion does not shift the indexes still to be visited: with
    // grid, A, B it deletes 2, then 1, and keeps 0.
    for (int i = layers.Count() - 1; i >= 0; --i) {
        if (LayerKindOfId(layers.Items(i)->Tag()) != TLayerKind::Grid)
            layers.Delete(i);
    }
}

// Fills only sides that exist now; a reverse present in the record but not on the card has to be
// created first. A page without a note keeps its present content.
void TCardRecorder::LoadFull(const QString &record)
{
    for (int page = 0; page < 2; ++page) {
        TPageBC *side = Side(page);
        const TElementDocXML *element = Page(record, page);
        if (!side || !element || !ReadNote(record, page))
            continue;
        HistorySchema::LoadSide(Parsed(record), element, *side, *Info(page), *Geometry(), page == 1);
        // Goes over every layer on the side after loading, so LayerBuilt must cope with a layer it
        // has seen before.
        for (const auto &layer : side->Layers())
            LayerBuilt(layer.get());
        BackgroundRestored(page);
    }
}

} // namespace vellumo
