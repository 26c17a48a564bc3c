// SPDX-License-Identifier: GPL-3.0-or-later
// The card editor: creating, showing and deleting card sides.

#include "editing/cardeditor_p.h"

namespace vellumo {

// Card sides: creating, showing and deleting them ------------------------------------------------------

// The face takes over the reverse's content and the reverse goes: the card is one-sided again.
void MoveReverseToFace(TCardEditor &editor)
{
    TCardDocument &doc = editor.Document();
    if (!doc.Imagb())
        return;
    const TCardInfo reverseCard = doc.CardB();
    editor.CopyBC(1, doc.Imaga(), doc.CardA(), false);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        *doc.CardA().ContactText(id) = *reverseCard.ContactText(id);
    doc.DeleteReverse();
}

namespace {

// The eleven contact texts of a new reverse, stacked 60 canvas pixels apart from y = 60; a text whose
// field the side does not show is hidden.
void AddReverseContactTexts(TPageBC &side, const QStringList &texts)
{
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const int tag = SideId(id, true);
        TTextLayer *layer =
            CreateTextXY(side, 100, tag, texts.value(ContactFieldIndex(tag)), (tag - 1009) * 60.0);
        layer->setVisible(side.TxtEnable(tag));
    }
}

} // namespace

void TCardEditor::CopyBC(int srcPage, TPageBC &dst, TCardInfo &dstCard, bool dstReverse)
{
    const TPageBC *src = Side(srcPage);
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
        texts.append(text ? text->OriginalText() : contactTexts.value(ContactFieldIndex(id)));
    }

    TPageBC &back = mDoc.CreateReverse();
    TCardInfo &a = mDoc.CardA();
    TCardInfo &b = mDoc.CardB();
    switch (start) {
    case ReverseStart::CopyOfFace:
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
    Record(asSideDelete, 1);
}

void TCardEditor::DeleteFace()
{
    if (!mDoc.Imagb())
        return;
    Q_EMIT deselectRequested();
    setShownPage(0);
    Q_EMIT pageShowRequested(0);
    MoveReverseToFace(*this);
    Emit(TCardChange::What::Sides, 0, 0);
    Record(asSideDelete, 0);
}

} // namespace vellumo
