// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/historymanager.h"

#include <QHash>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace vellumo {

class TBitmapLayer;
class TElementDocXML;
class TPageBC;
class TProjectFile;
struct CardGeometry;
struct TCardInfo;

// History records of a card in the card schema: the root "HistoryRec" with "PAGE_A" (the face) and
// "PAGE_B" (the reverse, empty while the card has none), each opening with the action note
// "ActionInf". The editor supplies the sides and the window-level steps (showing a page, creating and
// deleting the reverse).
class TCardRecorder : public THistoryCard
{
public:
    TCardRecorder();
    ~TCardRecorder() override;

    // The side of a page (0 face, 1 reverse), null when it does not exist.
    virtual TPageBC *Side(int page) const = 0;
    virtual TCardInfo *Info(int page) const = 0;
    virtual CardGeometry *Geometry() const = 0;
    // Called for every layer the recorder builds, so the editor can wire it up.
    virtual void LayerBuilt(TBitmapLayer *layer) { Q_UNUSED(layer); }
    // Called after a page's background, frame or margin came back from a record.
    virtual void BackgroundRestored(int page) { Q_UNUSED(page); }

    QString WriteRecord(const THistoryNote &note) override;
    std::optional<THistoryNote> ReadNote(const QString &record, int page) override;
    bool HasReverse() const override { return Side(1) != nullptr; }

    void RestoreLogoType(const QString &record, int page) override;
    void RebuildLayer(const QString &record, int page, int id) override;
    void ReapplyLayer(const QString &record, int page, int id) override;
    void DeleteLayer(int page, int id) override;
    void GridToBack(int page) override;
    void RestoreBackground(const QString &record, int page, int part) override;
    void ClearLayers(int page) override;
    void LoadFull(const QString &record) override;

private:
    // The parsed record and its page element; a restore step reads the same record several times.
    TProjectFile &Parsed(const QString &record);
    const TElementDocXML *Page(const QString &record, int page);
    QString KeepBitmap(const QImage &bitmap);

    QString mParsedText;
    std::unique_ptr<TProjectFile> mParsed;
    // Bitmaps without a file of their own (the map), written once each so records can name them.
    std::unique_ptr<QTemporaryDir> mKept;
    QHash<qint64, QString> mKeptFiles;
};

} // namespace vellumo
