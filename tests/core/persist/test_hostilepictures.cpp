// SPDX-License-Identifier: GPL-3.0-or-later
// Projects whose pictures point at other files: an SVG picture (embedded under a ".png" name, or named by
// path) that links to a planted picture by absolute path, file URL and relative name and to a named pipe,
// and a picture path that is the pipe itself. Opening such a project finishes, draws nothing of the planted
// picture, and never waits on the pipe: a watchdog opens the pipe's other end when a load takes too long,
// so that a blocked reader shows up as a failure instead of a hanging test.
#include "card/carddocument.h"
#include "card/bitmaplayer.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/siderenderer.h"
#include "persist/cardschema.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellumo;

namespace {

// Runs `load` and watches it: after `patience` the pipe's writing end is opened (which frees a reader
// blocked on it, and tells that one was); should the load still not end, the test program stops.
class Watchdog
{
public:
    explicit Watchdog(const QString &pipe) : mPipe(QFile::encodeName(pipe)) {}

    // True when the load finished without anyone waiting on the pipe.
    template <class F> bool run(F load, std::chrono::seconds patience)
    {
        std::atomic<bool> done{false};
        std::atomic<bool> blocked{false};
        std::thread guard([&] {
            const auto start = std::chrono::steady_clock::now();
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const auto waited = std::chrono::steady_clock::now() - start;
                if (waited > patience && !blocked) {
                    // Succeeds only when a reader has the pipe open.
                    const int fd = ::open(mPipe.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        blocked = true;
                        ::close(fd);
                    }
                }
                if (waited > 3 * patience) {
                    qCritical("the load did not end");
                    std::abort();
                }
            }
        });
        load();
        done = true;
        guard.join();
        return !blocked;
    }

private:
    QByteArray mPipe;
};

int redPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ? 1 : 0;
        }
    }
    return n;
}

} // namespace

class TestHostilePictures : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;
    QString mOldCurrent;

    QString path(const QString &name) const { return mDir.filePath(name); }

    // An SVG that would cover its whole area with the planted picture, by each way of naming it, and
    // that names the pipe too.
    QByteArray hostileSvg() const
    {
        const QByteArray planted = QFile::encodeName(path(QStringLiteral("planted.png")));
        const QByteArray pipe = QFile::encodeName(path(QStringLiteral("pipe")));
        return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
               " width='200' height='200'>"
               "<image x='0' y='0' width='200' height='200' href='" + planted + "'/>"
               "<image x='0' y='0' width='200' height='200' xlink:href='file://" + planted + "'/>"
               "<image x='0' y='0' width='200' height='200' href='planted.png'/>"
               "<image x='0' y='0' width='200' height='200' href='" + pipe + "'/>"
               "<use href='" + pipe + "#a'/>"
               "</svg>";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        QImage red(64, 64, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        QVERIFY(red.save(path(QStringLiteral("planted.png")), "PNG"));
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
        QFile svg(path(QStringLiteral("logo.svg")));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write(hostileSvg());
        svg.close();
        QFile disguised(path(QStringLiteral("logo.png")));
        QVERIFY(disguised.open(QIODevice::WriteOnly));
        disguised.write(hostileSvg());
        disguised.close();
        // A picture of its own, to show that embedded SVG pictures are drawn at all.
        QFile own(path(QStringLiteral("own.png")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                  "<rect width='200' height='200' fill='#ff0000'/></svg>");
        own.close();
        // Relative names resolve against the folder the program runs in: the planted picture's.
        mOldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(mDir.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(mOldCurrent); }

    void projectPictureNamingOtherFiles_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("shown");
        QTest::newRow("embedded SVG under a .png name") << QStringLiteral("logo.png") << true << false << false;
        QTest::newRow("SVG by path") << QStringLiteral("logo.svg") << false << false << false;
        QTest::newRow("the pipe by path") << QStringLiteral("pipe") << false << false << false;
        QTest::newRow("embedded SVG as the background") << QStringLiteral("logo.png") << true << true << false;
        QTest::newRow("the pipe as the background") << QStringLiteral("pipe") << false << true << false;
        // Pictures that need no other file show: the planted picture named itself, which any card may do,
        // and an embedded SVG drawing the same colour.
        QTest::newRow("embedded SVG of its own") << QStringLiteral("own.png") << true << false << true;
        QTest::newRow("the planted picture itself") << QStringLiteral("planted.png") << false << false << true;
    }
    void projectPictureNamingOtherFiles()
    {
        QFETCH(QString, picture);
        QFETCH(bool, embedded);
        QFETCH(bool, background);
        QFETCH(bool, shown);
        const QString project = path(QStringLiteral("hostile.prgi"));
        {
            TProjectFile file;
            file.SetFileName(project);
            TElementDocXML *root = file.AddElementXML(CardSchema::kRoot);
            TElementDocXML *back = file.AddElementXML(QStringLiteral("Back"), root);
            file.WriteInteger(back, QStringLiteral("Ver"), 815);
            TElementDocXML *target = back;
            QString tag = QStringLiteral("PictureUser");
            if (background) {
                file.WriteString(back, QStringLiteral("Kind"), QStringLiteral("File"));
            } else {
                target = file.AddElementXML(QString::number(CardIds::kPictureFirst), root);
                file.WriteInteger(target, QStringLiteral("PosX"), 0);
                file.WriteInteger(target, QStringLiteral("PosY"), 0);
                file.WriteInteger(target, QStringLiteral("PosX2"), 400);
                file.WriteInteger(target, QStringLiteral("PosY2"), 400);
                file.WriteInteger(target, QStringLiteral("LayID"), 300);
                tag = embedded ? QStringLiteral("ImageLayer") : QStringLiteral("Image");
            }
            file.OpenFile(false);
            if (embedded) {
                // From a copy that is gone afterwards: only the entry holds the picture.
                QDir().mkpath(path(QStringLiteral("gone")));
                const QString copy = path(QStringLiteral("gone/") + picture);
                QFile::remove(copy);
                QVERIFY(QFile::copy(path(picture), copy));
                file.WriteFile(target, tag, copy);
                QVERIFY(QFile::remove(copy));
            } else {
                file.WriteString(target, tag, path(picture));
            }
            file.FlushXML();
            file.CloseFile();
        }

        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
        TTempManager temp(path(QStringLiteral("tmp")));
        TLoadOptions options;
        options.tempManager = &temp;
        TCardDocument doc;
        TLoadResult result;
        Watchdog watchdog(path(QStringLiteral("pipe")));
        const bool unblocked = watchdog.run([&] { result = LoadProjectFile(project, doc, options); },
                                            std::chrono::seconds(20));
        QVERIFY2(unblocked, "the load waited on the named pipe");
        QVERIFY2(result.ok, qPrintable(result.error));

        QImage drawn = doc.Imaga().Canvas().copy();
        QVERIFY(!drawn.isNull());
        {
            QPainter painter(&drawn);
            SidePaintOptions paint;
            paint.includeGrid = false;
            DrawSide(painter, doc.Imaga(), paint);
        }
        if (shown)
            QVERIFY(redPixels(drawn) > 1000);
        else
            QCOMPARE(redPixels(drawn), 0);
    }

    // Elements that name the same embedded entry share one temporary copy of it, however many they are.
    void sharedEntryIsCopiedOnce()
    {
        QImage green(300, 200, QImage::Format_RGB32);
        green.fill(qRgb(10, 200, 10));
        QVERIFY(green.save(path(QStringLiteral("shared.png")), "PNG"));
        const QString project = path(QStringLiteral("shared.prgi"));
        constexpr int kUses = 5;
        {
            TProjectFile file;
            file.SetFileName(project);
            TElementDocXML *root = file.AddElementXML(CardSchema::kRoot);
            TElementDocXML *back = file.AddElementXML(QStringLiteral("Back"), root);
            file.WriteInteger(back, QStringLiteral("Ver"), 815);
            file.WriteString(back, QStringLiteral("Kind"), QStringLiteral("File"));
            file.OpenFile(false);
            QVERIFY(QFile::copy(path(QStringLiteral("shared.png")), path(QStringLiteral("shared-gone.png"))));
            file.WriteFile(back, QStringLiteral("PictureUser"), path(QStringLiteral("shared-gone.png")));
            QVERIFY(QFile::remove(path(QStringLiteral("shared-gone.png"))));
            const TElementDocXML *stored = file.GetElementXML(QStringLiteral("PictureUser"), back);
            QVERIFY(stored);
            for (int i = 0; i < kUses; ++i) {
                TElementDocXML *e = file.AddElementXML(QString::number(CardIds::kPictureFirst + i), root);
                file.WriteInteger(e, QStringLiteral("PosX"), 10 * i);
                file.WriteInteger(e, QStringLiteral("PosY"), 0);
                file.WriteInteger(e, QStringLiteral("PosX2"), 10 * i + 100);
                file.WriteInteger(e, QStringLiteral("PosY2"), 100);
                file.WriteInteger(e, QStringLiteral("LayID"), 300);
                // The same stored name and place as the background's entry.
                TElementDocXML *image = e->AddElement(QStringLiteral("ImageLayer"));
                image->Text = stored->Text;
                const TElementDocXML *place = file.GetElementXML(QStringLiteral("BeginPos"), stored);
                QVERIFY(place);
                image->AddElement(QStringLiteral("BeginPos"))->Text = place->Text;
            }
            file.FlushXML();
            file.CloseFile();
        }

        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp-shared"))));
        TTempManager temp(path(QStringLiteral("tmp-shared")));
        TLoadOptions options;
        options.tempManager = &temp;
        TCardDocument doc;
        const TLoadResult result = LoadProjectFile(project, doc, options);
        QVERIFY2(result.ok, qPrintable(result.error));
        // Every use shows the picture ...
        for (int i = 0; i < kUses; ++i) {
            const TBitmapLayer *layer = doc.Imaga().Layers().FindByTag(CardIds::kPictureFirst + i);
            QVERIFY(layer);
            QCOMPARE(layer->Bitmap().size(), QSize(300, 200));
            QCOMPARE(layer->Bitmap().pixel(150, 100), qRgb(10, 200, 10));
        }
        // ... from one copy.
        const QStringList copies = temp.FilesList();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(QFileInfo(copies.first()).size(), QFileInfo(path(QStringLiteral("shared.png"))).size());
        QCOMPARE(doc.CardA().BGPictureUser, copies.first());
        QCOMPARE(QFileInfo(copies.first()).size(), QFileInfo(path(QStringLiteral("shared.png"))).size());
    }
};

QTEST_MAIN(TestHostilePictures)
#include "test_hostilepictures.moc"
