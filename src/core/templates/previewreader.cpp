// SPDX-License-Identifier: GPL-3.0-or-later
#include "previewreader.h"

#include "base/regularfile.h"

#include <QFile>
#include <QImageReader>

#include <mutex>
#include <thread>

namespace vellumo {

QImage ReadPreviewThumbnail(const QString &path, int side)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    reader.setAllocationLimit(64);
    // Previews are raster pictures; an SVG one could make its reader open the files it names.
    if (reader.format().startsWith("svg"))
        return {};
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(QSize(side, side), Qt::KeepAspectRatio));
    return reader.read();
}

// What a reading thread shares with the reader. The thread hands a thumbnail over only under the lock and
// while the job is not stopped, so once stop has taken the lock nothing of the job reaches the reader again
// and the reader may go at once, whatever the thread is still waiting on.
struct TPreviewReader::TJob
{
    std::mutex lock;
    bool stopped = false;
};

TPreviewReader::TPreviewReader(int side, QObject *parent)
    : QObject(parent), mDecoder([side](const QString &path) { return ReadPreviewThumbnail(path, side); })
{
    mWatch.setSingleShot(true);
    connect(&mWatch, &QTimer::timeout, this, &TPreviewReader::giveUpWaiting);
}

TPreviewReader::~TPreviewReader()
{
    abandon();
}

void TPreviewReader::abandon()
{
    mWatch.stop();
    ++mGeneration;
    if (!mJob)
        return;
    const std::lock_guard guard(mJob->lock);
    mJob->stopped = true;
    mJob.reset();
}

void TPreviewReader::stop()
{
    abandon();
    mPaths.clear();
    mNextRow = 0;
}

void TPreviewReader::start(const QStringList &paths)
{
    stop();
    mPaths = paths;
    mGivenUp = 0;
    if (mPaths.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    launch(0);
}

void TPreviewReader::launch(int firstRow)
{
    auto job = std::make_shared<TJob>();
    mJob = job;
    const quint64 generation = mGeneration;
    const QStringList paths = mPaths;
    const TDecoder decode = mDecoder;
    TPreviewReader *reader = this;
    // A thread of its own, never waited for: a pool would keep the program from ending while a preview
    // holds its thread.
    std::thread([job, generation, paths, decode, reader, firstRow] {
        for (int row = firstRow; row < paths.size(); ++row) {
            {
                const std::lock_guard guard(job->lock);
                if (job->stopped)
                    return;
            }
            const QImage thumbnail = decode(paths.at(row));
            const std::lock_guard guard(job->lock);
            if (job->stopped)
                return;
            // The reader still exists here: it stops the job under this lock before it goes. A call still
            // queued when it goes is dropped with it.
            QMetaObject::invokeMethod(
                reader, [reader, generation, row, thumbnail] { reader->arrived(generation, row, thumbnail); },
                Qt::QueuedConnection);
        }
    }).detach();
    mWatch.start(mTimeoutMs);
}

void TPreviewReader::arrived(quint64 generation, int row, const QImage &thumbnail)
{
    if (generation != mGeneration || row != mNextRow)
        return;
    handOver(row, thumbnail);
    if (mNextRow < mPaths.size())
        mWatch.start(mTimeoutMs);
}

void TPreviewReader::giveUpWaiting()
{
    if (mNextRow >= mPaths.size())
        return;
    // The thread is stuck on row mNextRow: it is left to itself and a new one goes on after that row.
    abandon();
    ++mGivenUp;
    const quint64 generation = mGeneration;
    handOver(mNextRow, {});
    if (generation != mGeneration)
        return;
    if (mGivenUp >= kMaxGivenUp) {
        while (mNextRow < mPaths.size() && generation == mGeneration)
            handOver(mNextRow, {});
        return;
    }
    if (mNextRow < mPaths.size())
        launch(mNextRow);
}

void TPreviewReader::handOver(int row, const QImage &thumbnail)
{
    const quint64 generation = mGeneration;
    ++mNextRow;
    Q_EMIT previewRead(row, thumbnail);
    // A receiver may have started another reading.
    if (generation == mGeneration && mNextRow == mPaths.size()) {
        mWatch.stop();
        mJob.reset();
        Q_EMIT finished();
    }
}

} // namespace vellumo
