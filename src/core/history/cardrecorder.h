// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/historymanager.h"

#include <QHash>
#include <QImage>
#include <QRectF>

namespace vellumo {

class TPageBC;
class TBitmapLayer;
struct TCardInfo;

// History records of the layers a card holds: texts, shapes and pictures with their properties, their
// place, opacity and visibility; pictures and other objects keep their bitmap by reference. The editor
// supplies the sides and the window-level steps (showing a page, creating and deleting the reverse).
class TCardRecorder : public THistoryCard
{
public:
    // The side of a page (0 face, 1 reverse), null when it does not exist.
    virtual TPageBC *Side(int page) const = 0;
    virtual TCardInfo *Info(int page) const = 0;
    // Called for every layer the recorder builds, so the editor can wire it up.
    virtual void LayerBuilt(TBitmapLayer *layer) { Q_UNUSED(layer); }

    QString WriteRecord(const THistoryNote &note) override;
    std::optional<THistoryNote> ReadNote(const QString &record, int page) override;
    bool HasReverse() const override { return Side(1) != nullptr; }

    void RestoreLogoType(const QString &record, int page) override;
    void RebuildLayer(const QString &record, int page, int id) override;
    void ReapplyLayer(const QString &record, int page, int id) override;
    void DeleteLayer(int page, int id) override;
    void GridToBack(int page) override;
    void ClearLayers(int page) override;
    void LoadFull(const QString &record) override;

private:
    // Bitmaps of objects other than texts, shared with the layers (copied only when a layer repaints its
    // own), so a record names them by key instead of holding pixels.
    QHash<qint64, QImage> mBitmaps;
};

} // namespace vellumo
