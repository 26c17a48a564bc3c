// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/gallery.h"

#include "../quietwindow.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/picturelayer.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"

#include <QDir>
#include <QFile>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vellumo;

// Checks the picture catalogue, first as a dialog of its own and then through the main window that
// opens it. initTestCase writes a small tree of pictures into a temporary folder, and the dialog
// tests read it through mFolder. The window tests never open the dialog modally: they install a
// runner that receives it, waits for the thumbnails to load and returns the result a user would
// have caused. What the window then did is read from its selected layer, its card and its count of
// history steps. Every test builds its own dialog or window, so just the picture files are shared.
class TestGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void logoCategories();
    void thumbnailsInOrderWithoutUnreadableFiles();
    void doubleClickChoosesThePicture();
    void okWithoutASelectionStaysOpen();
    void pictureFromCatalogueAddsACataloguePicture();
    void logoChoiceOfTheContactPanel();
    void pictureReplacedFromTheCatalogue();

private:
    void Picture(const QString &relative, QSize size);
    QString mFolder;
    QTemporaryDir mDir;
};

// Writes a plain blue image; the file format follows from the extension. A failed QVERIFY here
// leaves this helper and marks the test as failed, but the calling function still goes on.
void TestGallery::Picture(const QString &relative, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // QImage::save creates no folders, so the parent has to exist first.
    QVERIFY(QDir(mFolder).mkpath(QFileInfo(mFolder + relative).path()));
    QVERIFY(image.save(mFolder + relative));
}

void TestGallery::initTestCase()
{
    QVERIFY(mDir.isValid());
    // The slash at the end is needed because paths are built by plain concatenation, as in mFolder
    // + "Data/Logo/...".
    mFolder = mDir.path() + u'/';
    // Written before a.png, so the order a, b expected later cannot come from the order of
    // creation. Its 3:1 shape is what the check of the white border relies on.
    Picture(QStringLiteral("Data/Logo/Sport/b.png"), {300, 100});
    Picture(QStringLiteral("Data/Logo/Sport/a.png"), {50, 50});
    Picture(QStringLiteral("Data/Logo/Z-Custom/mine.png"), {20, 20});
    Picture(QStringLiteral("Data/Logo/Zebra/z.png"), {20, 20});
    Picture(QStringLiteral("Data/Logo/ab/short.png"), {20, 20});
    Picture(QStringLiteral("Data/Logo/old.bak/x.png"), {20, 20});
    // A picture by its extension but not by its content, so it is found in the folder and then
    // fails to decode.
    QFile broken(mFolder + QStringLiteral("Data/Logo/Sport/c.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
}

void TestGallery::logoCategories()
{
    const QList<TLogoCategory> list = LogoCategories(mFolder);
    QStringList folders;
    QStringList captions;
    for (const TLogoCategory &category : list) {
        folders << category.folder;
        captions << category.caption;
    }
    // Two-letter folders and folders with an extension are no categories.
    QCOMPARE(folders, (QStringList{QStringLiteral("Sport"), QStringLiteral("Z-Custom"), QStringLiteral("Zebra")}));
    // Zebra has no caption of its own and is shown under its folder name, unlike the two before
    // it.
    QCOMPARE(captions, (QStringList{QStringLiteral("Спорт и фитнес"), QStringLiteral("Мои картинки"),
                                    QStringLiteral("Zebra")}));
}

void TestGallery::thumbnailsInOrderWithoutUnreadableFiles()
{
    TVisLogos dialog(mFolder);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Каталог изображений"));
    // The first category is selected from the start, without a click and before the dialog is
    // shown.
    QCOMPARE(dialog.Categories()->currentRow(), 0);
    TThumbnailView *view = dialog.Thumbnails();
    // Thumbnails arrive while the event loop runs, so the list may be read only after loading has
    // ended.
    QTRY_VERIFY(!view->Loading());
    QCOMPARE(view->ShownFiles(), (QStringList{mFolder + QStringLiteral("Data/Logo/Sport/a.png"),
                                              mFolder + QStringLiteral("Data/Logo/Sport/b.png")}));
    // Decoded reduced: the wide picture fits the cell, centred on white.
    const QImage cell = view->item(1)->icon().pixmap(TVisLogos::kThumbnail).toImage();
    QCOMPARE(cell.size(), TVisLogos::kThumbnail);
    // The picture keeps its 3:1 shape and forms a band across the middle of the cell: row 48 lies
    // in the band, row 2 in the white above it.
    QCOMPARE(cell.pixelColor(48, 48), QColor(Qt::blue));
    QCOMPARE(cell.pixelColor(48, 2), QColor(Qt::white));
    QCOMPARE(dialog.Image(), QStringLiteral("a.png"));

    // Changing the row fills the list anew, hence the second wait before anything is read.
    dialog.Categories()->setCurrentRow(1);
    QTRY_VERIFY(!view->Loading());
    QCOMPARE(view->count(), 1);
    QCOMPARE(dialog.CatGroup(), QStringLiteral("Z-Custom"));
    QCOMPARE(dialog.Image(), QStringLiteral("mine.png"));
}

void TestGallery::doubleClickChoosesThePicture()
{
    TVisLogos dialog(mFolder);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TThumbnailView *view = dialog.Thumbnails();
    // Two is the number of readable pictures in Sport; the broken c.png does not count.
    QTRY_COMPARE(view->count(), 2);
    // visualItemRect answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the view.
    const QRect second = view->visualItemRect(view->item(1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Image(), QStringLiteral("b.png"));
    QCOMPARE(dialog.CatGroup(), QStringLiteral("Sport"));
}

void TestGallery::okWithoutASelectionStaysOpen()
{
    QTemporaryDir empty;
    // The folder has no Data/Logo in it, which gives an empty list of categories and no error.
    TVisLogos dialog(empty.path() + u'/');
    QCOMPARE(dialog.Categories()->count(), 0);
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.Image(), QString());
}

void TestGallery::pictureFromCatalogueAddsACataloguePicture()
{
    QStringList messages;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
    QString group;
    QString image;
    // Stands in for running the dialog. The cast is unchecked and holds only while the window
    // passes a TVisLogos here.
    window->setDialogRunner([&](QDialog &dialog) {
        auto &catalogue = static_cast<TVisLogos &>(dialog);
        // Rejects when loading times out or nothing is selected, so the test fails at
        // PictureFromCatalogue instead of comparing two empty names.
        if (!QTest::qWaitFor([&] { return !catalogue.Thumbnails()->Loading(); }) || catalogue.Image().isEmpty())
            return int(QDialog::Rejected);
        group = catalogue.CatGroup();
        image = catalogue.Image();
        return int(QDialog::Accepted);
    });
    const int steps = window->HistoryManager()->StepCount();
    QVERIFY(window->PictureFromCatalogue());
    auto *picture = dynamic_cast<TPicturesLayer *>(window->FSelection());
    QVERIFY(picture);
    QVERIFY(picture->IsCat);
    QCOMPARE(picture->CatGroup, group);
    QCOMPARE(picture->Image, image);
    QVERIFY(!picture->Bitmap().isNull());
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);

    // A cancelled catalogue must return false and leave the history without a new step.
    window->setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    QVERIFY(!window->PictureFromCatalogue());
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
}

void TestGallery::logoChoiceOfTheContactPanel()
{
    QStringList messages;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
    // Finds a button by its object name and gives null if there is none, which is why all three
    // are checked before use.
    auto radio = [&](const char *name) { return window->findChild<QRadioButton *>(QString::fromLatin1(name)); };
    QVERIFY(radio("LogoNone") && radio("LogoFile") && radio("LogoCat"));
    QVERIFY(radio("LogoCat")->isEnabled());
    TCardInfo &card = window->Document().Card(false);
    // As the checks below show, LogoType is 1 for no logo, 2 for one from a file and 3 for one
    // from the catalogue.
    QCOMPARE(card.LogoType, 1);

    // From a file: a picture is added and "Из файла" stays chosen.
    const QString file = mFolder + QStringLiteral("Data/Logo/Sport/a.png");
    window->setLogoFileChooser([file] { return file; });
    radio("LogoFile")->click();
    QCOMPARE(card.LogoType, 2);
    TPicturesLayer *logo = window->Editor().FindPicLayer(0);
    QVERIFY(logo);
    QVERIFY(!logo->IsCat);
    QVERIFY(radio("LogoFile")->isChecked());

    // A cancelled catalogue leaves the logo and its kind as they were.
    const int steps = window->HistoryManager()->StepCount();
    window->setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    // The click itself checks LogoCat, so after the cancel the window has to put the mark back on
    // LogoFile.
    radio("LogoCat")->click();
    QCOMPARE(card.LogoType, 2);
    QVERIFY(radio("LogoFile")->isChecked());
    QCOMPARE(window->HistoryManager()->StepCount(), steps);

    // From the catalogue: the same picture now shows the catalogue's.
    window->setDialogRunner([](QDialog &dialog) {
        auto &catalogue = static_cast<TVisLogos &>(dialog);
        return QTest::qWaitFor([&] { return !catalogue.Thumbnails()->Loading(); }) && !catalogue.Image().isEmpty()
                   ? int(QDialog::Accepted)
                   : int(QDialog::Rejected);
    });
    radio("LogoCat")->click();
    QCOMPARE(card.LogoType, 3);
    // The same pointer means the layer was changed in place, which is also why the exchange costs
    // one history step.
    QCOMPARE(window->Editor().FindPicLayer(0), logo);
    QVERIFY(logo->IsCat);
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);

    // "Нет" deletes it.
    radio("LogoNone")->click();
    QCOMPARE(card.LogoType, 1);
    // The layer has left the editor, so the logo pointer must not be used from here on.
    QVERIFY(!window->Editor().FindPicLayer(0));
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 2);
}

void TestGallery::pictureReplacedFromTheCatalogue()
{
    QStringList messages;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
    QVERIFY(window->AddPictureFromFile(mFolder + QStringLiteral("Data/Logo/Sport/b.png")));
    auto *picture = dynamic_cast<TPicturesLayer *>(window->FSelection());
    QVERIFY(picture);
    auto *action = window->findChild<QAction *>(QStringLiteral("N61"));
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    QString image;
    window->setDialogRunner([&image](QDialog &dialog) {
        auto &catalogue = static_cast<TVisLogos &>(dialog);
        if (!QTest::qWaitFor([&] { return !catalogue.Thumbnails()->Loading(); }) || catalogue.Image().isEmpty())
            return int(QDialog::Rejected);
        image = catalogue.Image();
        return int(QDialog::Accepted);
    });
    // Counted after the picture was added, so that only the replacement is measured.
    const int steps = window->HistoryManager()->StepCount();
    action->trigger();
    QVERIFY(picture->IsCat);
    QCOMPARE(picture->Image, image);
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
}

// Supplies main(). The class is declared in a .cpp file, so its generated .moc has to be included
// after it.
QTEST_MAIN(TestGallery)
#include "test_gallery.moc"
