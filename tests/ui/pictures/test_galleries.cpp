// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/galleries.h"

#include "../quietwindow.h"
#include "base/programfolders.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "design/designdialog.h"
#include "editing/cardeditor.h"
#include "panels/backgroundpanel.h"
#include "panels/textpage.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vellumo;

namespace {

// Tests the picture, texture and colour scheme galleries, first alone and then through the windows
// that open them. initTestCase writes the fixture folders once and the tests share them, so a test
// that adds a picture there has to take it away again. The caller tests get a fresh MainWindow
// from Window(), which points its panels at the fixtures. Where a gallery opens, a dialog runner
// plays the user: it picks an entry and returns the dialog's answer. History step counts read
// before and after show that one choice makes one record and a cancelled one makes none.
const QColor kPictureColour(200, 40, 90);
const QColor kTextureColour(30, 160, 60);

// Writes a fixture file, making its folder first and replacing an older file. A failed QVERIFY
// only returns from this helper: the test is marked as failed, but the caller goes on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Writes a picture of one colour, in the format that the suffix of the path names. JPEG is lossy,
// so tests that compare the exact colour should choose a PNG.
void WritePicture(const QString &path, const QColor &colour, QSize size = {48, 27})
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

// The list as a user's editor writes it: a UTF-8 byte-order mark and Windows line ends.
QByteArray Utf8List(const QStringList &lines)
{
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + QByteArray("\r\n");
}

// Builds the expected name lists of the tests from plain literals. They are read as Latin-1, so
// names in Cyrillic cannot go through here.
QStringList Files(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

// Strips the folders but keeps the order and the duplicates, since the tests compare both.
QStringList Names(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

// The category captions of a background catalogue.
QStringList Captions(const TFormBGImages &dialog)
{
    QStringList captions;
    for (int i = 0; i < dialog.Categories()->count(); ++i)
        captions << dialog.Categories()->item(i)->text();
    return captions;
}

// Runs the event loop until the view has finished loading, for five seconds at most, and returns
// false when time runs out. The rows and files of a view should be read only after this.
bool WaitLoaded(TThumbnailView *view)
{
    return QTest::qWaitFor([view] { return !view->Loading(); }, 5000);
}

} // namespace

// The window member comes last, so it is destroyed first, while the message list and the temporary
// folder it was given still exist.
class TestGalleries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void listFile_data();
    void listFile();
    void listCopiedToTheUserFolder();
    void noListShowsNoCategoriesAndOkDoesNothing();
    void oversizedListShowsANoteAndNoCategories();
    void categoriesInOrder();
    void categoryPictures_data();
    void categoryPictures();
    void okAndDoubleClickGiveTheChosenPicture();
    void okOnAPictureGoneMeanwhileStaysOpen();

    void textureCatalogues_data();
    void textureCatalogues();

    void schemes_data();
    void schemes();
    void schemeNineInTheDesignDialog();

    void backgroundTabReadyPicture();
    void backgroundTabTexture();
    void designMenuBackgroundFromCatalogue();
    void textPageTexture();
    void designDialogScheme();
    void logoMenu();

private:
    // Replaces the window of the previous test, so a pointer from an earlier call is no longer
    // valid.
    MainWindow *Window();
    // Ends with a slash, so that a file name can be appended directly.
    QString Pictures() const { return mFolder + QStringLiteral("Data/Images/Pictures/"); }

    QTemporaryDir mDir;
    QString mFolder;     // the program folder of the fixtures
    QString mUserFolder; // a user data folder holding the list
    // Given to MakeQuietWindow for each new window, and therefore kept as long as the window
    // itself.
    QStringList mMessages;
    std::unique_ptr<MainWindow> mWindow;
};

void TestGalleries::initTestCase()
{
    // Sends the standard paths of Qt to test locations, so that the run does not touch the
    // settings and data of the real user.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
    // Both folders end with a slash, the form in which the galleries are given them. The list goes
    // into the user folder only, so a gallery with another user folder finds none to copy from
    // here.
    mFolder = mDir.filePath(QStringLiteral("program/"));
    mUserFolder = mDir.filePath(QStringLiteral("user/"));
    for (const char *name : {"a.jpg", "b.png", "c.JPG", "f.jpeg", "e.png", "x=y.png"})
        WritePicture(Pictures() + QLatin1String(name), kPictureColour);
    // Neither a picture kind of the catalogue nor a picture.
    WritePicture(Pictures() + QStringLiteral("g.tif"), kPictureColour);
    WriteBytes(Pictures() + QStringLiteral("notes.txt"), "text");
    // The categories are out of alphabetical order on purpose, and a.jpg is named twice. Other
    // lines name a file that does not exist, a path that leaves the folder and a name with its own
    // equals sign. The last two lack a separator or a category.
    WriteBytes(mUserFolder + QStringLiteral("BGImages.dat"),
               Utf8List({QStringLiteral("Боке=a.jpg"), QStringLiteral("Акварель=b.png"),
                         QStringLiteral("Акварель=a.jpg"), QStringLiteral("Боке=missing.jpg"),
                         QStringLiteral("Боке=../escape.jpg"), QStringLiteral("Волны=x=y.png"),
                         QStringLiteral("line without a separator"), QStringLiteral("=nameless.jpg")}));
    // The file that the list line with ../escape.jpg leads to really exists. Its absence from the
    // gallery therefore shows that the name was refused, and not merely that nothing was found.
    WritePicture(mDir.filePath(QStringLiteral("program/Data/Images/escape.jpg")), kPictureColour);

    for (const char *name : {"t1.png", "t2.png", "t3.png"})
        WritePicture(mFolder + QStringLiteral("Data/Images/Textures/") + QLatin1String(name), kTextureColour,
                     {16, 16});
    // Has the suffix of a picture but no picture data, so a gallery that goes by the name alone
    // would show a fourth texture.
    WriteBytes(mFolder + QStringLiteral("Data/Images/Textures/broken.png"), "not a picture");
}

// Builds and shows a new main window whose background and text panels read the fixtures. Returns
// null when the window does not appear in time, so callers check the pointer before using it.
MainWindow *TestGalleries::Window()
{
    mMessages.clear();
    // The new window is built before reset destroys the old one, so the two exist side by side for
    // a moment.
    mWindow.reset(MakeQuietWindow(QDir(mDir.path()), mMessages));
    mWindow->resize(1400, 900);
    mWindow->show();
    if (!QTest::qWaitForWindowExposed(mWindow.get()))
        return nullptr;
    // The catalogues read the fixtures.
    mWindow->findChild<TBackgroundPanel *>()->setFolders(mFolder, mUserFolder);
    mWindow->findChild<TTextPage *>()->setProgramFolder(mFolder);
    return mWindow.get();
}

// The list file ------------------------------------------------------------------------------------------

void TestGalleries::listFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    // Each expected line is written as category|file, the form in which listFile joins what was
    // read.
    QTest::addColumn<QStringList>("lines");

    // The encoder writes no byte-order mark by default, so the row puts the two mark bytes in
    // front itself.
    QStringEncoder utf16le(QStringEncoder::Utf16LE);
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(utf16le(QStringLiteral("Мрамор=m.jpg\r\n")));
    QTest::newRow("UTF-16 with its mark") << utf16 << true << QStringList{QStringLiteral("Мрамор|m.jpg")};
    QStringEncoder cp1251("windows-1251");
    const QByteArray ansi = QByteArray(cp1251(QStringLiteral("Мрамор=m.jpg\r\n")));
    QTest::newRow("Cyrillic code page without a mark")
        << ansi << true << QStringList{QStringLiteral("Мрамор|m.jpg")};
    // Everything after the first equals sign belongs to the file name, so Waves=a=b.jpg gives the
    // category Waves and the file a=b.jpg.
    QTest::newRow("only the first = separates")
        << QByteArray("Waves=a=b.jpg\n") << true << QStringList{QStringLiteral("Waves|a=b.jpg")};
    // Both kinds of slash and the bare parent folder are refused. Only the offending lines go: the
    // last one is still read.
    QTest::newRow("names outside the folder are skipped")
        << QByteArray("A=../x.jpg\nA=sub/x.jpg\nA=sub\\x.jpg\nA=..\nA=ok.jpg\n") << true
        << QStringList{QStringLiteral("A|ok.jpg")};
    // With the leading A= the line is two characters over the limit. It is dropped alone, unlike
    // in the next two rows, where the whole list is refused.
    QTest::newRow("a line too long is skipped")
        << QByteArray("A=" + QByteArray(TBGImageList::kMaxLineLength, 'n') + "\nA=ok.jpg\n") << true
        << QStringList{QStringLiteral("A|ok.jpg")};
    QTest::newRow("too many lines") << QByteArray("A=x.jpg\n").repeated(TBGImageList::kMaxLines + 2) << false
                                    << QStringList();
    // One byte over the limit is enough to refuse the file.
    QTest::newRow("too large") << QByteArray(TBGImageList::kMaxFileBytes + 1, 'A') << false << QStringList();
}

void TestGalleries::listFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QStringList, lines);
    const QString path = mDir.filePath(QStringLiteral("lists/BGImages.dat"));
    WriteBytes(path, bytes);
    // Gives no value when the file is refused as a whole, which differs from a list that was read
    // but has no usable lines.
    const auto list = TBGImageList::ReadListFile(path);
    QCOMPARE(list.has_value(), read);
    // The optional is empty here, so the loop below must not dereference it.
    if (!read)
        return;
    QStringList got;
    for (const TBGImageList::Line &line : *list)
        got << line.category + u'|' + line.file;
    QCOMPARE(got, lines);
}

// The user folder has no list yet, so the gallery copies the one from the program folder and works
// on the copy. The bytes must match exactly, including the mark and the line ends.
void TestGalleries::listCopiedToTheUserFolder()
{
    QTemporaryDir user;
    const QByteArray shipped = Utf8List({QStringLiteral("Боке=a.jpg")});
    QTemporaryDir program;
    WriteBytes(program.filePath(QStringLiteral("Data/BGImages.dat")), shipped);
    // Only the temporary folder itself exists, not the data folder below it, so the gallery has to
    // create that before it can copy.
    const QString userFolder = user.path() + QStringLiteral("/data/");
    TFormBGImages dialog(program.path() + u'/', userFolder);
    QCOMPARE(dialog.ImgFile(), userFolder + QStringLiteral("BGImages.dat"));
    QFile copy(dialog.ImgFile());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), shipped);
    // All, the one category, the others.
    QCOMPARE(dialog.Categories()->count(), 3);
}

// The background catalogue ------------------------------------------------------------------------------

void TestGalleries::noListShowsNoCategoriesAndOkDoesNothing()
{
    QTemporaryDir user;
    TFormBGImages dialog(mFolder, user.path() + u'/');
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор фонового изображения"));
    QCOMPARE(dialog.ImgFile(), QString());
    QCOMPARE(dialog.Categories()->count(), 0);
    QCOMPARE(dialog.Thumbnails()->count(), 0);
    // The dialog is shown before OK is pressed. A dialog that was never shown is not visible
    // either, so the check after the click would prove nothing.
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.FinalImage(), QString());
}

// A list that is refused differs from a missing one: both give no categories and no file path, but
// only the refused one is explained to the user.
void TestGalleries::oversizedListShowsANoteAndNoCategories()
{
    QTemporaryDir user;
    WriteBytes(user.filePath(QStringLiteral("BGImages.dat")),
               QByteArray("A=a.jpg\n").repeated(TBGImageList::kMaxLines + 2));
    TFormBGImages dialog(mFolder, user.path() + u'/');
    QCOMPARE(dialog.Categories()->count(), 0);
    QCOMPARE(dialog.ImgFile(), QString());
    // The dialog is never shown here, so isVisible would be false in both cases. isHidden tells
    // whether the note itself was hidden.
    QVERIFY(!dialog.ListError()->isHidden());
    QVERIFY(dialog.ListError()->text().contains(QStringLiteral("BGImages.dat")));
    // The file stays as the user left it.
    QCOMPARE(QFileInfo(user.filePath(QStringLiteral("BGImages.dat"))).size(),
             qint64(8) * (TBGImageList::kMaxLines + 2));
    // Without a list there is no note.
    QTemporaryDir empty;
    TFormBGImages none(mFolder, empty.path() + u'/');
    QVERIFY(none.ListError()->isHidden());
}

// The list names its categories in the order Боке, Акварель, Волны, yet they appear sorted and
// once each, between the two fixed entries. The other tests rely on these row numbers: 1 is
// Акварель and 4 the unlisted pictures.
void TestGalleries::categoriesInOrder()
{
    TFormBGImages dialog(mFolder, mUserFolder);
    QCOMPARE(Captions(dialog), (QStringList{QStringLiteral("Все изображния"), QStringLiteral("Акварель"),
                                            QStringLiteral("Боке"), QStringLiteral("Волны"),
                                            QStringLiteral("Другие изображения")}));
    // The first category is shown, its first picture selected.
    QCOMPARE(dialog.Categories()->currentRow(), 0);
    QVERIFY(WaitLoaded(dialog.Thumbnails()));
    // No row was chosen by the test, so pressing OK right after opening would give this picture.
    QCOMPARE(dialog.Thumbnails()->SelectedFile(), Pictures() + QStringLiteral("a.jpg"));
}

void TestGalleries::categoryPictures_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("names");
    // The first list line gives a.jpg and the third names it again, so it shows twice. The missing
    // file and the one outside the folder drop out.
    QTest::newRow("all: once per line naming it, missing files left out")
        << 0 << Files({"a.jpg", "b.png", "a.jpg", "x=y.png"});
    QTest::newRow("a category in list order") << 1 << Files({"b.png", "a.jpg"});
    QTest::newRow("a missing picture is not shown") << 2 << Files({"a.jpg"});
    // The pictures come as jpg, jpeg, png and not by name, so e.png follows f.jpeg. The suffix is
    // matched without regard to case, while g.tif and notes.txt do not appear.
    QTest::newRow("others: unlisted pictures by extension order") << 4 << Files({"c.JPG", "f.jpeg", "e.png"});
}

void TestGalleries::categoryPictures()
{
    QFETCH(int, row);
    QFETCH(QStringList, names);
    TFormBGImages dialog(mFolder, mUserFolder);
    // Row 0 is already current after construction, so the first data row checks what the dialog
    // loaded by itself.
    dialog.Categories()->setCurrentRow(row);
    QVERIFY(WaitLoaded(dialog.Thumbnails()));
    QCOMPARE(Names(dialog.Thumbnails()->ShownFiles()), names);
    // An unlisted picture shows under the others alone.
    if (row != 4) {
        for (const QString &name : Names(dialog.Thumbnails()->ShownFiles()))
            QVERIFY(name != u"c.JPG" && name != u"e.png" && name != u"f.jpeg");
    }
}

void TestGalleries::okAndDoubleClickGiveTheChosenPicture()
{
    {
        TFormBGImages dialog(mFolder, mUserFolder);
        dialog.Categories()->setCurrentRow(1);
        QVERIFY(WaitLoaded(dialog.Thumbnails()));
        // Акварель lists b.png and then a.jpg, so row 1 is a.jpg.
        dialog.Thumbnails()->setCurrentRow(1);
        dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.FinalImage(), Pictures() + QStringLiteral("a.jpg"));
    }
    TFormBGImages dialog(mFolder, mUserFolder);
    // The mouse needs real item positions, so this dialog is shown, unlike the one above, where
    // the button is clicked from code.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.Categories()->setCurrentRow(4);
    TThumbnailView *view = dialog.Thumbnails();
    QVERIFY(WaitLoaded(view));
    const QRect third = view->visualItemRect(view->item(2));
    // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
    // view. The single click comes first, as it does for a user, and the third item is e.png.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.FinalImage(), Pictures() + QStringLiteral("e.png"));
}

// The picture vanishes between loading its thumbnail and choosing it. Choose must therefore look
// at the disk again instead of trusting the loaded list, and leave the dialog open with no result.
void TestGalleries::okOnAPictureGoneMeanwhileStaysOpen()
{
    // Extra to the shared fixtures. It is removed further down, because the test of the unlisted
    // pictures expects an exact list.
    const QString gone = Pictures() + QStringLiteral("gone.png");
    WritePicture(gone, kPictureColour);
    TFormBGImages dialog(mFolder, mUserFolder);
    dialog.show();
    dialog.Categories()->setCurrentRow(4);
    QVERIFY(WaitLoaded(dialog.Thumbnails()));
    QVERIFY(Names(dialog.Thumbnails()->ShownFiles()).contains(QStringLiteral("gone.png")));
    // The row is looked up by name, since its place depends on how the unlisted pictures are
    // ordered.
    dialog.Thumbnails()->setCurrentRow(int(Names(dialog.Thumbnails()->ShownFiles()).indexOf(u"gone.png")));
    QVERIFY(QFile::remove(gone));
    dialog.Choose();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.FinalImage(), QString());
}

// Textures ----------------------------------------------------------------------------------------------

void TestGalleries::textureCatalogues_data()
{
    QTest::addColumn<bool>("forText");
    QTest::newRow("background textures") << false;
    QTest::newRow("text textures") << true;
}

void TestGalleries::textureCatalogues()
{
    QFETCH(bool, forText);
    std::unique_ptr<TTextureGallery> dialog;
    // Both catalogues read the same folder and differ here only in class and object name, so one
    // test body serves them through the common base.
    if (forText)
        dialog = std::make_unique<TTxtTexture>(mFolder);
    else
        dialog = std::make_unique<TFmTextur>(mFolder);
    QCOMPARE(dialog->objectName(), forText ? QStringLiteral("TxtTexture") : QStringLiteral("FmTextur"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Каталог текстур"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->text(), QStringLiteral("ОК"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    TThumbnailView *view = dialog->Thumbnails();
    QVERIFY(WaitLoaded(view));
    // The unreadable file is left out; the thumbnails are 80 × 80.
    QCOMPARE(Names(view->ShownFiles()), Files({"t1.png", "t2.png", "t3.png"}));
    QCOMPARE(view->iconSize(), QSize(80, 80));
    // The texture file is only 16 x 16, and QIcon does not enlarge a pixmap, so a pixel at (40,
    // 40) exists only if the thumbnail was made larger. The texture has one colour, so the value
    // can be compared exactly.
    QCOMPARE(view->item(0)->icon().pixmap(QSize(80, 80)).toImage().pixelColor(40, 40), kTextureColour);
    const QRect second = view->visualItemRect(view->item(1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->Texture(), mFolder + QStringLiteral("Data/Images/Textures/t2.png"));
}

// Colour schemes ----------------------------------------------------------------------------------------

void TestGalleries::schemes_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("heading");
    QTest::addColumn<QColor>("text");
    // This constructor of QColor ignores the alpha byte, so six hex digits give an opaque colour.
    QTest::newRow("scheme 1") << 1 << QColor(0xCD0074) << QColor(0xFFFF00) << QColor(0xFFFF73);
    QTest::newRow("scheme 3") << 3 << QColor(0xFFDB73) << QColor(0x080B74) << QColor(0x080B74);
    QTest::newRow("scheme 7") << 7 << QColor(0xEF7700) << QColor(0x1030A2) << QColor(0x28397A);
    QTest::newRow("scheme 9") << 9 << QColor(0xEA6990) << QColor(0x8B002A) << QColor(0xFFFFFF);
    QTest::newRow("scheme 10") << 10 << QColor(0xFFFF46) << QColor(0x0000B3) << QColor(0x000093);
}

void TestGalleries::schemes()
{
    QFETCH(int, scheme);
    QFETCH(QColor, background);
    QFETCH(QColor, heading);
    QFETCH(QColor, text);
    TShemColor dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Цветовые схемы"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Schemes are numbered from 1 but strips and buttons from 0, so scheme 9 is index 8.
    QWidget *strip = dialog.Strip(scheme - 1);
    QVERIFY(strip);
    const QImage look = strip->grab().toImage();
    QCOMPARE(look.pixelColor(2, 2), background);
    // The sample words in their colours: some pixel of each word has its colour exactly.
    auto shows = [&](const char *name, const QColor &colour) {
        auto *label = strip->findChild<QLabel *>(QString::fromLatin1(name));
        const QImage words = label->grab().toImage();
        // Smoothed letter edges blend with the background, so no fixed pixel can be relied on. One
        // pixel of the pure colour anywhere in the label is enough.
        for (int y = 0; y < words.height(); ++y)
            for (int x = 0; x < words.width(); ++x)
                if (words.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    QCOMPARE(strip->findChild<QLabel *>(QStringLiteral("lblHeading"))->text(), QStringLiteral("Заголовок"));
    QCOMPARE(strip->findChild<QLabel *>(QStringLiteral("lblText"))->text(), QStringLiteral("Обычный текст"));
    QVERIFY(shows("lblHeading", heading));
    QVERIFY(shows("lblText", text));

    // The spy has to be in place before the click, since it records only what is emitted
    // afterwards.
    QSignalSpy chosen(&dialog, &TShemColor::schemeChosen);
    dialog.Button(scheme - 1)->click();
    QCOMPARE(chosen.count(), 1);
    const auto colours = chosen.at(0).at(0).value<TColorScheme>();
    QCOMPARE(colours.background, background);
    QCOMPARE(colours.heading, heading);
    QCOMPARE(colours.text, text);
    // The window stays for another try.
    QVERIFY(dialog.isVisible());
}

void TestGalleries::schemeNineInTheDesignDialog()
{
    // The design dialog is tested without a main window. Its own runner receives the scheme window
    // that the button opens.
    TMasterForm form;
    int shown = 0;
    form.setDialogRunner([&](QDialog &dialog) {
        ++shown;
        auto &schemes = static_cast<TShemColor &>(dialog);
        // A click on a scheme leaves its window open, so the runner has to end the exchange itself
        // by returning Accepted.
        schemes.Button(8)->click();
        return int(QDialog::Accepted);
    });
    form.findChild<QPushButton *>(QStringLiteral("btnScheme"))->click();
    QCOMPARE(shown, 1);
    // The heading colour of the scheme becomes the main colour and the text colour the other one.
    // The background goes to the preview as well.
    QCOMPARE(form.MainColor(), QColor(0x8B002A));
    QCOMPARE(form.OtherColor(), QColor(0xFFFFFF));
    QCOMPARE(form.BackgroundColor(), QColor(0xEA6990));
    QCOMPARE(form.Preview()->palette().color(QPalette::Window), QColor(0xEA6990));
    // QColor writes its names in lower case, so the style sheet is searched for lower-case digits.
    QVERIFY(form.PreviewLabel("lblPrevCompany")->styleSheet().contains(QStringLiteral("#8b002a")));
    QVERIFY(form.PreviewLabel("lblPrevSlogan")->styleSheet().contains(QStringLiteral("#ffffff")));
}

// The callers -------------------------------------------------------------------------------------------

void TestGalleries::backgroundTabReadyPicture()
{
    MainWindow *window = Window();
    QVERIFY(window);
    auto *panel = window->findChild<TBackgroundPanel *>();
    // Chosen before the step count is read, so a record made by the switch itself would not be
    // counted with the picture.
    window->findChild<QRadioButton *>(QStringLiteral("vbReady"))->click();
    auto *button = window->findChild<QToolButton *>(QStringLiteral("SelPict"));
    QVERIFY(button->isEnabled());
    const int steps = window->HistoryManager()->StepCount();

    // Cancelled: nothing changes.
    window->setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    button->click();
    QCOMPARE(window->HistoryManager()->StepCount(), steps);

    window->setDialogRunner([&](QDialog &dialog) {
        auto *gallery = qobject_cast<TFormBGImages *>(&dialog);
        // QVERIFY cannot be used in a lambda that returns a value. An unexpected dialog is
        // answered with Rejected instead, and the comparisons after the click then fail.
        if (!gallery)
            return int(QDialog::Rejected);
        gallery->Categories()->setCurrentRow(1);
        if (!WaitLoaded(gallery->Thumbnails()))
            return int(QDialog::Rejected);
        // Row 0 of Акварель is b.png. As a PNG it keeps its colour exactly, which the comparison
        // with the canvas below needs.
        gallery->Thumbnails()->setCurrentRow(0);
        gallery->Choose();
        return gallery->result();
    });
    button->click();
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
    const QString chosen = Pictures() + QStringLiteral("b.png");
    QCOMPARE(window->Imaga()->Background().PictureTemplate, chosen);
    QCOMPARE(window->Imaga()->Background().FillMode, bgPictureIn);
    QCOMPARE(panel->FillKind(), bgPictureIn);
    const QImage &canvas = window->Imaga()->Canvas();
    QCOMPARE(canvas.pixelColor(canvas.width() / 2, canvas.height() / 2), kPictureColour);
    // One step back gives the side as it was.
    window->findChild<QAction *>(QStringLiteral("actUndo"))->trigger();
    QVERIFY(window->Imaga()->Background().PictureTemplate != chosen);
}

void TestGalleries::backgroundTabTexture()
{
    MainWindow *window = Window();
    QVERIFY(window);
    window->findChild<QRadioButton *>(QStringLiteral("vbTexture"))->click();
    auto *button = window->findChild<QToolButton *>(QStringLiteral("Seltexture"));
    QVERIFY(button->isEnabled());
    const int steps = window->HistoryManager()->StepCount();
    window->setDialogRunner([&](QDialog &dialog) {
        auto *gallery = qobject_cast<TFmTextur *>(&dialog);
        if (!gallery || !WaitLoaded(gallery->Thumbnails()))
            return int(QDialog::Rejected);
        // Textures are listed by name, so row 2 is t3.png.
        gallery->Thumbnails()->setCurrentRow(2);
        gallery->Choose();
        return gallery->result();
    });
    button->click();
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
    const QString texture = mFolder + QStringLiteral("Data/Images/Textures/t3.png");
    QCOMPARE(window->Imaga()->Background().PictureTexture, texture);
    const QImage &canvas = window->Imaga()->Canvas();
    // The texture has a single colour, so the pixel is the same however the tiles are laid.
    QCOMPARE(canvas.pixelColor(canvas.width() / 3, canvas.height() / 3), kTextureColour);
}

void TestGalleries::designMenuBackgroundFromCatalogue()
{
    MainWindow *window = Window();
    QVERIFY(window);
    // From one colour straight to the ready picture.
    auto *action = window->findChild<QAction *>(QStringLiteral("actBackgroundFromCatalogue"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Выбрать фон из каталога"));
    // No fill kind is chosen beforehand, so the one new record has to cover both the switch to a
    // ready picture and the picture itself.
    const int steps = window->HistoryManager()->StepCount();
    window->setDialogRunner([&](QDialog &dialog) {
        auto *gallery = qobject_cast<TFormBGImages *>(&dialog);
        if (!gallery || !WaitLoaded(gallery->Thumbnails()))
            return int(QDialog::Rejected);
        // No row is set, so this takes the preselected a.jpg. It is a JPEG, which is why the path
        // is compared below and not a canvas colour.
        gallery->Choose();
        return gallery->result();
    });
    action->trigger();
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
    QCOMPARE(window->Imaga()->Background().FillMode, bgPictureIn);
    QCOMPARE(window->Imaga()->Background().PictureTemplate, Pictures() + QStringLiteral("a.jpg"));
    QVERIFY(window->findChild<QRadioButton *>(QStringLiteral("vbReady"))->isChecked());
}

void TestGalleries::textPageTexture()
{
    MainWindow *window = Window();
    QVERIFY(window);
    window->sbAddTextClick();
    auto *text = dynamic_cast<TTextLayer *>(window->FSelection());
    QVERIFY(text);
    auto *page = window->findChild<TTextPage *>();
    window->findChild<QAbstractButton *>(QStringLiteral("TextFillButton3"))->click();
    // The page is flushed before the step count is read, so that the change of fill kind falls
    // before it and only the texture choice is measured.
    page->Flush();
    QCOMPARE(text->Text().FillMode(), tfmTexture);
    const int steps = window->HistoryManager()->StepCount();

    // Cancelling must leave the history alone, even though the text is already in texture mode.
    window->setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    window->findChild<QAbstractButton *>(QStringLiteral("TextTextureButton"))->click();
    page->Flush();
    QCOMPARE(window->HistoryManager()->StepCount(), steps);

    window->setDialogRunner([&](QDialog &dialog) {
        auto *gallery = qobject_cast<TTxtTexture *>(&dialog);
        if (!gallery || !WaitLoaded(gallery->Thumbnails()))
            return int(QDialog::Rejected);
        gallery->Thumbnails()->setCurrentRow(1);
        gallery->Choose();
        return gallery->result();
    });
    window->findChild<QAbstractButton *>(QStringLiteral("TextTextureButton"))->click();
    page->Flush();
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
    // Row 1 of the catalogue is t2.png. The text holds both the path and the loaded image, and
    // each is checked.
    QCOMPARE(text->Text().FillTextureName(), mFolder + QStringLiteral("Data/Images/Textures/t2.png"));
    QCOMPARE(text->Text().FillTexture().pixelColor(0, 0), kTextureColour);
}

void TestGalleries::designDialogScheme()
{
    MainWindow *window = Window();
    QVERIFY(window);
    const QString copy = mDir.filePath(QStringLiteral("blank.prgi"));
    // QFile::copy does not overwrite, so a leftover copy has to go first. The result is ignored,
    // because normally there is nothing to remove.
    QFile::remove(copy);
    QVERIFY(QFile::copy(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi"), copy));
    QVERIFY(window->LoadProj(copy));
    const int steps = window->HistoryManager()->StepCount();
    // Two runners work together here. The menu action opens the design dialog, whose runner
    // presses the scheme button, and this one then receives the scheme window. Both must be set
    // before the action is triggered.
    window->setDialogRunner([](QDialog &dialog) {
        auto *schemes = qobject_cast<TShemColor *>(&dialog);
        if (!schemes)
            return int(QDialog::Rejected);
        schemes->Button(8)->click();
        return int(QDialog::Accepted);
    });
    window->setDesignDialogRunner([](TMasterForm &form) {
        form.findChild<QPushButton *>(QStringLiteral("btnScheme"))->click();
        return true;
    });
    window->findChild<QAction *>(QStringLiteral("actDesignColors"))->trigger();
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
    // Gives 0 when no text layer has the tag. The expected colours are opaque and never 0, so a
    // missing layer fails the comparison instead of crashing.
    auto colour = [&](int tag) {
        auto *text = dynamic_cast<TTextLayer *>(window->Imaga()->Layers().FindByTag(tag));
        return text ? text->Text().FillSolid() : 0u;
    };
    // The value is in ARGB order with full alpha. Company and person take the heading colour of
    // scheme 9, and the tag after the company takes its text colour.
    QCOMPARE(colour(CardIds::kCompany), 0xFF8B002Au);
    QCOMPARE(colour(CardIds::kPerson), 0xFF8B002Au);
    QCOMPARE(colour(CardIds::kCompany + 1), 0xFFFFFFFFu);
}

void TestGalleries::logoMenu()
{
    MainWindow *window = Window();
    QVERIFY(window);
    struct Item
    {
        const char *name;
        QString caption;
    };
    const Item items[] = {{"actLogoFromCatalogue", QStringLiteral("Выбрать логотип из каталога")},
                          {"actLogoFromFile", QStringLiteral("Загрузить логотип из файла")},
                          {"actNoLogo", QStringLiteral("Нет")}};
    for (const Item &item : items) {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(item.name));
        // The message names the action that is missing, which the loop would otherwise leave open.
        QVERIFY2(action, item.name);
        QCOMPARE(action->text(), item.caption);
    }
    const QString logo = Pictures() + QStringLiteral("b.png");
    // The path is captured by value, because the chooser stays in the window after this function
    // has returned.
    window->setLogoFileChooser([logo] { return logo; });
    int steps = window->HistoryManager()->StepCount();
    window->findChild<QAction *>(QStringLiteral("actLogoFromFile"))->trigger();
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
    QCOMPARE(window->Document().Card(false).LogoType, 2);
    QVERIFY(window->findChild<QRadioButton *>(QStringLiteral("LogoFile"))->isChecked());
    // Counted with the logo in place, so that removing it must leave exactly one layer fewer.
    const int pictures = window->Imaga()->Layers().Count();
    // Read again, because loading the logo has already added a record of its own.
    steps = window->HistoryManager()->StepCount();
    window->findChild<QAction *>(QStringLiteral("actNoLogo"))->trigger();
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
    QCOMPARE(window->Document().Card(false).LogoType, 1);
    QCOMPARE(window->Imaga()->Layers().Count(), pictures - 1);
}

QTEST_MAIN(TestGalleries)
#include "test_galleries.moc"
