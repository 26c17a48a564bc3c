// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/historymanager.h"

#include "card/cardids.h"

namespace vellumo {

// Keeps a list of whole-card records and moves the card between them for undo, redo and return to
// the first one. FCurrentStep is the 1-based number of the record the card shows, and FAction,
// FChanged and FStepPage hold the note that says which step led to it. NewRecord appends a record;
// Undo and Redo move FCurrentStep first and then call Restore, which passes the record reached to
// ApplyLayerAction or ApplySideAction. The note decides which parts are rebuilt, the record
// supplies their contents, and the THistoryCard does the work.
THistoryCard::~THistoryCard() = default;

// Only a reference to the card is kept, so the card must outlive the manager.
THistoryManager::THistoryManager(THistoryCard &card, QObject *parent) : QObject(parent), mCard(card) {}

THistoryManager::~THistoryManager() = default;

bool THistoryManager::NewRecord(TActionSave nrAction, int nrChanged, int nrActivePage)
{
    Q_EMIT projectModified();

    // The list is full, so the oldest record goes and the current number moves down with it to
    // stay on the same record: at step 201 of 201 this leaves step 200 of 200, and the new record
    // becomes 201 again.
    if (FHRecList.size() >= kMaxRecords) {
        FHRecList.removeFirst();
        FCurrentStep = std::max(0, FCurrentStep - 1);
    }

    const THistoryNote note{nrAction, nrChanged, nrActivePage};
    QString record;
    // An exception while writing counts as an empty record, so it ends in the same failure path
    // and does not reach the editor.
    try {
        record = mCard.WriteRecord(note);
    } catch (...) {
        record.clear();
    }
    if (record.isEmpty()) {
        RefreshControls();
        return false;
    }

    // Redo records are dropped only now that the new one exists, so a failed write keeps them.
    // With 5 records at step 3, records 4 and 5 go and the new one becomes number 4.
    while (FHRecList.size() > FCurrentStep)
        FHRecList.removeLast();
    FHRecList.append(record);
    FCurrentStep = StepCount();
    // The note of the current record must be held from here on, because Undo reads the step to
    // revert from these fields.
    FAction = note.Action;
    FChanged = note.Changed;
    FStepPage = note.Page;
    RefreshControls();
    return true;
}

bool THistoryManager::AmendRecord()
{
    // After an undo the newest record is a redo step; overwriting it with the card's present state
    // would corrupt that step, so the call is refused.
    if (FCurrentStep < 1 || FCurrentStep != StepCount())
        return false;
    Q_EMIT projectModified();
    QString record;
    try {
        // The held note belongs to the newest record here, as the check above ensured, so the
        // rewritten record carries the same action, id and page.
        record = mCard.WriteRecord(THistoryNote{FAction, FChanged, FStepPage});
    } catch (...) {
        record.clear();
    }
    if (record.isEmpty())
        return false;
    FHRecList.last() = record;
    return true;
}

// Moves the number back before restoring, so Restore reads the record from before the step while
// the held note still describes the step being reverted. Record 1 has no predecessor, so it cannot
// be undone.
void THistoryManager::Undo()
{
    if (!CanUndo())
        return;
    --FCurrentStep;
    Restore(false);
    RefreshControls();
}

void THistoryManager::Redo()
{
    if (!CanRedo())
        return;
    ++FCurrentStep;
    Restore(true);
    RefreshControls();
}

// Takes the note from the face's page, which a card has even without a reverse. When none can be
// read, the note held before stays.
void THistoryManager::TakeNote(const QString &record)
{
    if (auto note = mCard.ReadNote(record, 0)) {
        FAction = note->Action;
        FChanged = note->Changed;
        FStepPage = note->Page;
    }
}

void THistoryManager::Restore(bool forwards)
{
    // FCurrentStep counts from 1 and the list from 0.
    const QString record = FHRecList.at(FCurrentStep - 1);
    // Redo performs the step of the record now reached; undo reverts the step of the record just left,
    // whose note is still held.
    if (forwards)
        TakeNote(record);

    switch (FAction) {
    case asLayerCreate:
    case asLayerChange:
    case asLayerDelete:
        ApplyLayerAction(record, forwards);
        break;
    default:
        ApplySideAction(record, forwards);
        break;
    }

    // Only after the step is reverted may the note change to that of the record reached; the next
    // Undo needs it. Undoing from a record noted asLayerCreate deletes that layer first and then
    // takes the note of the record before.
    if (!forwards)
        TakeNote(record);
    mCard.Deselect();
}

// Applies a step of one layer and leaves the other layers alone, apart from the logo type, which
// is restored on both sides beforehand. The reverse takes part only when both the card and the
// record have one.
void THistoryManager::ApplyLayerAction(const QString &record, bool forwards)
{
    mCard.RestoreLogoType(record, 0);
    if (mCard.HasReverse() && mCard.ReadNote(record, 1))
        mCard.RestoreLogoType(record, 1);

    // The id tells the side: reverse ids carry their 1000.
    const int page = IsReverseId(FChanged) ? 1 : 0;
    // A reverse layer cannot be restored without a reverse, so nothing more is done.
    if (page == 1 && !mCard.HasReverse())
        return;
    const int id = FChanged;
    switch (FAction) {
    case asLayerCreate:
        if (forwards) {
            mCard.RebuildLayer(record, page, id);
            mCard.GridToBack(page);
        } else {
            mCard.DeleteLayer(page, id);
        }
        break;
    case asLayerChange:
        // Serves both directions, since the record reached holds the layer as it must look: the
        // earlier properties on undo, the later ones on redo.
        mCard.ReapplyLayer(record, page, id);
        mCard.GridToBack(page);
        break;
    case asLayerDelete:
        // Undo reads the record from before the deletion, which still contains the layer, so it
        // can be built again from there.
        if (forwards)
            mCard.DeleteLayer(page, id);
        else
            mCard.RebuildLayer(record, page, id);
        break;
    default:
        break;
    }
}

// Applies a step that concerns whole sides. The meaning of FChanged depends on the action: a part
// of the background, a switch of page, or which side was deleted.
void THistoryManager::ApplySideAction(const QString &record, bool forwards)
{
    switch (FAction) {
    case asSideCreate:
        if (forwards)
            mCard.CreateReverse(record);
        else if (mCard.HasReverse())
            mCard.DeleteReverse();
        break;
    case asSideChange:
        // A switch of the shown side alters no content. The page comes from the record reached and
        // not from the held note, which on undo still names the page being left.
        if (FChanged == 3) {
            if (auto note = mCard.ReadNote(record, 0))
                mCard.ShowPage(note->Page);
            break;
        }
        // FChanged (0, 1 or 2) is passed on as the part to restore. It is restored on both sides,
        // whichever of them the step had changed.
        mCard.RestoreBackground(record, 0, FChanged);
        if (mCard.HasReverse() && mCard.ReadNote(record, 1))
            mCard.RestoreBackground(record, 1, FChanged);
        break;
    case asSideDelete:
        // On undo the record reached dates from before the deletion, so it still holds the side
        // that was removed.
        if (FChanged == 1) {
            if (forwards)
                mCard.DeleteReverse();
            else
                mCard.CreateReverse(record);
        } else {
            if (forwards)
                mCard.ReplaceFaceByReverse();
            else
                mCard.RecreateBothSides(record);
        }
        break;
    case asSideFull:
    case asSideFullDouble:
        // A note for page 1 shows that the record has a reverse. In that case only the reverse is
        // made anew, the present one being deleted first; without such a note the whole card is
        // loaded, even when FChanged is 1.
        if (FChanged == 1 && mCard.ReadNote(record, 1)) {
            if (mCard.HasReverse())
                mCard.DeleteReverse();
            mCard.CreateReverse(record);
        } else {
            mCard.ClearLayers(FStepPage);
            mCard.LoadFull(record);
        }
        break;
    default:
        break;
    }
}

// Does nothing with fewer than two records, as the card then has no later step to return from.
void THistoryManager::Original()
{
    if (StepCount() < 2)
        return;
    TakeNote(FHRecList.at(1));
    mCard.Deselect();
    // The whole card comes back as it was first recorded: both sides, and the reverse made or removed
    // when it has come or gone since.
    const QString &first = FHRecList.at(0);
    // Refers into FHRecList through first, so the list must not change before the last use of it
    // below.
    const bool twoSided = mCard.ReadNote(first, 1).has_value();
    // The number of sides is settled before LoadFull, which builds the reverse only when the card
    // has one.
    if (twoSided && !mCard.HasReverse()) {
        mCard.CreateReverse(first);
    } else if (!twoSided && mCard.HasReverse()) {
        mCard.DeleteReverse();
    }
    // Empties each side before loading, including a reverse that CreateReverse has just built, so
    // that LoadFull starts from sides without layers.
    mCard.ClearLayers(0);
    if (mCard.HasReverse())
        mCard.ClearLayers(1);
    mCard.LoadFull(first);
    const auto note = mCard.ReadNote(first, 0);
    mCard.ShowPage(note ? note->Page : 0);
    // Only the number moves. With 4 records this leaves step 1 of 4: undo is off, and Redo leads
    // to record 2.
    FCurrentStep = 1;
    RefreshControls();
}

// Takes a 0-based index, unlike FCurrentStep: with 3 records 0 to 2 are valid, and others are
// ignored. Neither the current step nor the held note changes, so undo and redo continue from
// where they were.
void THistoryManager::LoadFull(int StepN)
{
    if (StepN < 0 || StepN >= StepCount())
        return;
    mCard.LoadFull(FHRecList.at(StepN));
}

// Emits on every call, even when neither value has changed, so receivers must accept repeats.
void THistoryManager::RefreshControls()
{
    Q_EMIT stateChanged(CanUndo(), CanRedo());
}

} // namespace vellumo
