// SPDX-License-Identifier: GPL-3.0-or-later
// The brightness and contrast window: the preview shows the values on the card without recording them,
// "Отмена" gives the side back as it was, "Применить" keeps the values with one record.
#include "pictures/formcontrast.h"

#include "base/appsettings.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "editing/cardeditor.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vellumo;

namespace {

// Pixels are compared with their alpha, so the constants carry 0xFF in the top byte.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kBlack = 0xFF000000;
// Red at brightness 0: 255 - 127.5 rounds to 128, the other channels stay 0.
constexpr QRgb kDarkRed = 0xFF800000;

} // namespace

// Each test opens the window over a card whose picture is half red and half blue, and reads one
// canvas pixel to learn what is shown: red is the picture as it was, blue a horizontal flip, black
// the full veil. The preview does change the card's background, so the step count is what tells it
// apart from applied values.
class TestContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithTheKindsValues();
    void cancelAfterPreviewRestores_data();
    void cancelAfterPreviewRestores();
    void previewWaitsForItsTimer();
    void previewFollowsAMovingSlider();
    void previewOffChangesOnlyOnApply();
    void resetThenApply();
    void previewOffKeepsThePreviewedFlips();
    void previewBoxIsRemembered_data();
    void previewBoxIsRemembered();
    void sideWithoutPictureChangesNothing();
    void reverseSide();

private:
    std::unique_ptr<TFormContrast> open();
    // The canvas pixel in the left half of the card, where the picture is red.
    QRgb probe() const { return mDoc->Imaga().Canvas().pixel(10, 600); }
    // Compared before and after an action: a preview must leave it alone, and applying a change
    // must raise it by one.
    int steps() const { return mEditor->History().StepCount(); }
    template <class T> T *control(TFormContrast &dialog, const char *name) const
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }

    QTemporaryDir mDir;
    std::unique_ptr<AppSettings> mSettings;
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestContrast::init()
{
    QVERIFY(mDir.isValid());
    // The directory is shared by all the tests, so settings left by the previous one are removed.
    // A remembered preview box would otherwise change how the next window opens.
    QFile::remove(mDir.filePath(QStringLiteral("settings.ini")));
    mSettings = std::make_unique<AppSettings>(mDir.filePath(QStringLiteral("settings.ini")));
    mDoc = new TCardDocument;
    mEditor = new TCardEditor(*mDoc);

    // The user's own picture: left half red, right half blue.
    QImage half(40, 20, QImage::Format_RGB32);
    // All 40 columns start red and the loop turns columns 20 to 39 blue. A horizontal flip then
    // brings blue under the probed pixel.
    half.fill(QColor(kRed));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            half.setPixel(x, y, kBlue);
    const QString path = mDir.filePath(QStringLiteral("half.png"));
    QVERIFY(half.save(path));
    // The first argument is the side, 0 for the face and 1 for the reverse. The fill kind and the
    // path are each set twice, in the card's data and in the side's background.
    mEditor->ChangeBackground(0, 0, [&path](TCardInfo &card, TBCBackground &bg) {
        card.BGType = bgPicture;
        bg.FillMode = bgPicture;
        card.BGPictureUser = path;
        bg.PictureUser = path;
    });
    // The picture belongs to the starting state, so the history begins after it and undo cannot
    // take it away.
    mEditor->NewHistory();
    QCOMPARE(probe(), kRed);
}

void TestContrast::cleanup()
{
    // The editor was built on the document, so it is deleted before it.
    delete mEditor;
    delete mDoc;
    mSettings.reset();
}

std::unique_ptr<TFormContrast> TestContrast::open()
{
    // Always opens on the face. The settings are handed over because the window takes the state of
    // its preview box from them.
    return std::make_unique<TFormContrast>(*mEditor, 0, mSettings.get());
}

void TestContrast::opensWithTheKindsValues()
{
    // Four different numbers, so two sliders that were swapped would be noticed. They stand for
    // brightness, contrast, saturation and transparency, in this order.
    const TBCS values{10, 20, 30, 40};
    mEditor->ChangeBackground(0, 0, [&values](TCardInfo &, TBCBackground &bg) {
        bg.BCSPictureUser = values;
        bg.FlipPicUserV = true;
        // Another kind's values are not this window's business.
        bg.BCSPictureTexture = TBCS{90, 90, 90, 90};
    });
    auto dialog = open();
    QCOMPARE(dialog->Kind(), bgPicture);
    QCOMPARE(dialog->BCS(), values);
    QCOMPARE(dialog->OldBCS(), values);
    QCOMPARE(control<QSlider>(*dialog, "tbBrightness")->value(), 10);
    QCOMPARE(control<QSlider>(*dialog, "tbContrast")->value(), 20);
    QCOMPARE(control<QSlider>(*dialog, "tbSaturation")->value(), 30);
    QCOMPARE(control<QSlider>(*dialog, "tbTransparent")->value(), 40);
    QVERIFY(!control<QCheckBox>(*dialog, "cbFlipH")->isChecked());
    QVERIFY(control<QCheckBox>(*dialog, "cbFlipV")->isChecked());
    // Preview is on by default.
    QVERIFY(dialog->PreviewOn());
    dialog->Cancel();
}

void TestContrast::cancelAfterPreviewRestores_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value"); // -1 clicks the box
    QTest::addColumn<QRgb>("previewed");
    QTest::newRow("brightness 0") << "tbBrightness" << 0 << kDarkRed;
    QTest::newRow("transparency 100 veils black") << "tbTransparent" << 100 << kBlack;
    QTest::newRow("flip horizontally") << "cbFlipH" << -1 << kBlue;
}

// Shows one change on the card, then cancels and expects the pixel, the background and the history
// as they were before the window opened.
void TestContrast::cancelAfterPreviewRestores()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(QRgb, previewed);
    const TBCBackground before = mDoc->Imaga().Background();
    const int steps0 = steps();
    auto dialog = open();
    // Zero is a real slider value, so only a negative number stands for a click on the box.
    if (value >= 0)
        dialog->findChild<QSlider *>(control)->setValue(value);
    else
        dialog->findChild<QCheckBox *>(control)->click();
    dialog->FlushPreview();
    QCOMPARE(probe(), previewed);
    QCOMPARE(steps(), steps0);

    dialog->Cancel();
    QCOMPARE(probe(), kRed);
    QVERIFY(mDoc->Imaga().Background() == before);
    QCOMPARE(steps(), steps0);
    // Cancelling must not work as an undo, which would leave a step to redo.
    QVERIFY(!mEditor->History().CanRedo());
}

void TestContrast::previewWaitsForItsTimer()
{
    auto dialog = open();
    QTimer *timer = dialog->PreviewTimer();
    // The timer gathers the changes of one turn of the event loop, no more.
    QCOMPARE(timer->interval(), 0);
    QVERIFY(timer->isSingleShot());
    // The timer runs from the opening: with unchanged values it only repaints.
    QVERIFY(timer->isActive());
    dialog->FlushPreview();
    QCOMPARE(probe(), kRed);
    QVERIFY(!timer->isActive());

    control<QSlider>(*dialog, "tbTransparent")->setValue(100);
    // The window holds the new value at once while the card still shows red; the timer stands
    // between the two.
    QCOMPARE(dialog->BCS().Transparent, 100);
    QVERIFY(timer->isActive());
    QCOMPARE(probe(), kRed);
    dialog->FlushPreview();
    QCOMPARE(probe(), kBlack);
    dialog->Cancel();
}

void TestContrast::previewFollowsAMovingSlider()
{
    const int steps0 = steps();
    auto dialog = open();
    // Uses up the preview started by the opening, so the checks below see only what the slider
    // caused.
    dialog->FlushPreview();
    auto *slider = control<QSlider>(*dialog, "tbTransparent");
    // A drag: the handle is held while the values go by, and each turn of the event loop shows the
    // value reached so far.
    slider->setSliderDown(true);
    // The last value is the full veil, which is why the pixel is black after the loop.
    const QList<int> values{60, 75, 90, 100};
    for (int value : values) {
        slider->setValue(value);
        // One turn of the event loop is enough for a timer with interval 0 to fire.
        QCoreApplication::processEvents();
        QCOMPARE(mDoc->Imaga().Background().BCSPictureUser.Transparent, value);
        QVERIFY(!dialog->PreviewTimer()->isActive());
    }
    QCOMPARE(probe(), kBlack);
    slider->setSliderDown(false);
    // Previews record nothing; "Применить" gives the one record of the whole change.
    QCOMPARE(steps(), steps0);
    // Four values went by on the card, and only this call writes them to the history, as one step.
    dialog->Apply();
    QCOMPARE(steps(), steps0 + 1);
}

void TestContrast::previewOffChangesOnlyOnApply()
{
    // Written before open(), since the window reads the setting when it is made.
    mSettings->writeBool(QStringLiteral("PreviewBCS"), false);
    const int steps0 = steps();
    auto dialog = open();
    QVERIFY(!dialog->PreviewOn());
    control<QSlider>(*dialog, "tbTransparent")->setValue(100);
    control<QCheckBox>(*dialog, "cbFlipH")->click();
    // With the preview off even a flush must leave the card alone.
    dialog->FlushPreview();
    QCOMPARE(probe(), kRed);
    QCOMPARE(mDoc->Imaga().Background().BCSPictureUser, TBCS{});
    QCOMPARE(steps(), steps0);

    dialog->Apply();
    QCOMPARE(probe(), kBlack);
    QCOMPARE(mDoc->Imaga().Background().BCSPictureUser.Transparent, 100);
    // The black veil hides the flip from the probe, so the flag is read directly.
    QVERIFY(mDoc->Imaga().Background().FlipPicUserH);
    QCOMPARE(steps(), steps0 + 1);
    QCOMPARE(mEditor->History().Action(), asSideChange);
    // For a change of a side this is the side's number, here 0 for the face.
    QCOMPARE(mEditor->History().Changed(), 0);
    // The record holds the new look: undo gives the old one back.
    mEditor->Undo();
    QCOMPARE(probe(), kRed);
}

void TestContrast::resetThenApply()
{
    mEditor->ChangeBackground(0, 0, [](TCardInfo &, TBCBackground &bg) {
        // Starts away from the neutral values in both flips and all four numbers, so the reset has
        // something to do in each.
        bg.BCSPictureUser = TBCS{10, 90, 0, 70};
        bg.FlipPicUserH = true;
        bg.FlipPicUserV = true;
    });
    QVERIFY(probe() != kRed);
    const int steps0 = steps();
    auto dialog = open();
    control<QPushButton>(*dialog, "btnReset")->click();
    // 50 is the middle of the scale and leaves the picture as it is: the probe reads plain red
    // again after applying.
    for (const char *name : {"tbBrightness", "tbContrast", "tbSaturation", "tbTransparent"})
        QCOMPARE(control<QSlider>(*dialog, name)->value(), 50);
    QVERIFY(!control<QCheckBox>(*dialog, "cbFlipH")->isChecked());
    QVERIFY(!control<QCheckBox>(*dialog, "cbFlipV")->isChecked());
    dialog->Apply();

    const TBCBackground &bg = mDoc->Imaga().Background();
    QCOMPARE(bg.BCSPictureUser, (TBCS{50, 50, 50, 50}));
    QVERIFY(!bg.FlipPicUserH);
    QVERIFY(!bg.FlipPicUserV);
    QCOMPARE(probe(), kRed);
    QCOMPARE(steps(), steps0 + 1);
    QCOMPARE(mEditor->History().Action(), asSideChange);
}

// Turning the preview off takes back the four values but not the flips, while cancelling takes
// back both. The pixel tells the states apart: black with the veil, blue with the flip alone, red
// with neither.
void TestContrast::previewOffKeepsThePreviewedFlips()
{
    auto dialog = open();
    control<QSlider>(*dialog, "tbTransparent")->setValue(100);
    control<QCheckBox>(*dialog, "cbFlipH")->click();
    dialog->FlushPreview();
    QCOMPARE(probe(), kBlack);
    // Off: the values the window started with, the flip as previewed.
    control<QCheckBox>(*dialog, "cbPreview")->click();
    QVERIFY(!dialog->PreviewOn());
    QVERIFY(!dialog->PreviewTimer()->isActive());
    // The veil is gone and the flip is still there, so the blue half lies under the probe.
    QCOMPARE(probe(), kBlue);
    QCOMPARE(mDoc->Imaga().Background().BCSPictureUser, TBCS{});
    // On again: the preview follows after the delay.
    control<QCheckBox>(*dialog, "cbPreview")->click();
    QVERIFY(dialog->PreviewTimer()->isActive());
    dialog->FlushPreview();
    QCOMPARE(probe(), kBlack);
    dialog->Cancel();
    QCOMPARE(probe(), kRed);
    QVERIFY(!mDoc->Imaga().Background().FlipPicUserH);
}

void TestContrast::previewBoxIsRemembered_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("after Применить") << true;
    QTest::newRow("after Отмена") << false;
}

void TestContrast::previewBoxIsRemembered()
{
    QFETCH(bool, apply);
    {
        auto dialog = open();
        control<QCheckBox>(*dialog, "cbPreview")->click();
        apply ? dialog->Apply() : dialog->Cancel();
    }
    // The default given here is true, so false can only come from what the window stored.
    QCOMPARE(mSettings->readBool(QStringLiteral("PreviewBCS"), true), false);
    auto dialog = open();
    QVERIFY(!dialog->PreviewOn());
    dialog->Cancel();
}

void TestContrast::sideWithoutPictureChangesNothing()
{
    // A solid fill has no picture for the sliders and flips to work on. Applying must then neither
    // alter the background nor add a record.
    mEditor->ChangeBackground(0, 0, [](TCardInfo &card, TBCBackground &bg) {
        card.BGType = bgSolid;
        bg.FillMode = bgSolid;
        card.BGColor1 = 0x00FF00; // green
    });
    const TBCBackground before = mDoc->Imaga().Background();
    const int steps0 = steps();
    auto dialog = open();
    control<QSlider>(*dialog, "tbTransparent")->setValue(100);
    dialog->FlushPreview();
    dialog->Apply();
    QVERIFY(mDoc->Imaga().Background() == before);
    QCOMPARE(steps(), steps0);
    QCOMPARE(probe(), 0xFF00FF00u);
}

void TestContrast::reverseSide()
{
    mDoc->CreateReverse();
    // The path of the face's picture from init() is reused, so the reverse shows the same red and
    // blue halves.
    const QString path = mDoc->Card(false).BGPictureUser;
    mEditor->ChangeBackground(1, 0, [&path](TCardInfo &card, TBCBackground &bg) {
        card.BGType = bgPicture;
        bg.FillMode = bgPicture;
        card.BGPictureUser = path;
        bg.PictureUser = path;
    });
    QCOMPARE(mDoc->Imagb()->Canvas().pixel(10, 600), kRed);
    const int steps0 = steps();
    // Built directly, because open() is tied to the face.
    TFormContrast dialog(*mEditor, 1, mSettings.get());
    control<QCheckBox>(dialog, "cbFlipH")->click();
    dialog.FlushPreview();
    QCOMPARE(mDoc->Imagb()->Canvas().pixel(10, 600), kBlue);
    dialog.Apply();
    QVERIFY(mDoc->Imagb()->Background().FlipPicUserH);
    // Still blue after applying: the previewed flip is kept and not turned a second time.
    QCOMPARE(mDoc->Imagb()->Canvas().pixel(10, 600), kBlue);
    // The face keeps its own look.
    QVERIFY(!mDoc->Imaga().Background().FlipPicUserH);
    QCOMPARE(probe(), kRed);
    QCOMPARE(steps(), steps0 + 1);
}

QTEST_MAIN(TestContrast)
#include "test_contrast.moc"
