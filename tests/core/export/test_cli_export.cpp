// SPDX-License-Identifier: GPL-3.0-or-later
// Runs `vellumo-cli export` on a two-sided project and checks the files it writes.
#include "../print/solidproject.h"
#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "persist/cardwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include "card/carddocument.h"
#include "editing/cardeditor.h"
#include "persist/cardwriter.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

using namespace vellumo;

namespace {

// A container of no embedded file holding the given document text as it is.
QByteArray containerOf(const QString &xml)
{
    // Layout: a 4-byte count of UTF-16 units, not bytes, then the text, then an 8-byte zero. For
    // "<a>" that is 03 00 00 00, 3C 00 61 00 3E 00 and eight zero bytes, 18 in all. The count is
    // copied in the machine's own byte order, which matches the text on a little-endian machine.
    QByteArray bytes;
    const qint32 length = qint32(xml.size());
    bytes.append(reinterpret_cast<const char *>(&length), 4);
    for (QChar c : xml) {
        // Low byte first, then the high byte, which makes the text UTF-16LE whatever the machine.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    const qint64 position = 0;
    bytes.append(reinterpret_cast<const char *>(&position), 8);
    return bytes;
}

QString nested(int depth)
{
    // DataBase itself is the first level, so depth - 1 elements go inside it: nested(257) holds
    // 256 <e> elements within the root.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + QStringLiteral("<DataBase>") +
           QStringLiteral("<e>").repeated(depth - 1) + QStringLiteral("</e>").repeated(depth - 1) +
           QStringLiteral("</DataBase>");
}

// The status is the tool's exit code, or a negative value when there is none: -1 if the run did
// not finish, -2 if it crashed. Checks for 0, for 1 or for a positive status therefore reject
// both.
struct Run
{
    int status;
    QString err;
};

Run cli(const QStringList &args)
{
    QProcess p;
    // The arguments go to the program as a list without a shell, so paths with spaces or non-Latin
    // letters need no quoting.
    p.start(QStringLiteral(VELLUMO_CLI), args);
    // False after two minutes and also when the program could not be started, so -1 covers both
    // cases.
    if (!p.waitForFinished(120000))
        return {-1, QStringLiteral("timed out")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Each test starts the command line tool as a separate process and judges it by exit code, error
// output and the files left behind. initTestCase writes one project that the tests only read.
// Tests that list what a run left behind work in a folder of their own, where every entry can be
// accounted for.
class TestCliExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pictures_data();
    void pictures();
    void cmykTiff();
    void pdfPageSize();
    void errorsWriteNothing_data();
    void errorsWriteNothing();
    void unreadableDocumentIsRefused_data();
    void unreadableDocumentIsRefused();
    void fileSizeLimitIsReported();
    void pictureThatCannotBeCopiedOutIsReported();
    void missingPictureFails_data();
    void missingPictureFails();

private:
    QTemporaryDir mDir;
    QString mProject;
};

void TestCliExport::initTestCase()
{
    mProject = mDir.filePath(QStringLiteral("card.prgi"));
    // A 90 x 50 mm card, red on the face and blue on the reverse.
    testpdf::WriteProject(mProject, QStringLiteral("clRed"), QStringLiteral("clBlue"));
}

void TestCliExport::pictures_data()
{
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("ext");
    // Sizes follow from 2122 x 1179 at 600 dpi: halved at 300 dpi, with 589.5 rounded up to 590,
    // and doubled at 1200 dpi.
    QTest::addColumn<QSize>("size");
    QTest::newRow("600 dpi png") << QStringLiteral("600") << QStringLiteral("png") << QSize(2122, 1179);
    QTest::newRow("300 dpi png is half")
        << QStringLiteral("300") << QStringLiteral("png") << QSize(1061, 590);
    QTest::newRow("1200 dpi jpg") << QStringLiteral("1200") << QStringLiteral("jpg") << QSize(4244, 2358);
    QTest::newRow("jpeg") << QStringLiteral("300") << QStringLiteral("jpeg") << QSize(1061, 590);
    // The extension is passed on as typed, so the output and its reverse are both expected with
    // the upper-case ending.
    QTest::newRow("upper-case PNG") << QStringLiteral("300") << QStringLiteral("PNG") << QSize(1061, 590);
    QTest::newRow("upper-case JPG") << QStringLiteral("300") << QStringLiteral("JPG") << QSize(1061, 590);
    QTest::newRow("tiff") << QStringLiteral("300") << QStringLiteral("tiff") << QSize(1061, 590);
}

void TestCliExport::pictures()
{
    QFETCH(QString, dpi);
    QFETCH(QString, ext);
    QFETCH(QSize, size);
    // Resolution and extension are both part of the name, so that one row does not read the
    // picture left by another.
    const QString out = mDir.filePath(QStringLiteral("out%1.%2").arg(dpi, ext));
    const Run r =
        cli({QStringLiteral("export"), mProject, QStringLiteral("-o"), out, QStringLiteral("--dpi"), dpi});
    QVERIFY2(r.status == 0, qPrintable(r.err));

    const QImage face(out);
    const QImage reverse(mDir.filePath(QStringLiteral("out%1r.%2").arg(dpi, ext)));
    QCOMPARE(face.size(), size);
    QCOMPARE(reverse.size(), size);
    const QPoint centre(size.width() / 2, size.height() / 2);
    // The limits leave room for JPEG, which does not keep colours exactly. Red on the face and
    // blue on the reverse also show that the sides were not swapped.
    QVERIFY(qRed(face.pixel(centre)) > 250 && qBlue(face.pixel(centre)) < 5);
    QVERIFY(qBlue(reverse.pixel(centre)) > 250 && qRed(reverse.pixel(centre)) < 5);
    // Image files carry the resolution in dots per metre: 300 / 0.0254 is 11811.02, rounded to
    // 11811.
    QCOMPARE(face.dotsPerMeterX(), qRound(dpi.toInt() / 0.0254));
}

void TestCliExport::cmykTiff()
{
    const QString out = mDir.filePath(QStringLiteral("print.tif"));
    // No --dpi is given, so the width of 2122 checked below also fixes the default resolution at
    // 600 dpi.
    const Run r =
        cli({QStringLiteral("export"), mProject, QStringLiteral("-o"), out, QStringLiteral("--cmyk")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    for (const QString &name : {out, mDir.filePath(QStringLiteral("printr.tif"))}) {
        TIFF *tif = TIFFOpen(QFile::encodeName(name).constData(), "r");
        QVERIFY(tif);
        // TIFFGetField writes through untyped pointers, so each variable must have the width
        // libtiff uses for its tag: 16 bits for the first two, 32 bits for the image width.
        uint16_t spp = 0, photometric = 0;
        uint32_t w = 0;
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        // Closed before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave the file open.
        TIFFClose(tif);
        // Four samples per pixel together with the separated photometric mean CMYK ink values; an
        // RGB picture would have three samples and another photometric.
        QCOMPARE(spp, uint16_t(4));
        QCOMPARE(photometric, uint16_t(PHOTOMETRIC_SEPARATED));
        QCOMPARE(w, 2122u);
    }
}

void TestCliExport::pdfPageSize()
{
    const QString out = mDir.filePath(QStringLiteral("card.pdf"));
    const Run r = cli({QStringLiteral("export"), mProject, QStringLiteral("-o"), out});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Latin-1 turns every byte into one character, so the binary parts of the PDF cannot upset the
    // search for the page size.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
            .match(QString::fromLatin1(f.readAll()));
    QVERIFY(m.hasMatch());
    // PDF units are 1/72 inch: 2122 pixels at 600 dpi give 2122 * 72 / 600 = 254.64, and 1179 give
    // 141.48.
    QCOMPARE(m.captured(1), QStringLiteral("254.64"));
    QCOMPARE(m.captured(2), QStringLiteral("141.48"));
    // The reverse goes into a PDF of its own, not onto a second page.
    QVERIFY(QFile::exists(mDir.filePath(QStringLiteral("cardr.pdf"))));
}

void TestCliExport::errorsWriteNothing_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("options");
    // errorsWriteNothing does not create missing.prgi. The other rows name files it does create,
    // so each of them fails for its own reason.
    QTest::newRow("missing project") << QStringLiteral("missing.prgi") << QStringLiteral("e1.png")
                                     << QStringLiteral("File not found") << QStringList();
    QTest::newRow("not a container") << QStringLiteral("junk.prgi") << QStringLiteral("e2.png")
                                     << QStringLiteral("junk.prgi\": это не файл программы") << QStringList();
    QTest::newRow("unknown extension") << QStringLiteral("card.prgi") << QStringLiteral("e3.bmp")
                                       << QStringLiteral("Unknown picture format") << QStringList();
    // CMYK exists only in the TIFF writer: an RGB picture in its place would reach the press unnoticed.
    for (const char *ext : {"png", "jpg", "JPEG", "pdf"})
        QTest::addRow("cmyk into %s", ext)
            << QStringLiteral("card.prgi") << QStringLiteral("e4.") + QLatin1StringView(ext)
            << QStringLiteral("CMYK is written only into TIFF files") << QStringList{QStringLiteral("--cmyk")};
}

void TestCliExport::errorsWriteNothing()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, message);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.prgi")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a card");
    junk.close();
    // The valid project is copied in, so that in the rows for a bad extension or for CMYK only the
    // output is at fault.
    QFile::copy(mProject, dir.filePath(QStringLiteral("card.prgi")));

    const Run r =
        cli(QStringList{QStringLiteral("export"), dir.filePath(input), QStringLiteral("-o"), dir.filePath(output)} +
            options);
    // Greater than zero, not just different from it: a crash or a timeout comes back negative and
    // must not count as a reported error.
    QVERIFY(r.status > 0);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // the two inputs only
}

void TestCliExport::unreadableDocumentIsRefused_data()
{
    QTest::addColumn<QString>("xml");
    QTest::newRow("200,000 nested elements") << nested(200000);
    QTest::newRow("257 levels, one over the limit") << nested(257);
    // Wide instead of deep: the 200,000 pairs are siblings on the second level, so the nesting
    // limit cannot be what refuses this document.
    QTest::newRow("more tokens than the reader holds") << QStringLiteral("<?xml?><DataBase>") +
                                                              QStringLiteral("<a></a>").repeated(200000) +
                                                              QStringLiteral("</DataBase>");
}

void TestCliExport::unreadableDocumentIsRefused()
{
    QFETCH(QString, xml);
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("bomb.prgi"));
    {
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(containerOf(xml));
    }
    // Once a blank white card was written with exit 0.
    const Run exported = cli(
        {QStringLiteral("export"), project, QStringLiteral("-o"), dir.filePath(QStringLiteral("out.png"))});
    QCOMPARE(exported.status, 1);
    QVERIFY2(exported.err.contains(QStringLiteral("Не удалось прочитать файл \"%1\": описание содержимого в файле "
                                                  "повреждено.").arg(project)),
             qPrintable(exported.err));
    // Hidden entries are listed too, so a temporary file left beside the project would be noticed
    // as well as an output picture.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("bomb.prgi")});

    // The empty entry stands for a plain dump. It is skipped below, as passing it on would hand
    // the tool an empty argument.
    for (const QString &form : {QStringLiteral("--tree"), QStringLiteral("--entries"), QString()}) {
        QStringList args{QStringLiteral("dump")};
        if (!form.isEmpty())
            args << form;
        const Run dumped = cli(args << project);
        QCOMPARE(dumped.status, 1);
        QVERIFY2(dumped.err.contains(QStringLiteral("cannot be read")), qPrintable(dumped.err));
    }
}

void TestCliExport::fileSizeLimitIsReported()
{
    QTemporaryDir dir;
    const QString face = dir.filePath(QStringLiteral("out.png"));
    // An earlier export under the same name, which has to survive the failed one unchanged.
    const QByteArray earlier("the export of last week");
    {
        QFile file(face);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), earlier.size());
    }
    // cli() offers no way to prepare the child process, so this test drives QProcess itself.
    QProcess p;
    // A limit of 8 KB and the signal's default action, which ended the tool without a word.
    p.setChildProcessModifier([] {
        // The modifier runs in the child between fork and exec. The limit therefore binds the
        // tool, which inherits it, and not the test process.
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = 8192;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // An ignored signal stays ignored across exec. Setting the default here makes sure that
        // the tool starts with the action that kills it, whatever the test itself inherited.
        std::signal(SIGXFSZ, SIG_DFL);
    });
    p.start(QStringLiteral(VELLUMO_CLI), {QStringLiteral("export"), mProject, QStringLiteral("-o"), face});
    QVERIFY(p.waitForFinished(120000));
    // A normal exit shows that the tool outlived the signal. The write could then fail with EFBIG,
    // whose text is looked for below.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(face), qPrintable(err));
    QVERIFY2(err.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(err));
    QFile file(face);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    // Only the old export remains: no reverse and no partly written temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("out.png")});
}

void TestCliExport::pictureThatCannotBeCopiedOutIsReported()
{
    QTemporaryDir dir;
    // A photo of noise, about 300 KB as PNG, embedded in the project and gone from the disk.
    QImage photo(320, 240, QImage::Format_RGB32);
    // The fixed seed gives the same photo on every run, and noise hardly compresses: 320 x 240
    // pixels of three bytes are 230,400 bytes before PNG encoding.
    QRandomGenerator noise(28);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, noise.generate() | 0xFF000000u);
    const QString photoPath = dir.filePath(QStringLiteral("photo.png"));
    QVERIFY(photo.save(photoPath));
    // The photo must be larger than the 64 KB limit set further down, or its copy would succeed
    // and the test would show nothing. Twice that limit leaves a margin.
    QVERIFY(QFileInfo(photoPath).size() > 128 * 1024);
    TCardDocument doc;
    auto *picture = doc.Imaga().Layers().Create<TPicturesLayer>();
    picture->setTag(CardIds::kPictureFirst);
    picture->setLocation(QRectF(100, 100, 320, 240));
    picture->Image = photoPath;
    TPictureSources sources;
    sources.ProgramFolder = ProgramFolders::programFolder();
    // The order matters: the bitmap is built and the container written while the photo is on disk,
    // and only then is the photo removed. The project's embedded copy is then the only one left.
    QVERIFY(picture->RebuildBitmap(sources));
    const QString project = dir.filePath(QStringLiteral("Фото.prgi"));
    WriteCardContainer(project, doc);
    QVERIFY(QFile::remove(photoPath));

    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString face = dir.filePath(QStringLiteral("out.png"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_CACHE_HOME moves the user's cache into the test folder, so the copy is attempted at a
    // known place that the error message can be checked for.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    p.setProcessEnvironment(env);
    // Room for small files only: the copy of the photo cannot be written.
    p.setChildProcessModifier([] {
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            // Only the soft limit is lowered, and for the child alone. The photo of more than 128
            // KB cannot be written out under it.
            limit.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    p.start(QStringLiteral(VELLUMO_CLI), {QStringLiteral("export"), project, QStringLiteral("-o"), face});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 1);
    // The message has to name the picture, the place where its copy was to go and the system's
    // reason.
    QVERIFY2(err.contains(QStringLiteral("photo.png")), qPrintable(err));
    QVERIFY2(err.contains(cache), qPrintable(err));
    QVERIFY2(err.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(err));
    QVERIFY(!QFileInfo::exists(face));
}

void TestCliExport::missingPictureFails_data()
{
    QTest::addColumn<QString>("command");
    // Both commands must refuse a card with a missing picture; the test runs the same steps for
    // each and changes only the command and the output name.
    QTest::newRow("export") << "export";
    QTest::newRow("print") << "print";
}

void TestCliExport::missingPictureFails()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    TCardDocument document;
    document.NewBlankCard(90, 50);
    TCardEditor editor(document);
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    QImage image(QSize(120, 80), QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(photo));
    // Side 0 is the face; this card has no reverse.
    QVERIFY(editor.AddPicture(0, photo));
    // The photo went before the card was saved: the project can only name it.
    QVERIFY(QFile::remove(photo));
    const QString project = dir.filePath(QStringLiteral("card.prgi"));
    WriteCardContainer(project, document);
    const QString out = dir.filePath(command == u"export" ? QStringLiteral("card.png") : QStringLiteral("sheet.png"));
    const Run r = cli({command, project, QStringLiteral("-o"), out});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("photo.png")), qPrintable(r.err));
    // Unlike the embedded photo of the previous test, this one has no copy to fall back on, so no
    // output may appear at all.
    QVERIFY(!QFile::exists(out));
}

// Creates a QCoreApplication, so the test program needs no display.
QTEST_GUILESS_MAIN(TestCliExport)
#include "test_cli_export.moc"
