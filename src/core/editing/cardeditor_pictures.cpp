// SPDX-License-Identifier: GPL-3.0-or-later
// The card editor: pictures and logos.

#include "editing/cardeditor_p.h"

namespace vellumo {

// The shown bitmap is derived from the layer's fields, so it is rebuilt after the edit and before
// the change is announced and recorded.
void TCardEditor::ChangePicture(TPicturesLayer *layer, const std::function<void(TPicturesLayer &)> &edit)
{
    const int page = PageOf(layer);
    if (page < 0 || !edit)
        return;
    edit(*layer);
    layer->RebuildBitmap(TPictureSources{mProgramFolder, {}});
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

void TCardEditor::SetKeepAspect(TPicturesLayer *layer, bool keep)
{
    const int page = PageOf(layer);
    if (page < 0 || layer->AspectProp == keep)
        return;
    layer->AspectProp = keep;
    const QSize picture = layer->Bitmap().size();
    const QRectF r = layer->Location().normalized();
    // Only switching the setting on reshapes the picture. The checks for empty sizes also keep the
    // ratio from dividing by zero.
    if (keep && !picture.isEmpty() && !r.isEmpty()) {
        const double ratio = double(picture.width()) / picture.height();
        QSizeF fit(r.width(), r.width() / ratio);
        // The picture is fitted inside its present frame, about the same centre. For a picture of
        // 400 by 200, a frame of 100 by 100 becomes 100 by 50; in one of 300 by 100 the height
        // would be 150, so it becomes 200 by 100.
        if (fit.height() > r.height())
            fit = QSizeF(r.height() * ratio, r.height());
        layer->setLocation(QRectF(r.center() - QPointF(fit.width() / 2, fit.height() / 2), fit));
        Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    }
    // The setting is kept in the card and may reshape the picture: a change like any other.
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

// Puts another picture into the same layer, which keeps its id and its place in the stack. Either
// the whole replacement succeeds or the layer's source fields are put back and false is returned.
bool TCardEditor::ReplacePicture(TPicturesLayer *layer, const QString &image, bool fromCatalogue,
                                 const QString &catGroup)
{
    const int page = PageOf(layer);
    if (page < 0 || image.isEmpty())
        return false;
    const QString oldImage = layer->Image;
    const QString oldGroup = layer->CatGroup;
    const bool oldCat = layer->IsCat;
    const bool oldCrop = layer->IsCrop;
    layer->Image = image;
    layer->CatGroup = fromCatalogue ? catGroup : QString();
    layer->IsCat = fromCatalogue;
    // The old crop rectangle was measured on the former picture and does not suit the new one.
    layer->IsCrop = false;
    // The new fields must be set before this check, as the path and the bitmap are both worked out
    // from the layer.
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
    // The corner and the width stay; the height follows the new picture's proportions.
    if (!picture.isEmpty())
        layer->setLocation(QRectF(r.left(), r.top(), r.width(), r.width() * picture.height() / picture.width()));
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
    return true;
}

// Pictures: cropping (crop window) ----------------------------------------------------------------------

QImage TCardEditor::UncroppedPicture(const TPicturesLayer *layer) const
{
    // A map gets its bitmap from the map editor and not from a picture file, so there is no whole
    // picture to load for it.
    if (!layer || dynamic_cast<const TMapLayer *>(layer))
        return {};
    // A temporary layer takes over only the source fields, so the picture is loaded without its
    // crop and the layer on the card is not touched.
    TPicturesLayer source;
    source.Image = layer->Image;
    source.IsCat = layer->IsCat;
    source.CatGroup = layer->CatGroup;
    if (!OpenForPics(&source, TPictureSources{mProgramFolder, {}}))
        return {};
    return source.Bitmap();
}

// The crop is given in pixels of the whole picture, not of the part shown now, so cropping again
// can also bring back what an earlier crop cut off.
bool TCardEditor::CropPicture(TPicturesLayer *layer, const QRect &crop)
{
    const int page = PageOf(layer);
    if (page < 0 || layer->Bitmap().isNull())
        return false;
    const QImage whole = UncroppedPicture(layer);
    // Limits the crop to the picture: 200 by 200 from 700, 500 in a picture of 800 by 600 leaves
    // 100 by 100. A picture that failed to load has no size, so the result is empty and the call
    // fails.
    const QRect r = crop.normalized().intersected(QRect(QPoint(0, 0), whole.size()));
    if (whole.isNull() || r.isEmpty())
        return false;
    const bool wasCrop = layer->IsCrop;
    const QRect wasRect = layer->CropRect;
    layer->IsCrop = true;
    layer->CropRect = r;
    // If the cropped bitmap cannot be built, the former crop is put back and no record is made.
    if (!layer->RebuildBitmap(TPictureSources{mProgramFolder, {}})) {
        layer->IsCrop = wasCrop;
        layer->CropRect = wasRect;
        return false;
    }
    const QRectF location = layer->Location().normalized();
    // The new shape is fitted into a square on the longer side of the old frame, about the same
    // centre. A frame of 300 by 200 gives a square of 300, in which a crop of 100 by 200 is shown
    // at 150 by 300.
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
    // On a canvas of 1000 by 600 the square is 400 wide and starts at 300, 100; a logo of 200 by
    // 100 then fills 400 by 200 from that same corner.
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
    // The id depends on whether a logo is being added, which the logo commands signal through
    // mAddingLogo. When no id is free, the result's second value is true, which sets this case
    // apart from a picture that could not be loaded.
    const int id = FreePictureId(page, mAddingLogo);
    if (id <= 0)
        return {nullptr, true};
    // Built apart from the side and handed over only once its bitmap exists, so a failure leaves
    // the card unchanged.
    auto picture = std::make_unique<TPicturesLayer>();
    picture->Image = image;
    picture->IsCat = true;
    picture->CatGroup = group;
    picture->Fixa = FixedPositionCodes::kFileFree;
    picture->AspectProp = true;
    if (!QFileInfo(picture->SourcePath(mProgramFolder)).isFile()
        || !picture->RebuildBitmap(TPictureSources{mProgramFolder, {}}) || picture->Bitmap().isNull())
        return {};
    picture->setMasterAlpha(255);
    // A vector picture has no size of its own worth keeping (an icon says 24 pixels): it is placed as
    // a logo and drawn at that size.
    picture->setLocation(picture->IsVector ? LogoPlacement(picture->Bitmap().size(), side->CanvasSize())
                                           : Selection::PicturePlacement(picture->Bitmap().size(),
                                                                         side->CanvasSize()));
    return InsertAs(page, std::move(picture), id);
}

// A side's logo is the picture holding the first picture id of that side; other pictures are not
// considered.
TPicturesLayer *TCardEditor::LogoLayer(int page) const
{
    const TPageBC *side = Side(page);
    if (!side)
        return nullptr;
    return dynamic_cast<TPicturesLayer *>(side->Layers().FindByTag(SideId(CardIds::kPictureFirst, page == 1)));
}

TPicturesLayer *TCardEditor::FindPicLayer(int page) const
{
    const TPageBC *side = Side(page);
    if (!side)
        return nullptr;
    const TLayerCollection &layers = side->Layers();
    // Searches from the top of the stack down, so the picture lying in front is found first.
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
    // The kind is set at once, because the record made while this object lives has to contain it
    // already.
    LogoTypeChange(TCardInfo &card, int type) : mCard(card), mOld(card.LogoType) { card.LogoType = type; }
    ~LogoTypeChange()
    {
        // Runs on every way out of the command, so a failed one leaves the old kind without code
        // of its own.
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

// An existing logo gets the new picture in its place and keeps its corner and width. Only a newly
// added one is given the standard logo placement.
bool TCardEditor::LogoFromCatalogue(int page, const QString &group, const QString &image)
{
    if (!Side(page))
        return false;
    // Kind 3 is a logo from the catalogue, 2 one from a file and 1 no logo. The object is declared
    // outside the gesture below, so the new kind still holds when that gesture ends.
    LogoTypeChange change(mDoc.Card(page == 1), 3);
    TPicturesLayer *logo = LogoLayer(page);
    bool done = false;
    if (logo) {
        done = ReplacePicture(logo, image, true, group);
    } else {
        // Added and given the logo's place in one record.
        const Gesture gesture(*this);
        // Set back when this block ends, so later pictures get ordinary ids again.
        const QScopedValueRollback adding(mAddingLogo, true);
        const AddResult added = AddCataloguePicture(page, group, image);
        // If nothing was added, the cast gives null, done stays false and the former logo kind
        // returns.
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

// Follows the same steps as LogoFromCatalogue, with a file name in place of a catalogue entry and
// kind 2.
bool TCardEditor::LogoFromFile(int page, const QString &fileName)
{
    if (!Side(page))
        return false;
    LogoTypeChange change(mDoc.Card(page == 1), 2);
    TPicturesLayer *logo = LogoLayer(page);
    bool done = false;
    if (logo) {
        done = ReplacePicture(logo, fileName);
    } else {
        const Gesture gesture(*this);
        const QScopedValueRollback adding(mAddingLogo, true);
        const AddResult added = AddPicture(page, fileName);
        if (auto *logo = dynamic_cast<TPicturesLayer *>(added.layer)) {
            // Replaces the place AddPicture chose, within the same gesture, so adding and placing
            // are undone together.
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
    // Without a logo there is nothing to undo: the choice is recorded only with the logo's removal.
    TPicturesLayer *logo = LogoLayer(page);
    if (!logo) {
        mDoc.Card(page == 1).LogoType = 1;
        return;
    }
    // Set before the removal so that the record Delete makes contains it. Delete itself changes
    // the kind only when no picture is left, and the side may still have others besides the logo.
    mDoc.Card(page == 1).LogoType = 1;
    Delete(logo);
}

} // namespace vellumo
