// SPDX-License-Identifier: GPL-3.0-or-later
//
// The shipped content library (data/Data/ and data/Fonts/): every file is listed in the manifest with its
// checksum and licence, every template opens and renders, every keyword names a template, every font has
// Cyrillic letters, every logo draws, and the catalogues name only pictures that exist.

#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/textlayer.h"
#include "persist/projectio.h"
#include "pictures/pictureloader.h"
#include "templates/cardkeywords.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImageReader>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vellumo;

namespace {

// The path ends with a slash. The tests append names such as "Data/Logo" directly, so a folder
// without it would break each of them.
QString dataFolder()
{
    return ProgramFolders::programFolder();
}

// Holds the manifest and the licence table, which are kept apart from the program folder.
QString toolsFolder()
{
    return QStringLiteral(VELLUMO_CONTENT_TOOLS "/");
}

// Collects files from all subfolders. The directory iterator promises no order, so sorting keeps
// test rows and messages the same on each computer. A folder that does not exist gives an empty
// list, so callers that need files have to check for that.
QStringList filesUnder(const QString &folder, const QStringList &filters = {})
{
    QStringList out;
    QDirIterator it(folder, filters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Gives the path with forward slashes from the program folder on, which is the form the manifest
// uses as its key.
QString relative(const QString &path)
{
    return QDir(dataFolder()).relativeFilePath(path);
}

// Keeps the columns of a manifest line that the tests use; the path becomes the key of the table.
struct ManifestRow
{
    QString source;
    QString licence;
    QString sha256;
};

// Returns an empty table when the manifest cannot be opened. Callers check the size first, because
// their loops would otherwise pass without testing anything.
QHash<QString, ManifestRow> readManifest()
{
    QHash<QString, ManifestRow> rows;
    QFile f(toolsFolder() + u"MANIFEST.tsv");
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> cols = line.split('\t');
        // A line without exactly five columns is left out. If it described a shipped file, that
        // file then shows up as not listed.
        if (cols.size() != 5)
            continue;
        // Column 0 is the path and column 4 the checksum. Column 2 is not kept.
        rows.insert(QString::fromUtf8(cols[0]),
                    {QString::fromUtf8(cols[1]), QString::fromUtf8(cols[3]), QString::fromLatin1(cols[4])});
    }
    return rows;
}

// The content library: these folders and files of the program folder (the others under data/ are the
// project's own hand-made files). Hidden placeholder files that keep a folder in git are not content.
QStringList contentFiles()
{
    QStringList out;
    for (const char *entry : {"Data/Templates", "Data/Temp_pers", "Data/Temp_comp", "Data/Temp_badge",
                              "Data/Blank", "Data/BlankBedg", "Data/Images", "Data/Logo", "Data/Keywords.dat",
                              "Data/BGImages.dat", "Data/ColorSchemes.dat", "Fonts"}) {
        const QString path = dataFolder() + QLatin1String(entry);
        // An entry may be one file or a folder, so a single file is wrapped in a list and both go
        // through the same loop.
        const QStringList files = QFileInfo(path).isFile() ? QStringList{path} : filesUnder(path);
        for (const QString &f : files)
            if (!QFileInfo(f).fileName().startsWith(u'.'))
                out << f;
    }
    return out;
}

// Takes only the .prgi projects. The previews beside them are checked from the test of their
// template.
QStringList templateFiles()
{
    QStringList out;
    for (const char *root : {"Templates", "Temp_pers", "Temp_comp", "Temp_badge", "Blank", "BlankBedg"})
        out += filesUnder(dataFolder() + u"Data/" + QLatin1String(root), {QStringLiteral("*.prgi")});
    return out;
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // A byte-order mark would otherwise stay glued to the first key, and comparing or splitting
    // that line would go wrong.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Accepts both kinds of line ends. Empty lines are then removed, so a line's index counts only
    // lines with content.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    lines.removeAll(QString());
    return lines;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is first
// turned from its sRGB value into linear light, then weighted; the weights add up to 1.
double luminance(const QColor &c)
{
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The families of the shipped font files, added to the application's fonts once.
const QSet<QString> &shippedFamilies()
{
    // Runs at the first call and keeps its result, so each file is added once through this
    // function. Adding fonts needs a running GUI application, so it must not be called during
    // static initialisation.
    static const QSet<QString> families = [] {
        QSet<QString> out;
        for (const QString &f :
             filesUnder(dataFolder() + u"Fonts", {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}))
            for (const QString &family :
                 QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(f)))
                out.insert(family);
        return out;
    }();
    return families;
}

} // namespace

// Tests with a _data method run once for each file or query, so a failure names the one item at
// fault. The others look at the library as a whole and check counts and lists.
class TestLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The program adds its fonts at start, before any card is read.
    void initTestCase() { QVERIFY(!shippedFamilies().isEmpty()); }
    void everyFileIsListedWithItsChecksum();
    void everyLicenceHasItsText();
    void templates_data();
    void templates();
    void templateCounts();
    void keywordsNameTemplates();
    void keywordSearchFindsTrades_data();
    void keywordSearchFindsTrades();
    void fonts_data();
    void fonts();
    void fontFamilies();
    void logos_data();
    void logos();
    void picturesAndCatalogue();
    void colourSchemes();
};

// Compares folder and manifest in both directions. The differences are gathered first and reported
// at the end, so one run names all files that are unlisted, changed or missing.
void TestLibrary::everyFileIsListedWithItsChecksum()
{
    const QHash<QString, ManifestRow> manifest = readManifest();
    QVERIFY(!manifest.isEmpty());
    QStringList unlisted;
    QStringList changed;
    QSet<QString> present;
    for (const QString &path : contentFiles()) {
        const QString rel = relative(path);
        // Recorded before the lookup, so that the reverse check below knows each file that is on
        // disk.
        present.insert(rel);
        const auto it = manifest.constFind(rel);
        if (it == manifest.constEnd()) {
            unlisted << rel;
            continue;
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The digest is written in lowercase hex and compared as text, so the manifest must use
        // lowercase too.
        const QString sum =
            QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        if (sum != it->sha256)
            changed << rel;
    }
    QStringList missing;
    // The reverse direction: a path in the manifest that no content file matched.
    for (auto it = manifest.constBegin(); it != manifest.constEnd(); ++it)
        if (!present.contains(it.key()))
            missing << it.key();
    QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("not in the manifest: ") + unlisted.join(u", ")));
    QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("checksum differs: ") + changed.join(u", ")));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("listed but missing: ") + missing.join(u", ")));
}

// Collects the licences used in the manifest and looks up the text file for each. The table has
// two columns: the licence's name and a file name in the LICENSES folder.
void TestLibrary::everyLicenceHasItsText()
{
    QHash<QString, QString> texts;
    for (const QString &line : readLines(toolsFolder() + u"licences.tsv")) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        QCOMPARE(cols.size(), 2);
        texts.insert(cols[0], cols[1]);
    }
    const QHash<QString, ManifestRow> manifest = readManifest();
    QSet<QString> licences;
    for (const ManifestRow &row : manifest)
        licences.insert(row.licence);
    // Guards the loops below: with an unread manifest they would have nothing to check and would
    // pass.
    QVERIFY(licences.size() > 3);
    for (const QString &licence : licences) {
        // The project's own generators make files under the project's licence.
        const QString text =
            licence == u"GPL-3.0-or-later"
                ? QString(dataFolder() + u"../LICENSE")
                : QString(dataFolder() + u"LICENSES/" + texts.value(licence, QStringLiteral("?")));
        // A licence absent from the table gets the file name "?", which is not found and fails
        // here. The minimum size rules out an empty or stub file.
        QVERIFY2(QFileInfo(text).isFile() && QFileInfo(text).size() > 500,
                 qPrintable(licence + QStringLiteral(" has no text")));
    }
    // Every Debian package a file comes from has its copyright file beside the licence texts.
    for (const ManifestRow &row : manifest) {
        if (!row.source.startsWith(u"debian:"))
            continue;
        // The number 7 is the length of "debian:". From "debian:fonts-x=1.0" this leaves
        // "fonts-x", the part before the equals sign.
        const QString package = row.source.mid(7).section(u'=', 0, 0);
        QVERIFY2(QFileInfo::exists(dataFolder() + u"LICENSES/" + package + u"-copyright.txt"),
                 qPrintable(package));
    }
}

// Makes one row for each template, named by its relative path, so a broken template does not stop
// the others from being checked.
void TestLibrary::templates_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &f : templateFiles())
        QTest::newRow(qPrintable(relative(f))) << f;
}

// Loads one template and checks its size, pictures, fonts and background. Then it renders the file
// with sample contacts and looks at the preview picture.
void TestLibrary::templates()
{
    QFETCH(QString, file);
    TCardDocument doc;
    const TLoadResult loaded = LoadProjectFile(file, doc);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    QVERIFY(!loaded.doubleSided);
    // The folder states the orientation, and the card's measurements must agree with it.
    const bool vertical = file.contains(u"/Vertical/");
    const CardGeometry &g = doc.Geometry();
    QCOMPARE(g.widthMm < g.heightMm, vertical);
    // Badges have the credit-card size, the other kinds the 90 x 50 mm card.
    const bool badge = file.contains(u"/Temp_badge/") || file.contains(u"/BlankBedg/");
    // Comparing the longer and the shorter side lets the same numbers serve upright and landscape
    // cards.
    QCOMPARE(std::max(g.widthMm, g.heightMm), badge ? 86.0 : 90.0);
    QCOMPARE(std::min(g.widthMm, g.heightMm), badge ? 54.0 : 50.0);

    // Pictures come from the program's logo catalogue and galleries only, never from elsewhere.
    const QString program = dataFolder();
    const TLayerCollection &layers = doc.Imaga().Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        // The cast gives null for other kinds of layer, so only picture layers are examined here.
        if (const auto *picture = dynamic_cast<const TPicturesLayer *>(layers.Items(i))) {
            QVERIFY(picture->IsCat);
            // Cleaning resolves ".." parts first. Otherwise a path such as "Data/Logo/../x" would
            // pass the test on its beginning.
            const QString path = QDir::cleanPath(picture->SourcePath(program));
            QVERIFY2(path.startsWith(program + u"Data/Logo/") && QFileInfo(path).isFile(), qPrintable(path));
            QVERIFY(!picture->Bitmap().isNull());
        }
    }
    // Texts are set in shipped families only, so they look the same on every computer. A contact text the
    // template leaves out is made by the reader with the default "Arial", whose stand-in is shipped.
    for (int i = 0; i < layers.Count(); ++i) {
        if (const auto *text = dynamic_cast<const TTextLayer *>(layers.Items(i))) {
            const QString name = text->Text().FontName();
            if (name == u"Arial" && text->OriginalText().isEmpty())
                QVERIFY(shippedFamilies().contains(QFontInfo(QFont(name)).family()));
            else
                QVERIFY2(shippedFamilies().contains(name), qPrintable(name));
        }
    }
    const TCardInfo &card = doc.CardA();
    // The background type decides which path counts, so only the path belonging to the chosen type
    // has to point into its gallery.
    if (card.BGType == bgPictureIn)
        QVERIFY2(card.BGPictureTemplate.startsWith(program + u"Data/Images/Pictures/") &&
                     QFileInfo(card.BGPictureTemplate).isFile(),
                 qPrintable(card.BGPictureTemplate));
    if (card.BGType == bgTexture)
        QVERIFY2(card.BGPictureTexture.startsWith(program + u"Data/Images/Textures/") &&
                     QFileInfo(card.BGPictureTexture).isFile(),
                 qPrintable(card.BGPictureTexture));
    // A path to a user's own picture would exist on one computer only.
    QVERIFY(card.BGPictureUser.isEmpty());

    // Rendered with contact values, the face has the card's size and shows more than its background.
    TCardInfo contacts;
    // Sample contacts fill the text fields, since a template may leave them empty and would then
    // show little beyond its background.
    contacts.text_CompanyName = QStringLiteral("Company");
    contacts.text_FIO = QStringLiteral("Person");
    contacts.text_Phone1 = QStringLiteral("+7 000 000-00-00");
    QImage face;
    QVERIFY(DrawCard(file, &face, nullptr, &contacts));
    QCOMPARE(face.size(), doc.Imaga().CanvasSize());
    // The reference is a pixel in the middle of the top edge, two rows down, taken as background
    // colour.
    const QRgb corner = face.pixel(face.width() / 2, 2);
    // Every seventh pixel in both directions is compared by grey value. A difference above 40
    // counts as content, which ignores soft gradients; more than 200 such points must be found.
    int differing = 0;
    for (int y = 0; y < face.height(); y += 7)
        for (int x = 0; x < face.width(); x += 7)
            differing += qAbs(qGray(face.pixel(x, y)) - qGray(corner)) > 40;
    QVERIFY2(differing > 200, qPrintable(QString::number(differing)));

    // The preview beside it is a 150-pixel-wide picture.
    QImage preview(file.chopped(5) + u".jpg");
    // Removes the five characters of ".prgi", so "a.prgi" leads to "a.jpg".
    QVERIFY(!preview.isNull());
    QCOMPARE(preview.width(), 150);
}

// Checks that the library as a whole is large and varied enough, which the test of single
// templates cannot see.
void TestLibrary::templateCounts()
{
    const QStringList all = templateFiles();
    int shipped = 0;
    QHash<QString, QSet<bool>> orientations;
    QSet<QString> businessCategories;
    for (const QString &f : all) {
        const QString rel = relative(f);
        // In "Data/Templates/Flowers/x.prgi" part 1 is the kind, "Templates", and part 2 the
        // category, "Flowers".
        const QString root = rel.section(u'/', 1, 1);
        // The wizard's compositions are not counted as templates; they have their own check at the
        // end.
        if (root.startsWith(u"Blank"))
            continue;
        ++shipped;
        // The set holds true for upright and false for landscape, so a size of 2 means that both
        // occur.
        orientations[root].insert(rel.contains(u"/Vertical/"));
        if (root == u"Templates")
            businessCategories.insert(rel.section(u'/', 2, 2));
    }
    QVERIFY2(shipped >= 200, qPrintable(QString::number(shipped)));
    QVERIFY(businessCategories.size() >= 20);
    for (const char *root : {"Templates", "Temp_pers", "Temp_comp", "Temp_badge"}) {
        QCOMPARE(orientations.value(QLatin1String(root)).size(), 2);
        // The user's category must exist in the program folder to be listed.
        QVERIFY(QFileInfo(dataFolder() + u"Data/" + QLatin1String(root) + u"/Z-Custom").isDir());
    }
    // The wizard's compositions: both orientations for business cards and badges.
    for (const char *root : {"Blank", "BlankBedg"}) {
        QVERIFY(
            !filesUnder(dataFolder() + u"Data/" + QLatin1String(root), {QStringLiteral("*.prgi")}).isEmpty());
        QVERIFY(!filesUnder(dataFolder() + u"Data/" + QLatin1String(root) + u"/Vertical",
                            {QStringLiteral("*.prgi")})
                     .isEmpty());
    }
}

// Each line has the form key=words, where the key is a template's path with backslashes. The test
// follows each key to its file and preview, and checks the words.
void TestLibrary::keywordsNameTemplates()
{
    const QStringList lines = readLines(dataFolder() + u"Data/Keywords.dat");
    QVERIFY(lines.size() >= 150);
    QSet<QString> keys;
    for (const QString &line : lines) {
        const int eq = line.indexOf(u'=');
        // Refuses a line without an equals sign, where the index is -1, and one with an empty key,
        // where it is 0.
        QVERIFY2(eq > 0, qPrintable(line));
        const QString key = line.left(eq);
        QVERIFY2(key.startsWith(u"\\Data\\Templates\\") && key.endsWith(u".prgi"), qPrintable(key));
        // The leading backslash is dropped because the program folder already ends with a slash;
        // the rest is turned to forward slashes so that the file is found on each platform.
        QString path = key.mid(1);
        path.replace(u'\\', u'/');
        QVERIFY2(QFileInfo(dataFolder() + path).isFile(), qPrintable(key));
        QVERIFY2(QFileInfo(dataFolder() + path.chopped(5) + u".jpg").isFile(), qPrintable(key));
        // Russian and English words in every entry.
        const QString words = line.mid(eq + 1);
        QVERIFY2(words.contains(QRegularExpression(QStringLiteral("[\\x{0430}-\\x{044F}]"))),
                 qPrintable(key));
        QVERIFY2(words.contains(QRegularExpression(QStringLiteral("[a-z]{3}"))), qPrintable(key));
        // Repeated keys are refused here, which the comparison of counts at the end relies on.
        QVERIFY2(!keys.contains(key), qPrintable(key));
        keys.insert(key);
    }
    // Every business-card template has its entry.
    const QStringList business = filesUnder(dataFolder() + u"Data/Templates", {QStringLiteral("*.prgi")});
    // The keys are unique and each names an existing file in this folder, so equal counts mean
    // that no template was left out.
    QCOMPARE(keys.size(), business.size());
}

// Each query must lead to at least one template in the named category folder. The taxi row has a
// capital letter, a comma and two words, so the search has to cope with more than a single plain
// word.
void TestLibrary::keywordSearchFindsTrades_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("folder");
    QTest::newRow("florist") << QString::fromUtf16(u"флорист") << QStringLiteral("Flowers");
    QTest::newRow("lawyer") << QString::fromUtf16(u"адвокат") << QStringLiteral("Lawyer");
    QTest::newRow("taxi driver") << QString::fromUtf16(u"Такси, водитель") << QStringLiteral("Auto");
    QTest::newRow("school") << QString::fromUtf16(u"школа") << QStringLiteral("Education");
    QTest::newRow("english") << QStringLiteral("florist") << QStringLiteral("Flowers");
}

void TestLibrary::keywordSearchFindsTrades()
{
    QFETCH(QString, query);
    QFETCH(QString, folder);
    // An empty temporary folder stands in for the user's folder, so keywords saved on this
    // computer cannot change the result.
    QTemporaryDir user;
    QVERIFY(user.isValid());
    TCardKeywords keywords(dataFolder(), user.path() + u'/');
    const QStringList found = keywords.FillPathesKeywordExist(query, TCardKeywords::tsHorizontalFirst);
    QVERIFY(!found.isEmpty());
    for (const QString &f : found)
        QVERIFY(QFileInfo(f).isFile());
    // One hit in the expected folder is enough, because a word may fit templates of other trades
    // as well.
    bool inFolder = false;
    for (const QString &f : found)
        inFolder = inFolder || f.contains(u"/Templates/" + folder + u'/');
    QVERIFY(inFolder);
    // Landscape templates come first when asked for.
    QVERIFY(!found.first().contains(u"/Vertical/"));
}

void TestLibrary::fonts_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files =
        filesUnder(dataFolder() + u"Fonts", {QStringLiteral("*.ttf"), QStringLiteral("*.otf")});
    for (const QString &f : files)
        QTest::newRow(qPrintable(QFileInfo(f).fileName())) << f;
}

void TestLibrary::fonts()
{
    QFETCH(QString, file);
    const int id = QFontDatabase::addApplicationFont(file);
    // Qt returns -1 for a font file it cannot load.
    QVERIFY(id >= 0);
    QVERIFY(!QFontDatabase::applicationFontFamilies(id).isEmpty());
    // The raw font is read straight from the file. A normal font could borrow a missing letter
    // from another family, and the gap would go unnoticed.
    QRawFont raw(file, 24);
    QVERIFY(raw.isValid());
    // The whole Russian alphabet in both cases, Ё and ё included.
    QString alphabet = QString(QChar(0x401)) + QChar(0x451);
    // This range holds the 64 letters from А to я without gaps. Ё and ё lie outside it, at 0x401
    // and 0x451, and are therefore added by hand above.
    for (char16_t c = 0x410; c <= 0x44F; ++c)
        alphabet += QChar(c);
    for (const QChar c : alphabet)
        QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
}

// Counts families and not files, since the regular and bold files of one typeface share a family
// name.
void TestLibrary::fontFamilies()
{
    QSet<QString> families;
    for (const QString &f :
         filesUnder(dataFolder() + u"Fonts", {QStringLiteral("*.ttf"), QStringLiteral("*.otf")})) {
        const int id = QFontDatabase::addApplicationFont(f);
        for (const QString &family : QFontDatabase::applicationFontFamilies(id))
            families.insert(family);
    }
    QVERIFY2(families.size() >= 30, qPrintable(QString::number(families.size())));
    // The metric stand-ins for the names files use.
    for (const char *name :
         {"Liberation Sans", "Liberation Serif", "Liberation Mono", "Liberation Sans Narrow"})
        QVERIFY2(families.contains(QLatin1String(name)), name);
}

// No filter is used here, so a file of another type in the logo folder gets its own row and fails
// the check on its extension.
void TestLibrary::logos_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &f : filesUnder(dataFolder() + u"Data/Logo"))
        QTest::newRow(qPrintable(relative(f))) << f;
}

void TestLibrary::logos()
{
    QFETCH(QString, file);
    QVERIFY(file.endsWith(u".svg"));
    // Drawn by the program's own loader, which refuses a picture that names other files.
    const TPictureLoadResult loaded = LoadPicture(file, 96, 96);
    QVERIFY2(!loaded.Bitmap.isNull(), qPrintable(loaded.Message));
    // A picture can load and still be fully transparent. Counting pixels that are more than half
    // opaque proves that something was drawn.
    int ink = 0;
    for (int y = 0; y < loaded.Bitmap.height(); ++y)
        for (int x = 0; x < loaded.Bitmap.width(); ++x)
            ink += qAlpha(loaded.Bitmap.pixel(x, y)) > 128;
    QVERIFY2(ink > 40, qPrintable(QString::number(ink)));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // This SVG keyword takes its colour from the surrounding document. A logo loaded on its own
    // has none, so its colours must be written out.
    QVERIFY(!f.readAll().contains("currentColor"));
}

// Checks the logo folders, the seamless textures and the background pictures, then compares the
// pictures with the catalogue that lists them.
void TestLibrary::picturesAndCatalogue()
{
    const QStringList logoFolders =
        QDir(dataFolder() + u"Data/Logo").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The number is exact and includes Z-Custom, so adding or removing a logo category means
    // changing it here.
    QCOMPARE(logoFolders.size(), 22);
    QVERIFY(logoFolders.contains(QStringLiteral("Z-Custom")));
    QVERIFY(filesUnder(dataFolder() + u"Data/Logo", {QStringLiteral("*.svg")}).size() >= 400);

    const QStringList textures = filesUnder(dataFolder() + u"Data/Images/Textures");
    QVERIFY(textures.size() >= 40);
    for (const QString &t : textures) {
        const QImage img(t);
        QCOMPARE(img.size(), QSize(512, 512));
        // Seamless: the first and last columns and rows are close.
        int diff = 0;
        // Adds up the grey differences between opposite edges: 512 pairs for the columns and 512
        // for the rows. Dividing by 1024 gives the average step across the seam, which must stay
        // below 25 of 255 levels.
        for (int i = 0; i < 512; ++i) {
            diff += qAbs(qGray(img.pixel(0, i)) - qGray(img.pixel(511, i)));
            diff += qAbs(qGray(img.pixel(i, 0)) - qGray(img.pixel(i, 511)));
        }
        QVERIFY2(diff / 1024.0 < 25, qPrintable(t));
    }

    const QStringList pictures = filesUnder(dataFolder() + u"Data/Images/Pictures");
    QVERIFY(pictures.size() >= 60);
    QSet<QString> names;
    for (const QString &p : pictures) {
        // The reader is asked for the size only, which spares decoding the full pictures.
        QImageReader reader(p);
        QCOMPARE(reader.size(), QSize(2400, 1334));
        names.insert(QFileInfo(p).fileName());
    }
    QSet<QString> listed;
    for (const QString &line : readLines(dataFolder() + u"Data/BGImages.dat")) {
        const int eq = line.indexOf(u'=');
        QVERIFY(eq > 0);
        const QString name = line.mid(eq + 1);
        // The catalogue gives bare file names after the equals sign, so they are compared without
        // folders.
        QVERIFY2(names.contains(name), qPrintable(name));
        listed.insert(name);
    }
    // Names on the list were already checked to exist; equal sets add that no picture is left out
    // of the catalogue.
    QCOMPARE(listed, names);
}

// Pins three of the first ten lines exactly, and checks the schemes after them for valid colours
// and readable contrast.
void TestLibrary::colourSchemes()
{
    const QStringList lines = readLines(dataFolder() + u"Data/ColorSchemes.dat");
    QVERIFY(lines.size() >= 40);
    // The ten classic schemes come first, as the scheme window shows them.
    QCOMPARE(lines.at(0), QStringLiteral("1=#CD0074;#FFFF00;#FFFF73"));
    QCOMPARE(lines.at(8), QStringLiteral("9=#EA6990;#8B002A;#FFFFFF"));
    QCOMPARE(lines.at(9), QStringLiteral("10=#FFFF46;#0000B3;#000093"));
    // Starts after the first ten lines, so the contrast limit applies only to the schemes that
    // follow.
    for (int i = 10; i < lines.size(); ++i) {
        // The part after the equals sign holds background, heading and text colour, in that order,
        // separated by semicolons.
        const QStringList colours = lines.at(i).section(u'=', 1).split(u';');
        QCOMPARE(colours.size(), 3);
        const QColor bg(colours[0]), head(colours[1]), text(colours[2]);
        QVERIFY(bg.isValid() && head.isValid() && text.isValid());
        // A ratio of 4.5 is the WCAG level AA minimum for text of normal size.
        QVERIFY2(contrast(head, bg) >= 4.5, qPrintable(lines.at(i)));
        QVERIFY2(contrast(text, bg) >= 4.5, qPrintable(lines.at(i)));
    }
}

// Fonts and rendering need a GUI application, so this test uses the full main macro, unlike tests
// that only handle text.
QTEST_MAIN(TestLibrary)
#include "test_library.moc"
