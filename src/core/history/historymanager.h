// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellumo {

// What an editing step did; stored with every history record.
enum TActionSave
{
    asLayerCreate,   // Changed: the new layer's id
    asLayerChange,   // Changed: the layer's id
    asLayerDelete,   // Changed: the removed layer's id
    asSideCreate,    // a card was loaded or the reverse created; Changed 0
    asSideChange,    // background: Changed 0 whole, 1 frame, 2 margin, 3 switch of the shown side
    asSideDelete,    // Changed 1 reverse deleted, 0 face deleted (the reverse became the face)
    asSideFull,      // whole card replaced; Changed 1 when the reverse is shown
    asSideFullDouble // card resized; Changed 1
};

// The action note of one record: what was done, to which object or part, with which side shown.
struct THistoryNote
{
    TActionSave Action = asLayerCreate;
    int Changed = 0;
    int Page = 0; // 0 face, 1 reverse

    bool operator==(const THistoryNote &) const = default;
};

// What the history needs from the card it records: writing a whole-card record and rebuilding the card,
// or parts of it, from one. Pages are 0 for the face and 1 for the reverse.
class THistoryCard
{
public:
    virtual ~THistoryCard();

    // The text of a record of both sides carrying the note; empty when it could not be made.
    virtual QString WriteRecord(const THistoryNote &note) = 0;
    // The note a record carries for the page, or nothing when the page has none (no reverse).
    virtual std::optional<THistoryNote> ReadNote(const QString &record, int page) = 0;
    virtual bool HasReverse() const = 0;

    virtual void RestoreLogoType(const QString &record, int page) = 0;
    // Builds the layer with this id from the record, in its recorded stacking place.
    virtual void RebuildLayer(const QString &record, int page, int id) = 0;
    // Sets every property of the existing layer with this id from the record.
    virtual void ReapplyLayer(const QString &record, int page, int id) = 0;
    virtual void DeleteLayer(int page, int id) = 0;
    virtual void GridToBack(int page) = 0;
    // part: 0 the background, 1 the frame, 2 the margin.
    virtual void RestoreBackground(const QString &record, int page, int part) = 0;
    virtual void ShowPage(int page) = 0;
    // Makes the card two-sided and builds the reverse from the record.
    virtual void CreateReverse(const QString &record) = 0;
    virtual void DeleteReverse() = 0;
    // The face is replaced by the reverse, which is then deleted.
    virtual void ReplaceFaceByReverse() = 0;
    // Rebuilds both sides after a face deletion is undone.
    virtual void RecreateBothSides(const QString &record) = 0;
    virtual void ClearLayers(int page) = 0;
    // Rebuilds the whole card (both sides when the card has a reverse) from the record.
    virtual void LoadFull(const QString &record) = 0;
    virtual void Deselect() = 0;
};

// Undo and redo over whole-card records held in memory, at most kMaxRecords of them. Layer steps
// restore only the layer concerned; side steps rebuild sides.
class THistoryManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRecords = 201;

    explicit THistoryManager(THistoryCard &card, QObject *parent = nullptr);
    ~THistoryManager() override;

    // Records the card as it is now as the newest step and drops the redo steps. Marks the project
    // modified even when the record could not be made (the card changed all the same).
    bool NewRecord(TActionSave nrAction, int nrChanged, int nrActivePage);

    // Captures the card again into the newest record, keeping its note, so that a run of small steps of
    // one object (arrow-key nudges) stays one step. False, changing nothing, unless the newest record is
    // the current one.
    bool AmendRecord();

    void Undo();
    void Redo();
    // Back to the first record; later records stay for redo.
    void Original();
    // Rebuilds the whole card from record StepN (0-based).
    void LoadFull(int StepN);

    int StepCount() const { return static_cast<int>(FHRecList.size()); }
    // 1-based number of the record the card shows; 0 while the list is empty.
    int CurrentStep() const { return FCurrentStep; }
    bool CanUndo() const { return FCurrentStep >= 2; }
    bool CanRedo() const { return FCurrentStep < StepCount(); }

    TActionSave Action() const { return FAction; }
    int Changed() const { return FChanged; }
    int StepPage() const { return FStepPage; }

    const QStringList &Records() const { return FHRecList; }

Q_SIGNALS:
    // A record was asked for: the project now differs from its file.
    void projectModified();
    // Undo or redo became possible or impossible.
    void stateChanged(bool canUndo, bool canRedo);

private:
    void Restore(bool forwards);
    void ApplyLayerAction(const QString &record, bool forwards);
    void ApplySideAction(const QString &record, bool forwards);
    void TakeNote(const QString &record);
    void RefreshControls();

    THistoryCard &mCard;
    QStringList FHRecList;
    int FCurrentStep = 0;
    TActionSave FAction = asLayerCreate;
    int FChanged = 0;
    int FStepPage = 0;
};

} // namespace vellumo
