// SPDX-License-Identifier: GPL-3.0-or-later
// An SVG picture embedded under a raster name names a picture elsewhere on the disk. Opening the project
// (where the picture layer asks the picture's size to pick a decode size) and saving it again (where the
// writer asks whether the picture is worth storing) must not open that other file at all: the image
// library's SVG plugin would load it while merely telling a size. inotify reports every open of the file.
#include "card/carddocument.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include "containerbytes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace vellumo;

namespace {

// Counts the opens of one file from construction on.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path)
    {
        mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mFd >= 0)
            mWatch = inotify_add_watch(mFd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    bool valid() const { return mFd >= 0 && mWatch >= 0; }
    int opens() const
    {
        alignas(inotify_event) char buffer[4096];
        int n = 0;
        for (;;) {
            const ssize_t got = ::read(mFd, buffer, sizeof buffer);
            if (got <= 0)
                return n;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                n += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int mFd = -1;
    int mWatch = -1;
};

} // namespace

class TestPictureReads : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;
    QString path(const QString &name) const { return mDir.filePath(name); }

private Q_SLOTS:
    void embeddedSvgNeverOpensThePictureItNames_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("href");
        QTest::newRow("under .png, absolute path") << QStringLiteral("logo.png") << QStringLiteral("ABS");
        QTest::newRow("under .png, file URL") << QStringLiteral("logo.png") << QStringLiteral("file://ABS");
        QTest::newRow("under .jpg, relative")
            << QStringLiteral("logo.jpg") << QStringLiteral("../../../../../../../../../../ABS");
        QTest::newRow("under .svg, absolute path") << QStringLiteral("logo.svg") << QStringLiteral("ABS");
    }
    void embeddedSvgNeverOpensThePictureItNames()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, href);
        QVERIFY(mDir.isValid());
        const QString planted = path(QStringLiteral("planted.png"));
        QImage red(20, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(planted, "PNG"));
        href.replace(QStringLiteral("ABS"), QDir::cleanPath(planted));

        const QByteArray svg =
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
            " width='100' height='100'><image width='100' height='100' xlink:href='" +
            href.toUtf8() + "'/></svg>";
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?><DataBase><Back><Ver>815</Ver><Width>90</Width>"
            "<Height>50</Height><Kind>Solid</Kind><Color>clWhite</Color></Back><301><PosX>0</PosX>"
            "<PosY>0</PosY><PosX2>300</PosX2><PosY2>166</PosY2><Opas>255</Opas><LayID>300</LayID>"
            "<IsCat>0</IsCat><ImageLayer>x<BeginPos>0</BeginPos></ImageLayer></301></DataBase>");
        const QString project = path(QStringLiteral("hostile.prgi"));
        {
            QFile file(project);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(ContainerBytes::container(ContainerBytes::entry(entryName, svg), xml));
        }

        OpenWatch watch(planted);
        QVERIFY(watch.valid());
        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
        TTempManager temp(path(QStringLiteral("tmp")));
        TLoadOptions options;
        options.tempManager = &temp;
        TCardDocument doc;
        const TLoadResult loaded = LoadProjectFile(project, doc, options);
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QCOMPARE(watch.opens(), 0);

        TSaveOptions save;
        save.project = true;
        const TSaveResult saved = SaveMyCardXML(path(QStringLiteral("again.prgi")), doc, save);
        QVERIFY2(saved.written, qPrintable(saved.error));
        QCOMPARE(watch.opens(), 0);
    }
};

QTEST_MAIN(TestPictureReads)
#include "test_picturereads.moc"
