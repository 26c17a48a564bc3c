// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The previews of the template browser, read away from the window's thread. A preview may come from the
// user's folder or a network share: one that keeps its reader waiting (a stalled share) is given up after a
// time limit while the others go on, and nothing ever makes the caller wait for a reading thread, so the
// window keeps answering (and a termination signal still ends the program) whatever the files do.

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace vellumo {

// A preview decoded to fit a |side| × |side| square, its proportions kept (JPEG is decoded reduced). Only a
// regular file is opened, and never waited for: a named pipe or a device gives a null image, as do an SVG
// picture (its reader could open the files it names) and anything the image reader refuses within a bounded
// allocation.
QImage ReadPreviewThumbnail(const QString &path, int side);

class TPreviewReader : public QObject
{
    Q_OBJECT

public:
    using TDecoder = std::function<QImage(const QString &path)>;

    // Time one preview may take before it is given up, in milliseconds.
    static constexpr int kDefaultTimeoutMs = 3000;
    // Previews of one reading given up before the rest are given up with them: their folder is evidently
    // stalled, and each given-up preview leaves a thread waiting on it.
    static constexpr int kMaxGivenUp = 4;

    // Decodes with ReadPreviewThumbnail(path, side) unless setDecoder says otherwise.
    explicit TPreviewReader(int side, QObject *parent = nullptr);
    // Gives up what is still being read without waiting for it.
    ~TPreviewReader() override;

    // Replaces the decoding of one preview (tests make it wait).
    void setDecoder(TDecoder decoder) { mDecoder = std::move(decoder); }
    void setTimeout(int milliseconds) { mTimeoutMs = std::max(milliseconds, 1); }

    // Reads |paths| in order, giving up an earlier reading. Each row is handed over once by previewRead, then
    // finished follows (at once for no paths).
    void start(const QStringList &paths);
    // Gives up the reading; returns at once. No previewRead or finished of it follows.
    void stop();
    // Rows of the last start not handed over yet.
    int pending() const { return int(mPaths.size()) - mNextRow; }
    // Gives up the preview being read now and goes on with the next one (what the time limit does).
    void giveUpWaiting();

Q_SIGNALS:
    // The thumbnail of row |row|; null when the preview was refused, broken or took too long.
    void previewRead(int row, const QImage &thumbnail);
    // Every row of the last start was handed over.
    void finished();

private:
    struct TJob;
    void launch(int firstRow);
    void arrived(quint64 generation, int row, const QImage &thumbnail);
    void abandon();
    void handOver(int row, const QImage &thumbnail);

    TDecoder mDecoder;
    int mTimeoutMs = kDefaultTimeoutMs;
    QStringList mPaths;
    int mNextRow = 0;
    int mGivenUp = 0;
    quint64 mGeneration = 0;
    std::shared_ptr<TJob> mJob;
    QTimer mWatch;
};

} // namespace vellumo
