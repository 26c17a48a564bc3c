// SPDX-License-Identifier: GPL-3.0-or-later
#include "carddocument.h"

#include "card/pagebc.h"
#include "i18n/captions.h"

#include <QColor>

#include <utility>
#include <vector>

namespace vellumo {

namespace {

// Exchanges everything a side holds while both side objects stay where they are, so views and
// panels that keep a reference to the face side stay valid across a load.
void SwapSideContent(TPageBC &a, TPageBC &b)
{
    // Only the contents change hands. Code that holds a reference to either side object keeps a
    // valid reference but sees the other side's picture afterwards.
    std::swap(a.Canvas(), b.Canvas());
    std::swap(a.Background(), b.Background());

    // Both lists are drained into temporaries before either is refilled. Moving a's layers
    // straight into b would mix the two sets. Taking from the front and adding in the same order
    // hands the layers over in their old sequence, and the vectors own them in between.
    std::vector<std::unique_ptr<TBitmapLayer>> fromA;
    std::vector<std::unique_ptr<TBitmapLayer>> fromB;
    while (!a.Layers().IsEmpty())
        fromA.push_back(a.Layers().Take(a.Layers().Items(0)));
    while (!b.Layers().IsEmpty())
        fromB.push_back(b.Layers().Take(b.Layers().Items(0)));
    for (auto &layer : fromB)
        a.Layers().Add(std::move(layer));
    for (auto &layer : fromA)
        b.Layers().Add(std::move(layer));

    // The flags are looked up by face id 10..20 on both sides, even when one side is a reverse.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const bool enabledA = a.TxtEnable(id);
        a.setTxtEnable(id, b.TxtEnable(id));
        b.setTxtEnable(id, enabledA);
    }
    const int kindA = a.Kind();
    a.setKind(b.Kind());
    b.setKind(kindA);

    // Announced last, so whoever reacts finds canvas, layers, flags and kind already belonging
    // together.
    a.CanvasChanged();
    b.CanvasChanged();
}

} // namespace

// The face is a QObject child of the document, which deletes it, so no destructor code is needed
// for the raw pointer.
TCardDocument::TCardDocument(QObject *parent)
    : QObject(parent), mImaga(new TPageBC(this)), mCurrentProjName(DefaultProjectName())
{
    CreateNewProject(*mImaga, mGeometry);
    CleanCard(mCardA);
    CleanCard(mCardB);
}

TCardDocument::TCardDocument(WithoutCanvas, QObject *parent)
    : QObject(parent), mImaga(new TPageBC(this)), mCurrentProjName(DefaultProjectName())
{
    // No project is created here, so the pixel sizes of bleed and margin are derived directly from
    // the geometry.
    mGeometry.bleedPixels = mGeometry.BleedPixels();
    mGeometry.safeMarginPixels = mGeometry.SafeMarginPixels();
    CleanCard(mCardA);
    CleanCard(mCardB);
}

// Defined here because the unique_ptr to the reverse needs the complete TPageBC, which the header
// only forward-declares.
TCardDocument::~TCardDocument() = default;

QString TCardDocument::DefaultProjectName()
{
    return Tr(TCaption::DEF_PROJ_NAME);
}

TPageBC &TCardDocument::CreateReverse(bool blankCanvas)
{
    if (!mImagb) {
        mImagb = std::make_unique<TPageBC>();
        if (blankCanvas)
            CreateNewProject(*mImagb, mGeometry);
        // Only background fields are reset, so contact texts already stored in CardB show up again
        // on the new reverse.
        CleanCard(mCardB);
        Q_EMIT sidesChanged();
    }
    return *mImagb;
}

void TCardDocument::DeleteReverse()
{
    if (!mImagb)
        return;
    // Pointers and references to the old reverse dangle from here on. It goes before the signal,
    // so listeners already see a one-sided card.
    mImagb.reset();
    CleanCard(mCardB);
    Q_EMIT sidesChanged();
}

void TCardDocument::setGeometry(const CardGeometry &geometry)
{
    mGeometry = geometry;
    // Recomputed after the copy, so pixel values passed in by the caller are overwritten.
    mGeometry.bleedPixels = mGeometry.BleedPixels();
    mGeometry.safeMarginPixels = mGeometry.SafeMarginPixels();
    Q_EMIT geometryChanged();
}

void TCardDocument::setProjectModified(bool modified)
{
    if (mProjectModified == modified)
        return;
    mProjectModified = modified;
    Q_EMIT modifiedChanged(modified);
}

void TCardDocument::setCurrentProject(const QString &name, const QString &fullPath)
{
    if (mCurrentProjName == name && mCurrentProjFullPath == fullPath)
        return;
    mCurrentProjName = name;
    mCurrentProjFullPath = fullPath;
    Q_EMIT projectChanged();
}

void TCardDocument::ResetProject()
{
    setCurrentProject(DefaultProjectName(), QString());
}

void TCardDocument::SwapCard(TCardDocument &other)
{
    if (&other == this)
        return;
    // The face swaps contents to keep its address, while the reverse below swaps ownership, so a
    // pointer to a reverse object follows it into the other document.
    SwapSideContent(*mImaga, *other.mImaga);
    std::swap(mImagb, other.mImagb);
    std::swap(mCardA, other.mCardA);
    std::swap(mCardB, other.mCardB);
    std::swap(mGeometry, other.mGeometry);
    Q_EMIT geometryChanged();
    Q_EMIT sidesChanged();
    Q_EMIT other.geometryChanged();
    Q_EMIT other.sidesChanged();
}

void TCardDocument::SwapSide(bool reverse, TPageBC &other)
{
    TPageBC *side = Side(reverse);
    if (!side || side == &other)
        return;
    SwapSideContent(*side, other);
    Q_EMIT sidesChanged();
}

void TCardDocument::NewBlankCard(double widthMm, double heightMm)
{
    mImagb.reset();
    CleanCard(mCardA);
    CleanCard(mCardB);
    // The size must be in the geometry before CreateNewProject uses it for the canvas.
    mGeometry.widthMm = widthMm;
    mGeometry.heightMm = heightMm;
    mCardA.CardW = widthMm;
    mCardA.CardH = heightMm;
    mImaga->Layers().Clear();
    CreateNewProject(*mImaga, mGeometry);
    mImaga->setKind(ckBusinessCard);
    mImaga->CanvasChanged();
    Q_EMIT geometryChanged();
    Q_EMIT sidesChanged();
}

void TCardDocument::ShowNoCard()
{
    mImaga->Canvas().fill(QColor(128, 128, 128));
    mImaga->CanvasChanged();
}

void TCardDocument::setFaceKind(int kind)
{
    mImaga->setKind(kind);
}

void TCardDocument::NotifySidesChanged()
{
    Q_EMIT sidesChanged();
}

} // namespace vellumo
