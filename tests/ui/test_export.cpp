// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"
#include "quietwindow.h"
#include "card/bcbackground.h"
#include "card/pagebc.h"
#include "editor/sideview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QtEndian>

#include <cmath>

using namespace vellumo;

namespace {

// Converts each literal from UTF-8, so the Cyrillic captions compared in
// saveButtonOffersTheFormats() come out as whole letters. The order given is kept, which matters
// where a list is compared with menu entries or dialog filters.
QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list.append(QString::fromUtf8(name));
    return list;
}

// Card size in pixels at a resolution: round(mm x 0.0393 x dpi), ties to even.
int CardPixels(double mm, int dpi)
{
    // 90 x 50 mm at 600 dpi gives 2122.2 and 1179, so 2122 x 1179 pixels. At 300 dpi the height
    // comes to about 589.5, where the rounding rule and the order of the multiplications can
    // decide the last pixel, so neither should be changed lightly.
    return int(std::nearbyint(mm * 0.0393 * dpi));
}

// The tags of a TIFF file's first directory that tell its size and colour space.
struct TiffInfo
{
    // Set only after the whole directory has been walked; each early return of ReadTiffInfo()
    // leaves it false.
    bool ok = false;
    quint32 width = 0;
    quint32 height = 0;
    // The starting value is neither 2 nor 5, so a file without this tag fails the colour space
    // check instead of passing by accident.
    quint32 photometric = 0xFFFF; // 2 RGB, 5 separated (CMYK)
    quint32 samples = 0;
};

// Walks the TIFF structure by hand, so that the test sees the stored colour space and sample count
// themselves, not what an image reader makes of them. A file that cannot be opened, is too short,
// has another signature or has a directory running past its end gives ok = false. With ok = true a
// tag may still be absent; its field then keeps the starting value.
TiffInfo ReadTiffInfo(const QString &path)
{
    TiffInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray data = file.readAll();
    // The header takes eight bytes: the byte order mark, the signature and the offset of the first
    // directory. A shorter file would make u32(4) below read past the end.
    if (data.size() < 8)
        return info;
    const bool little = data.startsWith("II*\0");
    // The length is passed explicitly because this mark has a zero byte in the middle; taken as a
    // C string it would end after "MM".
    if (!little && !data.startsWith(QByteArray("MM\0*", 4)))
        return info;
    // Reads two bytes in the file's own byte order, widened to 32 bits. Neither this nor u32
    // checks the position, so the caller must have compared it with data.size() first.
    auto u16 = [&](qsizetype at) -> quint32 {
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    auto u32 = [&](qsizetype at) -> quint32 {
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const qsizetype ifd = u32(4);
    // The two bytes of the entry count have to lie inside the file before they are read.
    if (ifd + 2 > data.size())
        return info;
    const quint32 count = u16(ifd);
    // An entry takes 12 bytes. A directory at offset 8 with 15 entries therefore needs 8 + 2 + 180
    // = 190 bytes; after this check the loop can read each entry without further tests.
    if (ifd + 2 + qsizetype(count) * 12 > data.size())
        return info;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = ifd + 2 + qsizetype(i) * 12;
        const quint32 tag = u16(entry);
        const quint32 type = u16(entry + 2);
        // Type 3 is a 16-bit number kept in the first two bytes of the four-byte value field.
        // Reading all four in a big-endian file would shift it: a width of 2122 would come out as
        // 2122 x 65536. Other types are read as 32 bits.
        const quint32 value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        switch (tag) {
        case 256:
            info.width = value;
            break;
        case 257:
            info.height = value;
            break;
        case 262:
            info.photometric = value;
            break;
        case 277:
            info.samples = value;
            break;
        default:
            break;
        }
    }
    // Reached also with a directory that has none of the four tags, so callers must compare the
    // fields as well.
    info.ok = true;
    return info;
}

// TColor values (0x00BBGGRR) of the two sides' backgrounds.
constexpr TColor kFaceColour = 0x0000CC;    // red
// The bytes run the opposite way to qRgb(): 0xCC0000 here is read back from an exported picture as
// qRgb(0, 0, 0xCC).
constexpr TColor kReverseColour = 0xCC0000; // blue

} // namespace

// Runs the export commands of a real main window with the file dialog replaced by a canned answer.
// init() gives each run a fresh window and an empty output folder, exportWith() triggers a
// command, and the test then looks at the files on disk, the messages collected and the status
// bar. The window starts with a one-sided red card; makeTwoSided() adds a blue reverse where a
// test needs one, and must be called before the export.
class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void menuItemsWriteTheirFiles_data();
    void menuItemsWriteTheirFiles();
    void dialogFilters_data();
    void dialogFilters();
    void sidesKeepTheirPictures();
    void cancelledDialogWritesNothing();
    void failedWriteNamesTheFileAndLeavesNothing();
    void exportDeselects();
    void clipboardHoldsTheShownSide();
    void saveButtonOffersTheFormats();

private:
    MainWindow *makeWindow();
    void makeTwoSided();
    QAction *action(const QString &name) const;
    // Triggers an export command with the dialog answering `name` under filter entry `filter`.
    void exportWith(const QString &command, const QString &name, int filter);

    // One folder for the whole test run, deleted together with the test object; the windows are
    // built on it and the output folders lie inside it.
    QTemporaryDir mDir;
    // The current run's output folder, set by init().
    QString mOut;
    // Owned by this class: built in init() and deleted in cleanup().
    MainWindow *mWindow = nullptr;
    // Handed to the window when it is built, and read by the tests as the list of messages it
    // gave. An empty list means that the export reported no error.
    QStringList mMessages;
    QStringList mFiltersShown;
    // Counts the dialog's calls, so that a test can tell one question for both sides from one
    // question per side.
    int mDialogCalls = 0;
};

void TestExport::initTestCase()
{
    // Sends the standard paths to Qt's test locations, so the windows do not touch the real
    // settings and data of whoever runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

MainWindow *TestExport::makeWindow()
{
    return MakeQuietWindow(QDir(mDir.path()), mMessages);
}

void TestExport::init()
{
    // The records are emptied before the window is built, so messages from its start are kept and
    // would show up in the tests that expect none.
    mMessages.clear();
    mFiltersShown.clear();
    mDialogCalls = 0;
    // A fresh output folder per test, so that every file found was written by that test.
    static int run = 0;
    // init() runs before each data row too, so the counter moves on per row: out1, out2 and so on.
    mOut = mDir.filePath(QStringLiteral("out%1").arg(++run));
    QVERIFY(QDir().mkpath(mOut));
    mWindow = makeWindow();
    // The spy has to exist before show(), otherwise the signal could pass before anyone counts it.
    QSignalSpy started(mWindow, &MainWindow::firstActivationDone);
    mWindow->resize(1400, 900);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 2000);
    // The expected pixel sizes in the tests are worked out from 90 x 50 mm, so another starting
    // size is reported here and not as a puzzling mismatch later.
    QCOMPARE(mWindow->Geometry().widthMm, 90.0);
    QCOMPARE(mWindow->Geometry().heightMm, 50.0);
    // The background is set only after the first activation is over, and directly in the document,
    // without going through the user interface.
    mWindow->Document().CardA().BGType = bgSolid;
    mWindow->Document().CardA().BGColor1 = kFaceColour;
}

// Qt Test calls this after each data row, also when the row has failed, so the next init() does
// not find an old window.
void TestExport::cleanup()
{
    mWindow->setProjectModified(false);
    delete mWindow;
    mWindow = nullptr;
}

// The reverse has to be created before its background can be set. A failed check here leaves only
// this helper; the calling test runs on with the failure already recorded.
void TestExport::makeTwoSided()
{
    mWindow->Document().CreateReverse();
    mWindow->Document().CardB().BGType = bgSolid;
    mWindow->Document().CardB().BGColor1 = kReverseColour;
    QVERIFY(mWindow->Imagb());
}

// Returns null when the window has no action of that name.
QAction *TestExport::action(const QString &name) const
{
    return mWindow->findChild<QAction *>(name);
}

void TestExport::exportWith(const QString &command, const QString &name, int filter)
{
    // The chooser stands in for the file dialog: an empty name means that the user cancelled. The
    // name and the filter are captured by copy because the window keeps the function after this
    // helper has returned.
    mWindow->setExportNameChooser([this, name, filter](const QStringList &filters, int *chosen) {
        ++mDialogCalls;
        mFiltersShown = filters;
        *chosen = filter;
        return name;
    });
    // When the action is missing, the check below ends this helper before anything is triggered,
    // and mDialogCalls stays as it was.
    QAction *a = action(command);
    QVERIFY2(a, qPrintable(command));
    a->trigger();
}

// The filter column is an index into the list the command shows. The three actExport commands with
// a resolution offer 0 JPEG, 1 TIFF (RGB), 2 TIFF (CMYK) and 3 PNG; the others offer a single
// entry, so they use 0. The dpi column gives the pixel size expected in the file.
void TestExport::menuItemsWriteTheirFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<QStringList>("expected");
    // "jpg", "png", "pdf", "rgb" (RGB TIFF) or "cmyk" (CMYK TIFF).
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("dpi");

    // The reverse takes the typed name with an "r" put before the extension.
    const QStringList pair{QStringLiteral("card.png"), QStringLiteral("cardr.png")};
    QTest::newRow("300 dpi, PNG entry, two sides")
        << "actExport300" << 3 << "card.png" << true << pair << "png" << 300;
    QTest::newRow("600 dpi, JPEG entry")
        << "actExport600" << 0 << "card.jpg" << false << Names({"card.jpg"}) << "jpg" << 600;
    QTest::newRow("1200 dpi, PNG entry, two sides")
        << "actExport1200" << 3 << "card.png" << true << pair << "png" << 1200;
    QTest::newRow("600 dpi, TIFF (RGB) entry")
        << "actExport600" << 1 << "card.tif" << false << Names({"card.tif"}) << "rgb" << 600;
    QTest::newRow("300 dpi, TIFF (CMYK) entry, two sides")
        << "actExport300" << 2 << "card.tif" << true << Names({"card.tif", "cardr.tif"}) << "cmyk" << 300;
    // The PDF rows expect a 600 dpi picture inside the document, although the command names no
    // resolution.
    QTest::newRow("PDF") << "actExportPdf" << 0 << "card.pdf" << true << Names({"card.pdf", "cardr.pdf"})
                         << "pdf" << 600;
    QTest::newRow("save as JPEG") << "actSaveJpeg" << 0 << "card.jpg" << false << Names({"card.jpg"}) << "jpg"
                                  << 600;
    QTest::newRow("save as PDF") << "actSavePdf" << 0 << "card.pdf" << false << Names({"card.pdf"}) << "pdf"
                                 << 600;
    QTest::newRow("save as PNG, two sides")
        << "actSavePng" << 0 << "card.png" << true << pair << "png" << 600;
    QTest::newRow("save as TIFF RGB")
        << "actSaveTiffRgb" << 0 << "card.tif" << false << Names({"card.tif"}) << "rgb" << 600;
    QTest::newRow("save as TIFF CMYK, two sides")
        << "actSaveTiffCmyk" << 0 << "card.tif" << true << Names({"card.tif", "cardr.tif"}) << "cmyk" << 600;
    // A name without extension takes the chosen entry's.
    QTest::newRow("no extension, PNG entry, two sides")
        << "actExport600" << 3 << "card" << true << pair << "png" << 600;
    QTest::newRow("no extension, TIFF (CMYK) entry")
        << "actExport600" << 2 << "card" << false << Names({"card.tif"}) << "cmyk" << 600;
    QTest::newRow("no extension, JPEG entry")
        << "actExport300" << 0 << "card" << false << Names({"card.jpg"}) << "jpg" << 300;
    QTest::newRow("no extension, PDF")
        << "actExportPdf" << 0 << "card" << false << Names({"card.pdf"}) << "pdf" << 600;
    // A trailing dot counts as no extension, and the result has one dot, not two.
    QTest::newRow("trailing dot, TIFF RGB")
        << "actSaveTiffRgb" << 0 << "card." << false << Names({"card.tif"}) << "rgb" << 600;
    // An extension no writer knows: the entry's extension follows it.
    QTest::newRow("unknown extension, PNG")
        << "actSavePng" << 0 << "card.bmp" << false << Names({"card.bmp.png"}) << "png" << 600;
    // The extension typed chooses the format, whatever entry is selected.
    QTest::newRow("PNG typed under the JPEG entry")
        << "actExport600" << 0 << "card.png" << false << Names({"card.png"}) << "png" << 600;
    // A known extension in any letter case, or spelt the long way, is kept as typed.
    QTest::newRow("upper-case JPG under the JPEG entry")
        << "actSaveJpeg" << 0 << "card.JPG" << false << Names({"card.JPG"}) << "jpg" << 600;
    // The reverse keeps the long spelling too: x.jpeg goes with xr.jpeg, not xr.jpg.
    QTest::newRow("jpeg under the JPEG entry, two sides")
        << "actExport600" << 0 << "x.jpeg" << true << Names({"x.jpeg", "xr.jpeg"}) << "jpg" << 600;
    QTest::newRow("tiff under the TIFF (RGB) entry")
        << "actSaveTiffRgb" << 0 << "y.tiff" << false << Names({"y.tiff"}) << "rgb" << 600;
    QTest::newRow("TIFF in capitals under the TIFF (CMYK) entry")
        << "actExport600" << 2 << "y.TIFF" << false << Names({"y.TIFF"}) << "cmyk" << 600;
    QTest::newRow("upper-case PNG under the JPEG entry")
        << "actExport600" << 0 << "a.PNG" << false << Names({"a.PNG"}) << "png" << 600;
    // The CMYK entry separates TIFFs only; another picture typed under it is written as usual.
    QTest::newRow("PNG typed under the TIFF (CMYK) entry")
        << "actExport600" << 2 << "card.png" << false << Names({"card.png"}) << "png" << 600;
}

// Checks one row from the dialog to the file contents. Each kind is read in its own way: TIFF
// through its tags, PDF through its raw bytes, JPEG and PNG through Qt's reader.
void TestExport::menuItemsWriteTheirFiles()
{
    QFETCH(QString, command);
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(bool, twoSided);
    QFETCH(QStringList, expected);
    QFETCH(QString, kind);
    QFETCH(int, dpi);

    if (twoSided)
        makeTwoSided();
    exportWith(command, QDir(mOut).filePath(typed), filter);
    // One question covers both sides; the name of the reverse is derived, not asked for.
    QCOMPARE(mDialogCalls, 1);
    QCOMPARE(mMessages, QStringList());

    // Exactly the expected files, nothing else.
    QStringList found = QDir(mOut).entryList(QDir::Files, QDir::Name);
    // A sorted copy is compared, because the folder listing comes in name order while the rows may
    // list the files in another.
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    QCOMPARE(found, sortedExpected);

    const QSize size(CardPixels(90, dpi), CardPixels(50, dpi));
    for (const QString &name : std::as_const(expected)) {
        const QString path = QDir(mOut).filePath(name);
        if (kind == u"rgb" || kind == u"cmyk") {
            const TiffInfo info = ReadTiffInfo(path);
            QVERIFY2(info.ok, qPrintable(path));
            QCOMPARE(QSize(int(info.width), int(info.height)), size);
            // An RGB file has three samples per pixel and a CMYK file four; both tags are checked,
            // so a file that only claims to be separated fails.
            QCOMPARE(info.photometric, kind == u"cmyk" ? 5u : 2u);
            QCOMPARE(info.samples, kind == u"cmyk" ? 4u : 3u);
        } else if (kind == u"pdf") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray pdf = file.readAll();
            QVERIFY(pdf.startsWith("%PDF-"));
            // For 600 dpi this is "/Width 2122 /Height 1179". The search is literal, so it depends
            // on the writer putting the two entries next to each other in this order and spacing.
            const QByteArray imageSize = QByteArray("/Width ") + QByteArray::number(size.width()) +
                                         QByteArray(" /Height ") + QByteArray::number(size.height());
            QVERIFY2(pdf.contains(imageSize), pdf.left(600).constData());
        } else {
            QImageReader reader(path);
            // The reader calls the format "jpeg", so the "jpg" of the table is translated before
            // the comparison.
            QCOMPARE(reader.format(), kind.toLatin1() == "jpg" ? QByteArray("jpeg") : QByteArray("png"));
            const QImage image = reader.read();
            QCOMPARE(image.size(), size);
            // The resolution is written into the file.
            QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpi);
        }
    }

    // The status bar names what was written.
    const QString status = mWindow->statusBar()->currentMessage();
    for (const QString &name : std::as_const(expected))
        QVERIFY2(status.contains(QDir::toNativeSeparators(QDir(mOut).filePath(name))), qPrintable(status));
    // A busy cursor set during the export must have been taken off again.
    QVERIFY(!QApplication::overrideCursor());
}

// The order of the entries matters as much as their texts, since the filter numbers in
// menuItemsWriteTheirFiles_data() count on it.
void TestExport::dialogFilters_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("filters");
    const QStringList image =
        Names({"JPEG (*.jpg)", "TIFF (RGB) (*.tif)", "TIFF (CMYK) (*.tif)", "PNG (*.png)"});
    QTest::newRow("300 dpi") << "actExport300" << image;
    QTest::newRow("600 dpi") << "actExport600" << image;
    QTest::newRow("1200 dpi") << "actExport1200" << image;
    QTest::newRow("PDF") << "actExportPdf" << Names({"PDF (*.pdf)"});
    QTest::newRow("JPEG") << "actSaveJpeg" << Names({"JPEG (*.jpg)"});
    QTest::newRow("PDF pop-up") << "actSavePdf" << Names({"PDF (*.pdf)"});
    QTest::newRow("PNG") << "actSavePng" << Names({"PNG (*.png)"});
    QTest::newRow("TIFF RGB") << "actSaveTiffRgb" << Names({"TIFF (RGB) (*.tif)"});
    QTest::newRow("TIFF CMYK") << "actSaveTiffCmyk" << Names({"TIFF (CMYK) (*.tif)"});
}

void TestExport::dialogFilters()
{
    QFETCH(QString, command);
    QFETCH(QStringList, filters);
    // Cancelled: only the filters shown matter here.
    exportWith(command, QString(), 0);
    QCOMPARE(mDialogCalls, 1);
    QCOMPARE(mFiltersShown, filters);
}

void TestExport::sidesKeepTheirPictures()
{
    // The face goes to the name typed, the reverse to the "r" name, each with its own background.
    makeTwoSided();
    exportWith(QStringLiteral("actSavePng"), QDir(mOut).filePath(QStringLiteral("card.png")), 0);
    const QImage face(QDir(mOut).filePath(QStringLiteral("card.png")));
    const QImage reverse(QDir(mOut).filePath(QStringLiteral("cardr.png")));
    QVERIFY(!face.isNull());
    QVERIFY(!reverse.isNull());
    // PNG loses nothing, so the colours can be compared exactly; (2, 2) lies just inside the
    // corner.
    QCOMPARE(face.pixel(2, 2), qRgb(0xCC, 0, 0));
    QCOMPARE(reverse.pixel(2, 2), qRgb(0, 0, 0xCC));
    // The opposite corner shows that the background reaches across the whole reverse.
    QCOMPARE(reverse.pixel(reverse.width() - 3, reverse.height() - 3), qRgb(0, 0, 0xCC));
}

void TestExport::cancelledDialogWritesNothing()
{
    exportWith(QStringLiteral("actExport600"), QString(), 3);
    QCOMPARE(mDialogCalls, 1);
    QCOMPARE(QDir(mOut).entryList(QDir::Files), QStringList());
    QCOMPARE(mMessages, QStringList());
    // No status text either: the status bar speaks only of files that were written.
    QCOMPARE(mWindow->statusBar()->currentMessage(), QString());
}

// Goes through three failures in turn: the reverse cannot be written, the same with an older face
// already in place, and a target folder that does not exist. Each must give exactly one message
// and leave no new file.
void TestExport::failedWriteNamesTheFileAndLeavesNothing()
{
    makeTwoSided();
    // The reverse's name is taken by a folder: the reverse cannot be written, and the face written before
    // it is taken back, so no half card is left.
    QVERIFY(QDir(mOut).mkdir(QStringLiteral("cardr.png")));
    const QString face = QDir(mOut).filePath(QStringLiteral("card.png"));
    exportWith(QStringLiteral("actSavePng"), face, 0);
    QCOMPARE(mMessages.size(), 1);
    QVERIFY2(mMessages.constFirst().startsWith(u"Не удалось сохранить изображение"),
             qPrintable(mMessages.constFirst()));
    // The message gives the path of the face, the name the user typed, although it is the reverse
    // that could not be written.
    QVERIFY2(mMessages.constFirst().contains(QDir::toNativeSeparators(face)),
             qPrintable(mMessages.constFirst()));
    QVERIFY(!QFileInfo::exists(face));
    QCOMPARE(mWindow->statusBar()->currentMessage(), QString());
    QVERIFY(!QApplication::overrideCursor());

    // An earlier export under the same name stays as it was.
    mMessages.clear();
    // A 40 x 30 picture cannot be mistaken for an export, which would be 2122 x 1179.
    QImage earlier(40, 30, QImage::Format_RGB32);
    earlier.fill(qRgb(1, 2, 3));
    QVERIFY(earlier.save(face));
    // The folder named cardr.png is still there, so this export fails in the same way as the
    // first.
    exportWith(QStringLiteral("actSavePng"), face, 0);
    QCOMPARE(mMessages.size(), 1);
    const QImage kept(face);
    QCOMPARE(kept.size(), QSize(40, 30));
    QCOMPARE(kept.pixel(5, 5), qRgb(1, 2, 3));
    // Removed so that the last check of this test finds the folder without files; the folder
    // cardr.png is not listed under QDir::Files.
    QVERIFY(QFile::remove(face));

    // A folder that does not exist.
    mMessages.clear();
    const QString missing = QDir(mOut).filePath(QStringLiteral("no/such/folder/card"));
    exportWith(QStringLiteral("actExportPdf"), missing, 0);
    QCOMPARE(mMessages.size(), 1);
    // The extension is added before the write is tried, so the message shows the full name with
    // .pdf.
    QVERIFY2(mMessages.constFirst().contains(QDir::toNativeSeparators(missing + QStringLiteral(".pdf"))),
             qPrintable(mMessages.constFirst()));
    QCOMPARE(QDir(mOut).entryList(QDir::Files), QStringList());
}

void TestExport::exportDeselects()
{
    // Adding a text also selects it, which the next line confirms; without a selection the test
    // would prove nothing.
    mWindow->sbAddTextClick();
    QVERIFY(mWindow->FSelection());
    exportWith(QStringLiteral("actSavePng"), QDir(mOut).filePath(QStringLiteral("card.png")), 0);
    QVERIFY(QFileInfo::exists(QDir(mOut).filePath(QStringLiteral("card.png"))));
    QVERIFY(!mWindow->FSelection());

    // Also when the dialog is cancelled.
    mWindow->sbAddTextClick();
    QVERIFY(mWindow->FSelection());
    exportWith(QStringLiteral("actExport300"), QString(), 0);
    QVERIFY(!mWindow->FSelection());
}

void TestExport::clipboardHoldsTheShownSide()
{
    QAction *copy = action(QStringLiteral("actCopyCard"));
    QVERIFY(copy);
    QVERIFY(!copy->shortcut().isEmpty());
    QCOMPARE(copy->text(), QStringLiteral("Копировать визитку"));
    // Emptied first, so a picture left from before cannot pass for the copy.
    QApplication::clipboard()->clear();
    // A mark on the live canvas: the clipboard holds the side as it is shown, not a rendering of the file.
    QImage &canvas = mWindow->Imaga()->Canvas();
    for (int y = 100; y < 110; ++y)
        for (int x = 200; x < 210; ++x)
            canvas.setPixel(x, y, qRgb(10, 200, 30));
    // A selection is made on purpose, to see that copying drops it as exporting does.
    mWindow->sbAddTextClick();
    QVERIFY(mWindow->FSelection());

    copy->trigger();
    const QImage image = QApplication::clipboard()->image();
    // The design size: the side's canvas at 600 dpi.
    QCOMPARE(image.size(), QSize(CardPixels(90, 600), CardPixels(50, 600)));
    QCOMPARE(image.size(), mWindow->Imaga()->CanvasSize());
    // The middle of the 10 x 10 mark drawn at (200, 100).
    QCOMPARE(image.pixel(205, 105), qRgb(10, 200, 30));
    QCOMPARE(image.pixel(3, 3), mWindow->Imaga()->Canvas().pixel(3, 3));
    QVERIFY(!mWindow->FSelection());
    QCOMPARE(mMessages, QStringList());
    QVERIFY(!mWindow->statusBar()->currentMessage().isEmpty());
}

void TestExport::saveButtonOffersTheFormats()
{
    auto *tools = mWindow->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(tools);
    auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(action(QStringLiteral("actSave"))));
    QVERIFY(button);
    QVERIFY(button->menu());
    QCOMPARE(button->menu()->objectName(), QStringLiteral("mnuSaveFormats"));
    QStringList items;
    // Separators are left out, so they may be moved without breaking the comparison.
    for (QAction *a : button->menu()->actions())
        if (!a->isSeparator())
            items.append(a->text());
    // The pop-up keeps the card as an own template first, then offers the picture formats.
    QCOMPARE(items, (Names({"Сохранить шаблон", "Сохранить как JPEG", "Сохранить как PDF", "Сохранить как PNG",
                            "Сохранить как TIFF"})));
    QStringList tiff;
    // TIFF has to stay the last entry of the pop-up, because its submenu is reached through
    // constLast().
    for (QAction *a : button->menu()->actions().constLast()->menu()->actions())
        tiff.append(a->text());
    QCOMPARE(tiff, (Names({"RGB", "CMYK (для типографии)"})));
}

// Supplies main() with a QApplication. The moc file is included after it because the class with
// Q_OBJECT is declared in this source file.
QTEST_MAIN(TestExport)
#include "test_export.moc"
