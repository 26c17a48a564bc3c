// SPDX-License-Identifier: GPL-3.0-or-later
// Where a new logo goes: a logo added by the logo commands, and a vector picture from the catalogue,
// fill the 400-pixel square around the middle of the canvas instead of keeping their own pixel size.
#include "editing/cardeditor.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

class TestCardEditorLogos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void placement_data();
    void placement();
    void logoIsOneRecord();
    void croppedVectorPicture();

private:
    // Writes a picture into the catalogue group "Sport": an SVG with a black square, or a PNG.
    QString writePicture(const QString &name, QSize size);

    QTemporaryDir mDir;
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestCardEditorLogos::init()
{
    QVERIFY(mDir.isValid());
    QDir(mDir.path()).mkpath(QStringLiteral("Data/Logo/Sport"));
    mDoc = new TCardDocument;
    mEditor = new TCardEditor(*mDoc);
    mEditor->setProgramFolder(mDir.path() + u'/');
    mEditor->NewHistory();
}

void TestCardEditorLogos::cleanup()
{
    delete mEditor;
    delete mDoc;
}

QString TestCardEditorLogos::writePicture(const QString &name, QSize size)
{
    const QString path = mDir.filePath(QStringLiteral("Data/Logo/Sport/") + name);
    if (name.endsWith(u".svg")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(
            QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' viewBox='0 0 %1 "
                           "%2'><rect width='%1' height='%2' fill='black'/></svg>")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
        return path;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    return image.save(path) ? path : QString();
}

void TestCardEditorLogos::placement_data()
{
    QTest::addColumn<QString>("command"); // picture: "Картинка из каталога"; logo: from the catalogue; file
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("location");
    // The canvas of the default card is 2122 x 1179: the square is (861, 389.5)-(1261, 789.5).
    QTest::newRow("catalogue icon of 24 px") << "picture"
                                             << "ball.svg" << QSize(24, 24) << QRectF(861, 389.5, 400, 400);
    QTest::newRow("wide catalogue vector") << "picture"
                                           << "wide.svg" << QSize(48, 24) << QRectF(861, 389.5, 400, 200);
    QTest::newRow("tall catalogue vector") << "picture"
                                           << "tall.svg" << QSize(24, 48) << QRectF(961, 389.5, 200, 400);
    // A raster picture keeps its pixel size: it is centred at its own size.
    QTest::newRow("catalogue photo") << "picture"
                                     << "photo.png" << QSize(40, 20) << QRectF(1041, 579.5, 40, 20);
    QTest::newRow("logo from the catalogue") << "logo"
                                             << "ball.svg" << QSize(24, 24) << QRectF(861, 389.5, 400, 400);
    QTest::newRow("raster logo from the catalogue")
        << "logo"
        << "photo.png" << QSize(40, 20) << QRectF(861, 389.5, 400, 200);
    QTest::newRow("vector logo from a file") << "file"
                                             << "wide.svg" << QSize(48, 24) << QRectF(861, 389.5, 400, 200);
    QTest::newRow("raster logo from a file") << "file"
                                             << "photo.png" << QSize(20, 40) << QRectF(961, 389.5, 200, 400);
}

void TestCardEditorLogos::placement()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QRectF, location);
    QCOMPARE(mDoc->Imaga().CanvasSize(), QSize(2122, 1179));
    const QString path = writePicture(name, size);
    QVERIFY(!path.isEmpty());
    const QString group = QStringLiteral("Sport");
    if (command == u"picture")
        QVERIFY(mEditor->AddCataloguePicture(0, group, name));
    else if (command == u"logo")
        QVERIFY(mEditor->LogoFromCatalogue(0, group, name));
    else
        QVERIFY(mEditor->LogoFromFile(0, path));
    TPicturesLayer *picture = mEditor->FindPicLayer(0);
    QVERIFY(picture);
    QCOMPARE(picture->Location(), location);
    // A vector picture is drawn for that size, not stretched from its own 24 pixels.
    if (name.endsWith(u".svg"))
        QVERIFY2(picture->Bitmap().width() >= location.width(),
                 qPrintable(QString::number(picture->Bitmap().width())));
}

void TestCardEditorLogos::logoIsOneRecord()
{
    writePicture(QStringLiteral("ball.svg"), QSize(24, 24));
    const int steps = mEditor->History().StepCount();
    QVERIFY(mEditor->LogoFromCatalogue(0, QStringLiteral("Sport"), QStringLiteral("ball.svg")));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerCreate);
    const int tag = mEditor->FindPicLayer(0)->Tag();
    // The record holds the logo in its place: undo and redo bring it back there.
    mEditor->Undo();
    QVERIFY(!mEditor->FindPicLayer(0));
    mEditor->Redo();
    TPicturesLayer *again = mEditor->FindPicLayer(0);
    QVERIFY(again);
    QCOMPARE(again->Tag(), tag);
    QCOMPARE(again->Location(), QRectF(861, 389.5, 400, 400));
    QCOMPARE(mDoc->Card(false).LogoType, 3);
}

void TestCardEditorLogos::croppedVectorPicture()
{
    // Left half red, right half blue; the crop window shows it at its own size of 100 x 100.
    const QString path = mDir.filePath(QStringLiteral("halves.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
        "<rect width='50' height='100' fill='red'/><rect x='50' width='50' height='100' fill='blue'/></svg>");
    file.close();
    auto *picture = dynamic_cast<TPicturesLayer *>(mEditor->AddPicture(0, path).layer);
    QVERIFY(picture);
    QCOMPARE(mEditor->UncroppedPicture(picture).size(), QSize(100, 100));
    QVERIFY(mEditor->CropPicture(picture, QRect(50, 0, 50, 100)));
    // Only the right half shows, however large the picture was drawn.
    const QImage &shown = picture->Bitmap();
    QVERIFY(shown.width() >= 50);
    QCOMPARE(shown.width() * 2, shown.height());
    for (const QPoint p : {QPoint(0, 0), QPoint(shown.width() - 1, shown.height() - 1)})
        QCOMPARE(shown.pixel(p), 0xFF0000FFu);
}

QTEST_GUILESS_MAIN(TestCardEditorLogos)
#include "test_cardeditor_logos.moc"
