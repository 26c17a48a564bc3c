// SPDX-License-Identifier: GPL-3.0-or-later
// The open card exported as the export of its saved file.
#include "export/cardexport.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "editing/cardeditor.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"
#include "samplecard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// The sample face (frame colour 0x603010, so (R, G, B) = (0x10, 0x30, 0x60) along the edges) and a reverse
// with a blue rectangle over (600, 300)-(1000, 700) at 600 dpi.
void buildTwoSidedCard(TCardDocument &document, const QString &workFolder)
{
    RenderContext context;
    BuildSampleSide(document.Imaga(), document.CardA(), context, workFolder);
    // The reverse does not exist until CreateReverse() makes it. The rectangle added here is its
    // one layer, and openCardExportsAsItsFile later counts on finding exactly one.
    TPageBC &reverse = document.CreateReverse();
    auto *rect = reverse.Layers().Create<TShapesRectangle>();
    rect->setTag(1901);
    // Read as ARGB, so an exported pixel inside the rectangle must be exactly 0xFF2060C0. With no
    // outline and square corners the whole area has this one colour.
    rect->setFillColor(0xFF2060C0);
    rect->setOutline(false);
    rect->setRounded(false);
    rect->setLocation(QRectF(600, 300, 400, 400));
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in declared order, each once for every
// row of its _data slot. The card and its saved project are shared, so a test that exports them
// must leave both unchanged for the next one.
class TestCardExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void openCardExportsAsItsFile_data();
    void openCardExportsAsItsFile();
    void genForPreviewIsTheFileExportPicture();
    void missingReverseGivesNothing();
    void failedSideKeepsEarlierFiles_data();
    void failedSideKeepsEarlierFiles();
    void missingPicturesAreNamed_data();
    void missingPicturesAreNamed();

private:
    // Declared before the document, so it is destroyed after it: the folder outlives the card that
    // was built with it.
    QTemporaryDir mDir;
    TCardDocument mDocument;
    QString mProject;
};

void TestCardExport::initTestCase()
{
    // QTemporaryDir::path() ends without a slash, so one is added for the work folder.
    buildTwoSidedCard(mDocument, mDir.path() + u'/');
    mProject = mDir.filePath(QStringLiteral("card.prgi"));
    // Saving must come before any test, since the file exports read mProject. It also gives the
    // open document its path, which is compared later.
    QVERIFY(SaveMyCardXML(mProject, mDocument, TSaveOptions{}).written);
    // Edits after saving would be lost by an export that worked on the open card itself.
    mDocument.setProjectModified(true);
}

void TestCardExport::openCardExportsAsItsFile_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("size");
    // Half of 2122 x 1179 is 1061 x 589.5, so this row also fixes the rounding: the odd height
    // goes up to 590.
    QTest::newRow("300 dpi, half of 600") << 300 << QSize(1061, 590);
    QTest::newRow("600 dpi, 90 x 50 mm") << 600 << QSize(2122, 1179);
    QTest::newRow("1200 dpi, built anew") << 1200 << QSize(4244, 2358);
}

void TestCardExport::openCardExportsAsItsFile()
{
    QFETCH(int, dpi);
    QFETCH(QSize, size);
    // Serves both exports below, so its list at the end covers the scratch files of the two
    // together.
    TTempManager temp(mDir.path());
    const ExportOptions options{dpi, false, 1};
    const QString fromFile = mDir.filePath(QStringLiteral("file%1.png").arg(dpi));
    const QString fromCard = mDir.filePath(QStringLiteral("card%1.png").arg(dpi));
    const CardExportResult file = ExportProjectFile(mProject, fromFile, options, &temp);
    QVERIFY2(file.ok, qPrintable(file.error));
    const CardExportResult card = ExportCardDocument(mDocument, fromCard, options, &temp);
    QVERIFY2(card.ok, qPrintable(card.error));
    // The face keeps the requested name and comes first; the reverse gets an "r" before the
    // extension, as in card300.png and card300r.png.
    QCOMPARE(card.files, QStringList({fromCard, mDir.filePath(QStringLiteral("card%1r.png").arg(dpi))}));

    // Sample points are given in 600 dpi pixels and scaled by this factor. At 300 dpi k is 0.5, so
    // (800, 500) becomes (400, 250).
    const double k = dpi / 600.0;
    for (int i = 0; i < 2; ++i) {
        const QImage a(file.files.at(i));
        const QImage b(card.files.at(i));
        QCOMPARE(a.size(), size);
        QCOMPARE(b.size(), size);
        if (i == 0) {
            QCOMPARE(b.pixel(2, 2), 0xFF103060u);                                // the frame
            // Three pixels in from the far side, x = 1058 at 300 dpi. A face drawn at the wrong
            // scale could still pass at (2, 2) but would miss here.
            QCOMPARE(b.pixel(size.width() - 3, size.height() / 2), 0xFF103060u); // its right edge
        } else {
            // (800, 500) is the centre of the rectangle, and (300, 500) lies 300 pixels to the
            // left of its edge.
            QCOMPARE(b.pixel(QPointF(800 * k, 500 * k).toPoint()), 0xFF2060C0u); // the rectangle
            QCOMPARE(b.pixel(QPointF(300 * k, 500 * k).toPoint()), 0xFFFFFFFFu); // white beside it
        }
        // The fixed samples come first because two equally wrong pictures would also compare
        // equal.
        QCOMPARE(b, a);
    }
    // The open card is as it was.
    QVERIFY(mDocument.ProjectModified());
    QCOMPARE(mDocument.CurrentProjFullPath(), mProject);
    // The canvas keeps its 600 dpi size even after the 1200 dpi row.
    QCOMPARE(mDocument.Imaga().CanvasSize(), QSize(2122, 1179));
    QCOMPARE(mDocument.Imagb()->Layers().Count(), 1);
    // The scratch project written for the export is gone again.
    int scratchProjects = 0;
    // The list still names files that have been deleted. The count therefore proves that a scratch
    // project was made, and the existence check that it was removed.
    for (const QString &scratch : temp.FilesList()) {
        if (scratch.endsWith(QStringLiteral(".prgi"))) {
            ++scratchProjects;
            QVERIFY2(!QFile::exists(scratch), qPrintable(scratch));
        }
    }
    QCOMPARE(scratchProjects, 1);
}

void TestCardExport::genForPreviewIsTheFileExportPicture()
{
    TTempManager temp(mDir.path());
    const QString fromFile = mDir.filePath(QStringLiteral("preview.png"));
    QVERIFY(ExportProjectFile(mProject, fromFile, ExportOptions{1200, false, 1}, &temp).ok);
    const QImage face = GenForPreview(mDocument, false, 1200, &temp);
    QCOMPARE(face.size(), QSize(4244, 2358));
    // QImage equality also compares the pixel format, and a loaded PNG may have another one than
    // the generated picture, so both are brought to RGB32 first.
    QCOMPARE(face.convertToFormat(QImage::Format_RGB32),
             QImage(fromFile).convertToFormat(QImage::Format_RGB32));
    const QImage reverse = GenForPreview(mDocument, true, 1200, &temp);
    // The rectangle's centre (800, 500), doubled for 1200 dpi.
    QCOMPARE(reverse.pixel(1600, 1000), 0xFF2060C0u);
}

void TestCardExport::missingReverseGivesNothing()
{
    TCardDocument oneSided;
    QVERIFY(GenForPreview(oneSided, true, 600).isNull());
    // The face exists, as the next line shows, so the null picture here comes from the resolution
    // of 450 alone.
    QVERIFY(GenForPreview(oneSided, false, 450).isNull());
    QCOMPARE(GenForPreview(oneSided, false, 600).size(), QSize(2122, 1179));
}

void TestCardExport::failedSideKeepsEarlierFiles_data()
{
    QTest::addColumn<bool>("folderAtReverse");
    QTest::newRow("a folder where the reverse goes") << true;
    QTest::newRow("a folder where the face goes") << false;
}

// A folder in the place of one output file makes that side impossible to write, while the other
// side holds an older export. The export must then fail as a whole and leave the older file byte
// for byte as it was, whichever side is blocked.
void TestCardExport::failedSideKeepsEarlierFiles()
{
    QFETCH(bool, folderAtReverse);
    QTemporaryDir out;
    const QString face = out.filePath(QStringLiteral("card.png"));
    const QString reverse = out.filePath(QStringLiteral("cardr.png"));
    const QString blocked = folderAtReverse ? reverse : face;
    const QString earlier = folderAtReverse ? face : reverse;
    // The length is given because the data holds a zero byte, where a plain C string would end: 23
    // characters of text, the newline, 0x00 and 0xFF make 26.
    const QByteArray earlierBytes("the export of last week\n\x00\xFF", 26);
    QVERIFY(QDir(out.path()).mkdir(QFileInfo(blocked).fileName()));
    {
        // The inner scope closes the file, so its bytes are on disk before the export starts.
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlierBytes), earlierBytes.size());
    }

    // Scratch files go under mDir and not into the output folder, whose entries are counted at the
    // end.
    TTempManager temp(mDir.path());
    const CardExportResult result = ExportProjectFile(mProject, face, ExportOptions{600, false, 1}, &temp);
    QVERIFY(!result.ok);
    QVERIFY(result.files.isEmpty());
    // The message names the side that could not be written.
    QVERIFY2(result.error.contains(QDir::toNativeSeparators(blocked)), qPrintable(result.error));

    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // With the reverse blocked, the face could have been written on its own, yet its old bytes
    // must still be there.
    QCOMPARE(file.readAll(), earlierBytes);
    QVERIFY(QFileInfo(blocked).isDir());
    // Nothing half-written is left beside them.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

QTEST_MAIN(TestCardExport)
void TestCardExport::missingPicturesAreNamed_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("refused, nothing written") << false;
    QTest::newRow("the user went on") << true;
}

void TestCardExport::missingPicturesAreNamed()
{
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    // A two-sided card whose reverse shows a photo that has gone since it was placed.
    TCardDocument document;
    document.NewBlankCard(90, 50);
    TCardEditor editor(document);
    editor.NewHistory();
    // Side 1 has to exist before AddPicture(1, ...) can place anything on it.
    QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const QString photo = dir.filePath(QStringLiteral("Фото Ёлкина.png"));
    QImage image(QSize(120, 80), QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(photo));
    // The photo is placed while it is still on disk and removed only afterwards, which leaves the
    // layer naming a file that is gone.
    QVERIFY(editor.AddPicture(1, photo));
    QVERIFY(QFile::remove(photo));
    QCOMPARE(MissingPictureFiles(document), QStringList{QDir::toNativeSeparators(photo)});

    ExportOptions options;
    options.allowMissingPictures = allowed;
    const QString out = dir.filePath(QStringLiteral("card.png"));
    const CardExportResult result = ExportCardDocument(document, out, options);
    // The same card gives failure or success depending on allowMissingPictures alone.
    QCOMPARE(result.ok, allowed);
    if (!allowed) {
        QVERIFY2(result.error.contains(QDir::toNativeSeparators(photo)), qPrintable(result.error));
        // Never a partial pair: neither side is written.
        QVERIFY(!QFile::exists(out));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("cardr.png"))));
    } else {
        // Once allowed, both sides are written, including the reverse that lacks its photo.
        QCOMPARE(result.files.size(), 2);
    }
}

#include "test_cardexport.moc"
