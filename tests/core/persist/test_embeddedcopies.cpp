// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures embedded in a project whose temporary copies cannot be written: the project opens with a
// message naming them and the folder, the card keeps them, a save copies them across from the file they
// are still in, and an export refuses to write a card without them.
#include "../../filesizelimit.h"
#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "export/cardexport.h"
#include "persist/cardwriter.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

using namespace vellumo;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of every embedded entry of a container, in order.
QList<QByteArray> embeddedContents(const QString &container)
{
    TProjectFile file;
    file.SetFileName(container);
    file.OpenFile(true);
    const QByteArray bytes = readAll(container);
    QList<QByteArray> contents;
    for (const TContainerEntry &e : file.Entries())
        contents << bytes.mid(e.Offset + 4 + 2 * e.Name.size() + 8, e.Size);
    return contents;
}

const TPicturesLayer *firstPicture(const TCardDocument &doc)
{
    return dynamic_cast<const TPicturesLayer *>(doc.Imaga().Layers().FindByTag(CardIds::kPictureFirst));
}

constexpr QRgb kMarkColour = 0xFF12C456;

} // namespace

class TestEmbeddedCopies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void pictureStaysInTheProject_data();
    void pictureStaysInTheProject();
    void changedContainerFailsTheSave();
    void mapPictureIsReadFromTheFile();

private:
    // A project "Визитка Ёлкиной.prgi" with a 320 x 240 photo of noise (about 300 KB as PNG) embedded,
    // its top left 16 x 16 pixels of kMarkColour.
    void makeProject();
    // Loads the project with temporary copies going under base, while the condition of the row holds.
    TLoadResult load(TCardDocument &doc, TTempManager &temp, qint64 limit);

    std::unique_ptr<QTemporaryDir> mDir;
    QString mProject;
    QString mPhoto;
    QByteArray mPhotoBytes;
};

void TestEmbeddedCopies::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    makeProject();
}

void TestEmbeddedCopies::makeProject()
{
    QImage photo(320, 240, QImage::Format_RGB32);
    QRandomGenerator noise(28);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, x < 16 && y < 16 ? kMarkColour : (noise.generate() | 0xFF000000u));
    mPhoto = mDir->filePath(QStringLiteral("Фото/photo.png"));
    QVERIFY(QDir().mkpath(QFileInfo(mPhoto).path()));
    QVERIFY(photo.save(mPhoto));
    mPhotoBytes = readAll(mPhoto);
    QVERIFY(mPhotoBytes.size() > 200000);

    TCardDocument doc;
    auto *picture = doc.Imaga().Layers().Create<TPicturesLayer>();
    picture->setTag(CardIds::kPictureFirst);
    picture->setLocation(QRectF(100, 100, 320, 240));
    picture->Image = mPhoto;
    TPictureSources sources;
    sources.ProgramFolder = ProgramFolders::programFolder();
    QVERIFY(picture->RebuildBitmap(sources));
    mProject = mDir->filePath(QStringLiteral("Визитка Ёлкиной.prgi"));
    WriteCardContainer(mProject, doc);
    // The photo is gone from where it was: only the project holds it now.
    QVERIFY(QFile::remove(mPhoto));
    QCOMPARE(embeddedContents(mProject), QList<QByteArray>{mPhotoBytes});
}

TLoadResult TestEmbeddedCopies::load(TCardDocument &doc, TTempManager &temp, qint64 limit)
{
    std::optional<FileSizeLimit> guard;
    if (limit >= 0)
        guard.emplace(rlim_t(limit));
    TLoadOptions options;
    options.tempManager = &temp;
    return LoadProjectFile(mProject, doc, options);
}

void TestEmbeddedCopies::pictureStaysInTheProject_data()
{
    QTest::addColumn<bool>("baseIsFile");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file-size limit below the picture")
        << false << qint64(64 * 1024) << QStringLiteral("File too large");
    QTest::newRow("file-size limit of nothing") << false << qint64(0) << QStringLiteral("File too large");
    QTest::newRow("no private folder can be made")
        << true << qint64(-1) << QString::fromLocal8Bit(std::strerror(ENOTDIR));
}

void TestEmbeddedCopies::pictureStaysInTheProject()
{
    QFETCH(bool, baseIsFile);
    QFETCH(qint64, limit);
    QFETCH(QString, reason);
    const QString base = mDir->filePath(QStringLiteral("temp"));
    if (baseIsFile) {
        QFile blocker(base);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkpath(base));
    }

    TCardDocument doc;
    {
        TTempManager temp(base);
        const TLoadResult loaded = load(doc, temp, limit);
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        // Opening says which picture is missing, where its copy was to go and why.
        QCOMPARE(loaded.unextracted.size(), 1);
        QCOMPARE(loaded.unextracted[0].name, QStringLiteral("photo.png"));
        QVERIFY2(loaded.unextracted[0].folder.startsWith(base), qPrintable(loaded.unextracted[0].folder));
        QVERIFY2(loaded.unextracted[0].reason.contains(reason), qPrintable(loaded.unextracted[0].reason));
        const QString message = UnextractedMessage(mProject, loaded.unextracted);
        QVERIFY(message.contains(QStringLiteral("photo.png")));
        QVERIFY(message.contains(base));
        QVERIFY(message.contains(QStringLiteral("Визитка Ёлкиной.prgi")));
        QVERIFY(UnextractedWarning(mProject, loaded.unextracted).contains(base));

        // The card keeps the picture, which it cannot show.
        const TPicturesLayer *picture = firstPicture(doc);
        QVERIFY(picture);
        QVERIFY(picture->Bitmap().isNull());
        const std::optional<TEmbeddedSource> held = TTempManager::HeldSource(picture->Image);
        QVERIFY(held);
        QCOMPARE(held->size, qint64(mPhotoBytes.size()));

        // An export under the same condition refuses, naming the picture.
        TTempManager exportTemp(base);
        std::optional<FileSizeLimit> guard;
        if (limit >= 0)
            guard.emplace(rlim_t(limit));
        const CardExportResult exported = ExportProjectFile(
            mProject, mDir->filePath(QStringLiteral("card.png")), ExportOptions{}, &exportTemp);
        guard.reset();
        QVERIFY(!exported.ok);
        QVERIFY2(exported.error.contains(QStringLiteral("photo.png")), qPrintable(exported.error));
        QVERIFY(!QFileInfo::exists(mDir->filePath(QStringLiteral("card.png"))));

        // Saving over the project copies the picture across from it, twice in a row, and to another file.
        TSaveOptions saveOptions;
        for (int round = 0; round < 2; ++round) {
            const TSaveResult saved = SaveMyCardXML(mProject, doc, saveOptions);
            QVERIFY2(saved.written, qPrintable(saved.error));
            QCOMPARE(embeddedContents(mProject), QList<QByteArray>{mPhotoBytes});
        }
        const QString copy = mDir->filePath(QStringLiteral("Копия.prgi"));
        const TSaveResult savedAs = SaveMyCardXML(copy, doc, saveOptions);
        QVERIFY2(savedAs.written, qPrintable(savedAs.error));
        QCOMPARE(embeddedContents(copy), QList<QByteArray>{mPhotoBytes});
    }

    // With room, the saved project shows the picture again.
    QTemporaryDir roomy;
    TTempManager temp(roomy.path());
    TCardDocument reopened;
    const TLoadResult loaded = load(reopened, temp, -1);
    QVERIFY(loaded.ok);
    QVERIFY(loaded.unextracted.isEmpty());
    const TPicturesLayer *picture = firstPicture(reopened);
    QVERIFY(picture);
    QCOMPARE(readAll(picture->Image), mPhotoBytes);
    QVERIFY(!picture->Bitmap().isNull());
    QCOMPARE(picture->Bitmap().pixel(2, 2) | 0xFF000000u, kMarkColour);
}

void TestEmbeddedCopies::changedContainerFailsTheSave()
{
    TCardDocument doc;
    TTempManager temp(mDir->filePath(QStringLiteral("temp")));
    QVERIFY(load(doc, temp, 0).ok);
    QVERIFY(TTempManager::HeldSource(firstPicture(doc)->Image));
    // Another program replaced the project meanwhile: its bytes are no longer the picture's.
    const QByteArray earlier = readAll(mProject);
    QFile other(mProject);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(earlier.left(earlier.size() / 2));
    other.close();
    const QByteArray replaced = readAll(mProject);
    const TSaveResult saved =
        SaveMyCardXML(mDir->filePath(QStringLiteral("Копия.prgi")), doc, TSaveOptions{});
    QVERIFY(!saved.written);
    QVERIFY2(saved.error.contains(QStringLiteral("photo.png")), qPrintable(saved.error));
    QVERIFY(!QFileInfo::exists(mDir->filePath(QStringLiteral("Копия.prgi"))));
    QCOMPARE(readAll(mProject), replaced);
}

void TestEmbeddedCopies::mapPictureIsReadFromTheFile()
{
    // A map's picture has no file of its own: without a copy it is read from the project itself.
    QImage tiles(256, 192, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator noise(7);
    for (int y = 0; y < tiles.height(); ++y)
        for (int x = 0; x < tiles.width(); ++x)
            tiles.setPixel(x, y, noise.generate() | 0xFF000000u);
    TCardDocument doc;
    auto *map = doc.Imaga().Layers().Create<TMapLayer>();
    map->setTag(CardIds::kMap);
    map->setLocation(QRectF(200, 150, 256, 192));
    map->setBitmap(tiles);
    const QString project = mDir->filePath(QStringLiteral("Карта.prgi"));
    WriteCardContainer(project, doc);

    TCardDocument loaded;
    TTempManager temp(mDir->filePath(QStringLiteral("temp")));
    TLoadResult result;
    {
        const FileSizeLimit guard(0);
        TLoadOptions options;
        options.tempManager = &temp;
        result = LoadProjectFile(project, loaded, options);
    }
    QVERIFY(result.ok);
    QVERIFY(result.unextracted.isEmpty());
    const auto *back = dynamic_cast<const TMapLayer *>(loaded.Imaga().Layers().FindByTag(CardIds::kMap));
    QVERIFY(back);
    QCOMPARE(back->Bitmap().convertToFormat(QImage::Format_ARGB32),
             tiles.convertToFormat(QImage::Format_ARGB32));
    // Saved again, the map keeps its picture.
    QVERIFY(SaveMyCardXML(project, loaded, TSaveOptions{}).written);
    TCardDocument again;
    QTemporaryDir roomy;
    TTempManager roomyTemp(roomy.path());
    TLoadOptions options;
    options.tempManager = &roomyTemp;
    QVERIFY(LoadProjectFile(project, again, options).ok);
    const auto *kept = dynamic_cast<const TMapLayer *>(again.Imaga().Layers().FindByTag(CardIds::kMap));
    QVERIFY(kept);
    QCOMPARE(kept->Bitmap().convertToFormat(QImage::Format_ARGB32),
             tiles.convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(TestEmbeddedCopies)
#include "test_embeddedcopies.moc"
