// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/projectio.h"

#include "base/appsettings.h"
#include "base/programfolders.h"
#include "card/backgroundpainter.h"
#include "cardfixtures.h"
#include "persist/projectmanager.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

using namespace vellumo;
using namespace cardfixtures;

// Exercises drawing, loading and saving of card projects and templates through real files, then
// compares the pixels, file names and recent list that result. The tests mostly build a
// TCardDocument in memory, write it with WriteCardContainer or SaveMyCardXML, and read the outcome
// back from disk. Qt Test finds the test functions through the private slots; a slot ending in
// _data fills the table whose rows its namesake fetches with QFETCH. Each row runs between its own
// init and cleanup, so rows share no files. A failed check returns from its slot at once, which is
// why later lines may rely on earlier checks.
class TestProjectIO : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void drawCard_data();
    void drawCard();
    void drawCardOfMissingFileTouchesNothing();
    void drawCardUsesEditorContacts();
    void shippedBlankCard();
    void saveNewProject();
    void saveAgainReplacesPreview();
    void saveTemplates_data();
    void saveTemplates();
    void templateFilesAreWrittenTogether_data();
    void templateFilesAreWrittenTogether();
    void saveBaseName_data();
    void saveBaseName();
    void previewIs150PixelsWide_data();
    void previewIs150PixelsWide();

private:
    // Joins a name to the temporary folder without creating anything, so it needs mDir to be set.
    // A trailing slash in the name is kept, which the tests use to build folder prefixes.
    QString path(const QString &name) const { return mDir->filePath(name); }

    // Owns the folder on disk: destroying the object deletes the folder with its contents. It is
    // set only between init and cleanup.
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestProjectIO::init()
{
    // A fresh folder for each row keeps results apart, for example the preview numbers 0.jpg and
    // 1.jpg, which depend on what was saved before.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestProjectIO::cleanup()
{
    mDir.reset();
}

void TestProjectIO::drawCard_data()
{
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<int>("bleedMm");
    QTest::addColumn<QSize>("size");
    QTest::newRow("one-sided 90 x 50 mm") << false << 0 << QSize(2122, 1179);
    // Bleed is added on both edges of each dimension: 2 mm makes the sheet 94 x 54 mm, so both
    // pixel sizes grow by the same 94, from 2122 to 2216 and from 1179 to 1273.
    QTest::newRow("two-sided with 2 mm bleed") << true << 2 << QSize(2216, 1273);
}

void TestProjectIO::drawCard()
{
    QFETCH(bool, twoSided);
    QFETCH(int, bleedMm);
    QFETCH(QSize, size);
    TCardDocument doc;
    resize(doc, 90, 50, bleedMm);
    doc.CardA().BGType = bgSolid;
    // Card colours keep red in the lowest byte, the reverse of QRgb, so 0x0000FF here is compared
    // with qRgb(255, 0, 0) below.
    doc.CardA().BGColor1 = 0x0000FF; // red
    if (twoSided) {
        doc.CreateReverse();
        doc.CardB().BGType = bgTwoColors;
        doc.CardB().BGStyle = 0;
        doc.CardB().BGColor1 = 0xFF0000; // blue
        doc.CardB().BGColor2 = 0x00FF00;
    }
    WriteCardContainer(path(QStringLiteral("card.prgi")), doc);

    QImage face;
    // The odd size and colour serve as a marker: had DrawCard replaced or painted this image for a
    // one-sided card, the size or the pixel would differ.
    QImage reverse(7, 7, QImage::Format_ARGB32);
    reverse.fill(0xFF123456);
    QVERIFY(DrawCard(path(QStringLiteral("card.prgi")), &face, &reverse));
    QCOMPARE(face.size(), size);
    QCOMPARE(face.pixel(size.width() / 2, size.height() / 2), qRgb(255, 0, 0));
    if (twoSided) {
        QCOMPARE(reverse.size(), size);
        // The two colours blend across the side, so each is sampled three pixels in from opposite
        // corners, where it is still pure: the first at the top left, the second at the bottom
        // right.
        QCOMPARE(reverse.pixel(2, 2), qRgb(0, 0, 255));
        QCOMPARE(reverse.pixel(size.width() - 3, size.height() - 3), qRgb(0, 255, 0));
    } else {
        // The reverse bitmap of a one-sided card is left as it was.
        QCOMPARE(reverse.size(), QSize(7, 7));
        QCOMPARE(reverse.pixel(3, 3), 0xFF123456u);
    }
}

void TestProjectIO::drawCardOfMissingFileTouchesNothing()
{
    // The face is prefilled so that a failed draw can be told from one that cleared or resized the
    // image before finding the file missing. The null reverse shows that a caller may leave that
    // side out.
    QImage face(5, 5, QImage::Format_ARGB32);
    face.fill(0xFF010203);
    QVERIFY(!DrawCard(path(QStringLiteral("missing.prgi")), &face, nullptr));
    QCOMPARE(face.size(), QSize(5, 5));
    QCOMPARE(face.pixel(1, 1), 0xFF010203u);
}

void TestProjectIO::drawCardUsesEditorContacts()
{
    TCardDocument doc;
    doc.CardA().text_CompanyName = QString(); // nothing drawn for the company in the file
    // The layer takes tag 10 and has no text of its own, so anything dark in the drawn card has to
    // come from contact values supplied at drawing time.
    auto *company = addText(doc, false, 10, QString(), 30, 30, 200);
    // Text fills are ARGB with alpha in the top byte, unlike the card colours. Opaque black keeps
    // the glyphs well below the grey limit used for counting.
    company->Text().setFillSolid(0xFF000000);
    finishText(doc, false, company);
    WriteCardContainer(path(QStringLiteral("contacts.prgi")), doc);

    QImage plain;
    // Drawing without contacts gives the baseline. The same file is then drawn again with
    // contacts, so they are the only difference between the two images.
    QVERIFY(DrawCard(path(QStringLiteral("contacts.prgi")), &plain, nullptr));
    TCardInfo contacts;
    contacts.text_CompanyName = QStringLiteral("ВЕКТОР");
    QImage filled;
    QVERIFY(DrawCard(path(QStringLiteral("contacts.prgi")), &filled, nullptr, &contacts));
    QCOMPARE(filled.size(), plain.size());
    // The company text of the editor's contacts is drawn in black where the file has none.
    int darkPlain = 0;
    int darkFilled = 0;
    // Each comparison adds 0 or 1. Stepping by two in both directions reads about a quarter of the
    // pixels, which is enough for a count that need only pass 100.
    for (int y = 0; y < plain.height(); y += 2) {
        for (int x = 0; x < plain.width(); x += 2) {
            darkPlain += qGray(plain.pixel(x, y)) < 100;
            darkFilled += qGray(filled.pixel(x, y)) < 100;
        }
    }
    QCOMPARE(darkPlain, 0);
    QVERIFY(darkFilled > 100);
}

void TestProjectIO::shippedBlankCard()
{
    const QString blank = ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi");
    QVERIFY2(QFileInfo::exists(blank), qPrintable(blank));
    TCardDocument doc;
    // The contacts go in before loading, because the test checks that loading a file without
    // values keeps those already in the document.
    setContacts(doc.CardA());
    const TLoadResult result = LoadProjectFile(blank, doc);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(!result.doubleSided);
    QCOMPARE(doc.Geometry().widthMm, 90.0);
    QCOMPARE(doc.Geometry().heightMm, 50.0);
    QCOMPARE(doc.Geometry().bleedMm, 0);
    QCOMPARE(doc.Imaga().CanvasSize(), QSize(2122, 1179));
    QCOMPARE(doc.CardA().BGType, int(bgSolid));
    QCOMPARE(doc.Imaga().Canvas().pixel(3, 3), qRgb(255, 255, 255));
    // A blank carries no contact values of its own: the user's stay and fill its texts.
    QCOMPARE(doc.CardA().text_FIO, QStringLiteral("Иван Петров"));
    QCOMPARE(doc.Imaga().Layers().Count(), 11);
    // The 3 mm margin is converted at 600 dots per inch, and the edges of the text boxes are
    // compared with it exactly.
    const int inset = Units::MmToPixels(3, 600);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const auto *text = dynamic_cast<TTextLayer *>(doc.Imaga().Layers().FindByTag(id));
        // The cast gives null both for a missing tag and for a layer of another kind. This check
        // stops the test before the pointer is used.
        QVERIFY(text);
        QVERIFY(text->Visible());
        QCOMPARE(text->OriginalText(), *doc.CardA().ContactText(id));
        QVERIFY(text->PageTextAlign() == taLeft || text->PageTextAlign() == taRight);
        const QRectF r = text->Location();
        // Every text lies inside the safe margin.
        if (text->PageTextAlign() == taLeft)
            QCOMPARE(r.left(), double(inset));
        else
            QCOMPARE(r.right(), double(2122 - inset));
        // The bottom edge is allowed half an inset more room than the top: a box may reach down to
        // 1179 minus half the inset, but may not start above the full inset.
        QVERIFY2(r.top() >= inset && r.bottom() <= 1179 - inset / 2.0, qPrintable(QString::number(id)));
        // White text would vanish on the white background checked above.
        QVERIFY(text->Text().FillSolid() != 0xFFFFFFFFu);
    }
}

void TestProjectIO::saveNewProject()
{
    // The slash at the end matters, since the expected preview path is made by plain joining of
    // strings.
    const QString user = path(QStringLiteral("user/"));
    AppSettings settings(path(QStringLiteral("settings.ini")));
    TProjectManager catalogue(user, settings);
    TCardDocument doc;
    setContacts(doc.CardA());
    doc.CardA().BGColor1 = 0x0000FF;
    // The colour was changed only in the card's fields. This call carries it to the side's
    // picture, from which the red preview pixel is expected.
    SetVisaBack(doc.Imaga(), doc.CardA(), doc.Geometry());
    // Set by hand so that the later check proves that saving a project clears the flag.
    doc.setProjectModified(true);
    TSaveOptions options;
    options.catalogue = &catalogue;
    // The test does not create the cards folder, so saving has to make it. The Cyrillic file name
    // also checks that the project name survives the trip through the disk.
    const TSaveResult result = SaveMyCardXML(path(QStringLiteral("cards/Визитка.prgi")), doc, options);
    QVERIFY2(result.written, qPrintable(result.error));
    QCOMPARE(result.projectPath, path(QStringLiteral("cards/Визитка.prgi")));
    QVERIFY(QFileInfo::exists(result.projectPath));
    QCOMPARE(result.previewPath, user + QStringLiteral("Data/Projects/Pic/0.jpg"));
    const QImage preview(result.previewPath);
    // The height follows the 2122 x 1179 side: 1179 * 150 / 2122 is 83.3, kept as 83.
    QCOMPARE(preview.size(), QSize(150, 83));
    // JPEG is lossy, so the red is checked within a tolerance and not as an exact value.
    QVERIFY(qRed(preview.pixel(75, 40)) > 240 && qBlue(preview.pixel(75, 40)) < 15);
    QVERIFY(!doc.ProjectModified());
    QCOMPARE(doc.CurrentProjName(), QStringLiteral("Визитка"));
    QCOMPARE(doc.CurrentProjFullPath(), result.projectPath);

    // The recent list on disk names the project with its preview and kind.
    TProjectManager reread(user, settings);
    QCOMPARE(reread.Projects().size(), 1);
    QCOMPARE(reread.Projects().first().ProjPathA, result.projectPath);
    QCOMPARE(reread.Projects().first().ProjName, QStringLiteral("Визитка"));
    QCOMPARE(reread.Projects().first().ProjPrewPathA, result.previewPath);
    QCOMPARE(reread.Projects().first().ProjectType, 1);

    // Loading into an empty document shows that the contacts were stored in the file itself, in
    // contrast to the blank card.
    TCardDocument loaded;
    QVERIFY(LoadProjectFile(result.projectPath, loaded).ok);
    QCOMPARE(loaded.CardA().text_FIO, QStringLiteral("Иван Петров"));
}

void TestProjectIO::saveAgainReplacesPreview()
{
    const QString user = path(QStringLiteral("user/"));
    AppSettings settings(path(QStringLiteral("settings.ini")));
    TProjectManager catalogue(user, settings);
    TSaveOptions options;
    options.catalogue = &catalogue;
    TCardDocument first;
    // The first save takes preview 0.jpg, so the next project, saved under another path, is
    // expected to get 1.jpg.
    QVERIFY(SaveMyCardXML(path(QStringLiteral("a.prgi")), first, options).written);
    TCardDocument second;
    const TSaveResult b = SaveMyCardXML(path(QStringLiteral("b.prgi")), second, options);
    QVERIFY(b.written);
    QCOMPARE(b.previewPath, user + QStringLiteral("Data/Projects/Pic/1.jpg"));

    first.CardA().BGColor1 = 0x00FF00;
    SetVisaBack(first.Imaga(), first.CardA(), first.Geometry());
    // Saving to the same path again must update the existing entry, giving two entries and two
    // previews instead of three. The name of the new preview is left open; only its content and
    // its link in the list are checked.
    const TSaveResult again = SaveMyCardXML(path(QStringLiteral("a.prgi")), first, options);
    QVERIFY(again.written);
    // The old preview of "a" is gone, the new one is green, "b"'s is untouched.
    QCOMPARE(QDir(user + QStringLiteral("Data/Projects/Pic")).entryList(QDir::Files).size(), 2);
    QVERIFY(QFileInfo::exists(b.previewPath));
    const QImage preview(again.previewPath);
    QVERIFY(qGreen(preview.pixel(75, 40)) > 240 && qRed(preview.pixel(75, 40)) < 15);
    // Rereads the list, so that the links between projects and previews are checked as stored.
    catalogue.ReloadProjects();
    QCOMPARE(catalogue.Projects().size(), 2);
    for (const TProjInfo &entry : catalogue.Projects()) {
        if (entry.ProjPathA == path(QStringLiteral("a.prgi")))
            QCOMPARE(entry.ProjPrewPathA, again.previewPath);
        else
            QCOMPARE(entry.ProjPrewPathA, b.previewPath);
    }
}

void TestProjectIO::saveTemplates_data()
{
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<bool>("face");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QStringList>("files");
    // With one side the base name has no letter, and asking for the reverse as well adds no files.
    // Two-sided cards get the suffixes A and B. The lists must stay in sorted order, because they
    // are compared with a sorted list.
    QTest::newRow("one-sided landscape") << 90.0 << 50.0 << false << true << true
                                         << QStringList({QStringLiteral("t.jpg"), QStringLiteral("t.prgi")});
    QTest::newRow("two-sided, both sides")
        << 90.0 << 50.0 << true << true << true
        << QStringList({QStringLiteral("tA.jpg"), QStringLiteral("tA.prgi"), QStringLiteral("tB.jpg"),
                        QStringLiteral("tB.prgi")});
    QTest::newRow("two-sided, reverse only")
        << 90.0 << 50.0 << true << false << true
        << QStringList({QStringLiteral("tB.jpg"), QStringLiteral("tB.prgi")});
    QTest::newRow("portrait goes to Vertical")
        << 50.0 << 90.0 << true << true << true
        << QStringList({QStringLiteral("Vertical/tA.jpg"), QStringLiteral("Vertical/tA.prgi"),
                        QStringLiteral("Vertical/tB.jpg"), QStringLiteral("Vertical/tB.prgi")});
}

void TestProjectIO::saveTemplates()
{
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    QFETCH(bool, twoSided);
    QFETCH(bool, face);
    QFETCH(bool, reverse);
    QFETCH(QStringList, files);
    TCardDocument doc;
    if (twoSided)
        doc.CreateReverse();
    resize(doc, widthMm, heightMm, 0);
    auto *front = addText(doc, false, 21, QStringLiteral("Лицо"), 10, 10, 80);
    finishText(doc, false, front);
    if (twoSided) {
        auto *back = addText(doc, true, 22, QStringLiteral("Оборот"), 10, 10, 80);
        finishText(doc, true, back);
        doc.CardB().BGColor1 = 0xFF0000;
    }
    doc.setProjectModified(true);
    TSaveOptions options;
    // Turns off the project file, leaving only the templates chosen by the two flags below.
    options.project = false;
    options.templateFace = face;
    options.templateReverse = reverse;
    const TSaveResult result = SaveMyCardXML(path(QStringLiteral("tpl/t.prgi")), doc, options);
    QVERIFY2(result.written, qPrintable(result.error));
    QStringList found;
    // The search goes into subfolders, so a portrait template written to the wrong level shows up
    // as a different relative path.
    QDirIterator it(path(QStringLiteral("tpl")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(path(QStringLiteral("tpl"))).relativeFilePath(it.next());
    found.sort();
    QCOMPARE(found, files);
    // The card itself was not saved: closing must still ask.
    QVERIFY(doc.ProjectModified());
    // A template names no project.
    QCOMPARE(doc.CurrentProjName(), QStringLiteral("Новый проект"));

    if (twoSided && reverse) {
        // The reverse is stored as a one-side file: its elements directly under the root, face ids.
        const QString b = path(QStringLiteral("tpl/")) + files.at(files.size() - 1);
        // Tag 22 was given to the text on the reverse. Finding it among the face layers of an
        // empty document shows that a stored reverse can be applied as a face.
        TCardDocument applied;
        QVERIFY(ApplyTemplateFile(b, applied, false).ok);
        QVERIFY(applied.Imaga().Layers().FindByTag(22));
        QCOMPARE(applied.CardA().BGColor1, TColor(0xFF0000));
        QCOMPARE(QImage(path(QStringLiteral("tpl/")) + files.at(files.size() - 2)).width(), 150);
    }
}

void TestProjectIO::templateFilesAreWrittenTogether_data()
{
    QTest::addColumn<QString>("taken");
    QTest::addColumn<qint64>("limit");
    // A folder with the target's name cannot be replaced by a file, so the save fails. Both folder
    // rows block a reverse file, which tests that the face's files are not left changed when a
    // later one fails.
    QTest::newRow("a folder where the reverse's preview goes") << QStringLiteral("tB.jpg") << qint64(-1);
    QTest::newRow("a folder where the reverse goes") << QStringLiteral("tB.prgi") << qint64(-1);
    // The empty name matches none of the four files, so all exist as ordinary files here and the
    // failure comes from the 1500-byte limit. The value -1 in the other rows means no limit.
    QTest::newRow("file-size limit") << QString() << qint64(1500);
}

void TestProjectIO::templateFilesAreWrittenTogether()
{
    QFETCH(QString, taken);
    QFETCH(qint64, limit);
    const QString folder = path(QStringLiteral("tpl/"));
    QVERIFY(QDir().mkpath(folder));
    const QStringList names{QStringLiteral("tA.jpg"), QStringLiteral("tA.prgi"), QStringLiteral("tB.jpg"),
                            QStringLiteral("tB.prgi")};
    for (const QString &name : names) {
        if (name == taken) {
            QVERIFY(QDir().mkdir(folder + name));
            continue;
        }
        // The file object ends with each pass of the loop, which flushes and closes it before the
        // save starts. Its own name in the text lets the final check notice swapped contents as
        // well as new ones.
        QFile earlier(folder + name);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier " + name.toUtf8());
    }
    TCardDocument doc;
    doc.CreateReverse();
    auto *front = addText(doc, false, 21, QStringLiteral("Ёлкина Мария Фёдоровна"), 10, 10, 80);
    finishText(doc, false, front);
    auto *back = addText(doc, true, 22, QStringLiteral("Оборот"), 10, 10, 80);
    finishText(doc, true, back);
    TSaveOptions options;
    options.project = false;
    TSaveResult result;
    {
        // Going over the limit raises SIGXFSZ, which by default ends the process. Once it is
        // ignored, the write fails with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        if (limit >= 0) {
            rlimit lowered = saved;
            // Only the soft limit is lowered. The hard limit stays, so the process may raise the
            // soft one again afterwards.
            lowered.rlim_cur = rlim_t(limit);
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        }
        // No check stands between lowering and restoring the limit, because a failing one would
        // return early and leave the limit on for the tests that follow.
        result = SaveMyCardXML(folder + QStringLiteral("t.prgi"), doc, options);
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    QVERIFY(!result.written);
    QVERIFY(!result.error.isEmpty());
    // None of the four files changed, and nothing was left beside them.
    for (const QString &name : names) {
        if (name == taken)
            continue;
        QFile file(folder + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "earlier " + name.toUtf8());
    }
    // Hidden entries are included so that temporary files would be seen too. The blocking folder
    // counts as an entry, and the listing is sorted by name, which matches the order of names.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);
}

void TestProjectIO::saveBaseName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("project");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("base");
    QTest::newRow("project") << QStringLiteral("/u/Визитка.prgi") << true << 90.0 << 50.0
                             << QStringLiteral("/u/Визитка");
    QTest::newRow("only the last extension goes")
        << QStringLiteral("/u/card.txt.prgi") << true << 90.0 << 50.0 << QStringLiteral("/u/card.txt");
    QTest::newRow("portrait project stays in its folder")
        << QStringLiteral("/u/a.prgi") << true << 50.0 << 90.0 << QStringLiteral("/u/a");
    QTest::newRow("landscape template")
        << QStringLiteral("/t/a.prgi") << false << 90.0 << 50.0 << QStringLiteral("/t/a");
    QTest::newRow("portrait template goes to Vertical")
        << QStringLiteral("/t/a.prgi") << false << 50.0 << 90.0 << QStringLiteral("/t/Vertical/a");
    // Equal sides fall on the vertical side of the rule: 60 x 60 goes to Vertical just as 50 x 90
    // does. Only templates are sorted this way; the portrait project above keeps its folder.
    QTest::newRow("square template counts as vertical")
        << QStringLiteral("/t/a.prgi") << false << 60.0 << 60.0 << QStringLiteral("/t/Vertical/a");
}

void TestProjectIO::saveBaseName()
{
    QFETCH(QString, chosen);
    QFETCH(bool, project);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, base);
    QCOMPARE(SaveBaseName(chosen, project, width, height), base);
}

void TestProjectIO::previewIs150PixelsWide_data()
{
    QTest::addColumn<QSize>("side");
    QTest::addColumn<QSize>("preview");
    QTest::newRow("90 x 50 mm card") << QSize(2122, 1179) << QSize(150, 83);
    // The height is rounded to the nearest pixel, not cut off: 2122 * 150 / 1179 is 269.97 and
    // gives 270, while the landscape row's 83.3 gives 83.
    QTest::newRow("50 x 90 mm card") << QSize(1179, 2122) << QSize(150, 270);
}

void TestProjectIO::previewIs150PixelsWide()
{
    QFETCH(QSize, side);
    QFETCH(QSize, preview);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    // The colour is opaque, so premultiplied storage leaves its channels unchanged. A single flat
    // colour also survives scaling, which allows an exact comparison below.
    image.fill(0xFF3366CC);
    const QImage small = ProjectPreview(image);
    QCOMPARE(small.size(), preview);
    // The preview has no alpha channel; pixel() then reports full opacity, as qRgb does.
    QCOMPARE(small.format(), QImage::Format_RGB888);
    QCOMPARE(small.pixel(10, 10), qRgb(0x33, 0x66, 0xCC));
}

// Provides main() with a Qt application object, then runs the slots. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestProjectIO)
#include "test_projectio.moc"
