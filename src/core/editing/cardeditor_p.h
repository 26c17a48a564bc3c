// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the files of the card editor share: each holds the editor's commands of one area.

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

// Deleting the face, and the history redoing that (card sides).
void MoveReverseToFace(TCardEditor &editor);

// The history's view of the document: it rebuilds sides and layers there and asks the window, through
// the editor's signals, for what only the window does (showing a page, dropping the selection).
class TCardEditor::Recorder : public TCardRecorder
{
public:
    explicit Recorder(TCardEditor &editor) : e(editor) {}

    TPageBC *Side(int page) const override { return e.mDoc.Side(page == 1); }
    TCardInfo *Info(int page) const override { return &e.mDoc.Card(page == 1); }
    CardGeometry *Geometry() const override { return &e.mDoc.Geometry(); }
    void BackgroundRestored(int page) override { e.Emit(TCardChange::What::Background, page, 0); }
    void ShowPage(int page) override
    {
        if (page == 1 && !e.mDoc.Imagb())
            return;
        e.setShownPage(page);
        Q_EMIT e.pageShowRequested(page);
    }
    void CreateReverse(const QString &record) override
    {
        e.mDoc.CreateReverse();
        LoadFull(record);
        ShowPage(1);
    }
    void DeleteReverse() override
    {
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
        if (part != 2 || !side)
            return;
        QList<int> texts;
        for (const auto &layer : side->Layers()) {
            if (dynamic_cast<TTextLayer *>(layer.get()))
                texts.append(layer->Tag());
        }
        for (int tag : texts)
            ReapplyLayer(record, page, tag);
    }

private:
    TCardEditor &e;
};

} // namespace vellumo
