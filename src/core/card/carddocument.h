// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/cardinfo.h"
#include "card/rendercontext.h"

#include <QObject>
#include <QString>

#include <memory>

namespace vellumo {

class TPageBC;

// The card being edited: the face side, the optional reverse side, one record per side, the card's
// geometry and the project the card belongs to. The main window shows it; loading, saving, undo and
// the property panels change it. Views listen to the signals instead of polling.
class TCardDocument : public QObject
{
    Q_OBJECT

public:
    explicit TCardDocument(QObject *parent = nullptr);
    // A document whose face has no canvas yet: for a card about to be read from a file, which sizes
    // and paints the canvas itself, so no blank canvas is made only to be thrown away.
    struct WithoutCanvas
    {
    };
    explicit TCardDocument(WithoutCanvas, QObject *parent = nullptr);
    ~TCardDocument() override;

    // The caption of a card that has not been saved yet.
    static QString DefaultProjectName();

    // The face side; it exists for the whole life of the document.
    TPageBC &Imaga() { return *mImaga; }
    const TPageBC &Imaga() const { return *mImaga; }

    // The reverse side, or null while the card is one-sided.
    TPageBC *Imagb() { return mImagb.get(); }
    const TPageBC *Imagb() const { return mImagb.get(); }
    bool BCReverseCreated() const { return mImagb != nullptr; }

    // The side for a page index (0 face, 1 reverse); null for a missing reverse.
    TPageBC *Side(bool reverse) { return reverse ? Imagb() : &Imaga(); }
    const TPageBC *Side(bool reverse) const { return reverse ? Imagb() : &Imaga(); }

    // Creates an empty reverse side (canvas white, sized by the geometry) when there is none and
    // returns it; an existing reverse is returned untouched. Emits sidesChanged() when one was made.
    // Without blankCanvas the new reverse has no canvas (a reader sizes and paints it).
    TPageBC &CreateReverse(bool blankCanvas = true);
    // Removes the reverse side and resets its record's background. Emits sidesChanged() when there
    // was one.
    void DeleteReverse();

    // Per-side records; CardB is kept even while the card is one-sided.
    TCardInfo &CardA() { return mCardA; }
    const TCardInfo &CardA() const { return mCardA; }
    TCardInfo &CardB() { return mCardB; }
    const TCardInfo &CardB() const { return mCardB; }
    TCardInfo &Card(bool reverse) { return reverse ? mCardB : mCardA; }
    const TCardInfo &Card(bool reverse) const { return reverse ? mCardB : mCardA; }

    // Card size, bleed, margin and design resolution. Changing it does not resize the canvases:
    // CreateNewProject does that when the card is rebuilt.
    const CardGeometry &Geometry() const { return mGeometry; }
    CardGeometry &Geometry() { return mGeometry; }
    void setGeometry(const CardGeometry &geometry);

    bool ProjectModified() const { return mProjectModified; }
    void setProjectModified(bool modified);

    // The project's caption ("Новый проект" until the card is saved or opened) and the full path of
    // its file (empty for a card that has no file yet).
    QString CurrentProjName() const { return mCurrentProjName; }
    QString CurrentProjFullPath() const { return mCurrentProjFullPath; }
    void setCurrentProject(const QString &name, const QString &fullPath);
    // Back to an unsaved card: default name, no path.
    void ResetProject();

    // Replaces the whole card (sides, records, geometry) with the one built in `other`, which is left
    // holding the previous card. Loading builds a file in a fresh document and swaps it in only when
    // the whole file was read, so a broken file leaves the open card as it was. The project name,
    // path and modified flag are not swapped. Emits sidesChanged() and geometryChanged().
    void SwapCard(TCardDocument &other);

    // Exchanges the content of one side (canvas, layers, background, text flags, kind) with `other`;
    // the document's side object stays the same. The reverse must exist. Emits sidesChanged().
    void SwapSide(bool reverse, TPageBC &other);

    // Starts over with an empty one-sided business card of the size: no layers, a white canvas, fresh
    // records. Emits geometryChanged() and sidesChanged().
    void NewBlankCard(double widthMm, double heightMm);

    // The face canvas in the window's grey while no card is shown yet (before the start window's
    // choice).
    void ShowNoCard();

    // The card kind (TCardKind) of the face; it decides the status caption and which contact texts show.
    void setFaceKind(int kind);

    // Tells the views that the sides were rebuilt in place (after a load or an undo step).
    void NotifySidesChanged();

Q_SIGNALS:
    void modifiedChanged(bool modified);
    // The reverse side was created or removed, or the sides were replaced or rebuilt.
    void sidesChanged();
    void geometryChanged();
    void projectChanged();

private:
    TPageBC *mImaga; // child QObject
    std::unique_ptr<TPageBC> mImagb;
    TCardInfo mCardA;
    TCardInfo mCardB;
    CardGeometry mGeometry;
    bool mProjectModified = false;
    QString mCurrentProjName;
    QString mCurrentProjFullPath;
};

} // namespace vellumo
