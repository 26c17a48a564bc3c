// SPDX-License-Identifier: GPL-3.0-or-later
// Template previews read away from the window's thread: only regular files, a preview that keeps its reader
// waiting is given up after the time limit while the others come, and neither stopping nor a termination
// signal ever waits for a reading thread.
#include "persist/tempmanager.h"
#include "templates/previewreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>

#include <sys/stat.h>

using namespace vellumo;

namespace {

// A decoder that makes previews whose name contains "stuck" wait until released (a stalled network share)
// and gives every other one a 10 × 10 picture.
class TStallingDecoder
{
public:
    TPreviewReader::TDecoder decoder()
    {
        auto state = mState;
        return [state](const QString &path) {
            if (!path.contains(u"stuck")) {
                QImage image(10, 10, QImage::Format_RGB32);
                image.fill(Qt::red);
                return image;
            }
            std::unique_lock guard(state->lock);
            ++state->waiting;
            state->changed.notify_all();
            state->changed.wait(guard, [&] { return state->released; });
            return QImage();
        };
    }
    int waiting() const
    {
        const std::lock_guard guard(mState->lock);
        return mState->waiting;
    }
    void release()
    {
        const std::lock_guard guard(mState->lock);
        mState->released = true;
        mState->changed.notify_all();
    }
    ~TStallingDecoder() { release(); }

private:
    struct TState
    {
        mutable std::mutex lock;
        std::condition_variable changed;
        int waiting = 0;
        bool released = false;
    };
    std::shared_ptr<TState> mState = std::make_shared<TState>();
};

struct TRead
{
    int row;
    bool null;
};

} // namespace

class TestPreviewReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("a JPEG preview of 300 by 200") << QStringLiteral("jpeg") << QSize(150, 100);
        QTest::newRow("a named pipe") << QStringLiteral("fifo") << QSize();
        QTest::newRow("a link to /dev/zero") << QStringLiteral("zero") << QSize();
        QTest::newRow("a folder") << QStringLiteral("folder") << QSize();
        QTest::newRow("an SVG picture") << QStringLiteral("svg") << QSize();
    }
    // A named pipe used to keep the reading waiting for a writer for good.
    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Визитка Ёлкина.jpg"));
        if (kind == u"jpeg") {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(path, "JPEG"));
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile svg(path);
            QVERIFY(svg.open(QIODevice::WriteOnly));
            svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>"
                      "<rect width='300' height='200' fill='blue'/></svg>");
        }
        const QImage thumbnail = ReadPreviewThumbnail(path, 150);
        QCOMPARE(thumbnail.isNull(), !size.isValid());
        if (size.isValid()) {
            QCOMPARE(thumbnail.size(), size);
            QVERIFY(QColor(thumbnail.pixel(75, 50)).blue() > 200);
        }
    }

    void aStuckPreviewIsGivenUpAndTheOthersCome_data()
    {
        QTest::addColumn<bool>("byTimer");
        QTest::newRow("when its time is up") << true;
        QTest::newRow("given up at once") << false;
    }
    void aStuckPreviewIsGivenUpAndTheOthersCome()
    {
        QFETCH(bool, byTimer);
        TStallingDecoder stall;
        TPreviewReader reader(150);
        reader.setDecoder(stall.decoder());
        reader.setTimeout(byTimer ? 200 : 3600 * 1000);
        QList<TRead> reads;
        connect(&reader, &TPreviewReader::previewRead, this, [&](int row, const QImage &image) {
            reads.append({row, image.isNull()});
        });
        QSignalSpy finished(&reader, &TPreviewReader::finished);
        reader.start({QStringLiteral("a.jpg"), QStringLiteral("stuck.jpg"), QStringLiteral("b.jpg"),
                      QStringLiteral("c.jpg")});
        QTRY_COMPARE(reads.size(), 1);
        QTRY_COMPARE(stall.waiting(), 1);
        QCOMPARE(reader.pending(), 3);
        if (!byTimer)
            reader.giveUpWaiting();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(reads.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(reads.at(i).row, i);
            QCOMPARE(reads.at(i).null, i == 1);
        }
        QCOMPARE(reader.pending(), 0);
        // The stuck reading ends later: nothing of it arrives.
        stall.release();
        QTest::qWait(50);
        QCOMPARE(reads.size(), 4);
        QCOMPARE(finished.size(), 1);
    }

    // A folder where every preview keeps its reader waiting costs a few threads, not one per preview.
    void aStalledFolderIsGivenUpWhole()
    {
        TStallingDecoder stall;
        TPreviewReader reader(150);
        reader.setDecoder(stall.decoder());
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths << QStringLiteral("stuck%1.jpg").arg(i);
        QList<TRead> reads;
        connect(&reader, &TPreviewReader::previewRead, this, [&](int row, const QImage &image) {
            reads.append({row, image.isNull()});
        });
        QSignalSpy finished(&reader, &TPreviewReader::finished);
        reader.start(paths);
        for (int given = 1; given <= TPreviewReader::kMaxGivenUp; ++given) {
            QTRY_COMPARE(stall.waiting(), given);
            reader.giveUpWaiting();
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(reads.size(), 12);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(reads.at(i).row, i);
            QVERIFY(reads.at(i).null);
        }
        QCOMPARE(stall.waiting(), TPreviewReader::kMaxGivenUp);
    }

    // Stopping, starting anew and going away return at once while a preview still waits.
    void stoppingNeverWaits()
    {
        TStallingDecoder stall;
        auto reader = std::make_unique<TPreviewReader>(150);
        reader->setDecoder(stall.decoder());
        QList<TRead> reads;
        connect(reader.get(), &TPreviewReader::previewRead, this, [&](int row, const QImage &image) {
            reads.append({row, image.isNull()});
        });
        reader->start({QStringLiteral("stuck.jpg"), QStringLiteral("a.jpg")});
        QTRY_COMPARE(stall.waiting(), 1);
        reader->stop();
        QCOMPARE(reader->pending(), 0);
        reader->start({QStringLiteral("b.jpg")});
        QTRY_COMPARE(reads.size(), 1);
        QCOMPARE(reads.at(0).row, 0);
        QVERIFY(!reads.at(0).null);
        reader->start({QStringLiteral("stuck again.jpg")});
        QTRY_COMPARE(stall.waiting(), 2);
        reader.reset();
        stall.release();
        QTest::qWait(50);
        QCOMPARE(reads.size(), 1);
    }

    // The program ends on SIGTERM as usual while a preview keeps its reader waiting: the event loop that
    // reads the signal keeps running.
    void terminationSignalStillEndsTheLoop()
    {
        TStallingDecoder stall;
        TPreviewReader reader(150);
        reader.setDecoder(stall.decoder());
        reader.setTimeout(3600 * 1000);
        QuitOnTerminationSignals(*QCoreApplication::instance());
        reader.start({QStringLiteral("stuck.jpg"), QStringLiteral("a.jpg")});
        QTRY_COMPARE(stall.waiting(), 1);
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        // Should the loop not end, this ends it with another code.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 128 + SIGTERM);
        QCOMPARE(reader.pending(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPreviewReader)
#include "test_previewreader.moc"
