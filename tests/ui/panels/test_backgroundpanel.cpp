// SPDX-License-Identifier: GPL-3.0-or-later
// The "Фон" tab: its controls write the shown side's background through the editor, one record per
// gesture, and loading it from a side writes and records nothing.
#include "panels/backgroundpanel.h"

#include "../quietwindow.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "editing/cardeditor.h"
#include "panels/colorswatch.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace vellumo;

namespace {

// Drives a real TBackgroundPanel over a fresh document and editor, then checks that four places
// agree after a gesture: the panel's controls, the side's TBCBackground, its TCardInfo and the
// painted canvas. The history's step count is compared around a gesture to show how many records
// it left. Typed and stepped numbers wait for a timer, so those tests call FlushPending before
// they read the card, while radios, swatches and the style list write at once. Dialogs are
// replaced by callbacks that answer from the fixture's fields. The last test takes the same
// settings through the main window, a saved project and a second window.
constexpr QRgb kRed = 0xFFFF0000;
// Canvas pixels read as 0xAARRGGBB, but the card keeps colours as 0x00BBGGRR. A test that picks
// kBlue therefore expects 0xFF0000 in the card and 0xFF0000FF on the canvas.
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

} // namespace

// The document, editor and panel are built anew by init() for every test, so step counts and fill
// kinds start from the same state. The temporary folder is the exception: it lives as long as the
// test object.
class TestBackgroundPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void frameWidthTyping_data();
    void frameWidthTyping();
    void marginTypingRealignsTexts();
    void leftTextStartsAtTheMargin();
    void upAndDownButtons();
    void numberCleaning_data();
    void numberCleaning();
    void loadingRecordsNothing();
    void shape2SwitchesToTwoColours();
    void fillRadios_data();
    void fillRadios();
    void styleList_data();
    void styleList();
    void ownPicture();
    void cancelledDialogsChangeNothing();
    void catalogueButtonsFollowTheirKind();
    void frameColourSwitchesTheFrameOn();
    void frameBox();
    void swatchApplied_data();
    void swatchApplied();
    void sliderDragIsOneRecord();
    void washAndFlips();
    void followsTheShownSide();
    void refreshesAfterUndo();
    void windowSavesAndReopens();

private:
    // The search matches both the object name and the class, so asking for a control as the wrong
    // type also gives null. The warning then tells which name was not found.
    template <class T> T *control(const char *name) const
    {
        T *found = mPanel->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }
    void type(const char *field, const QString &text);
    // Tests take this count after their preparation and compare it with the count after the
    // gesture, so records left by the preparation do not matter.
    int steps() const { return mEditor->History().StepCount(); }
    TTextLayer *addText(int page, int tag, TTextAlign align, double left = 300);
    // Side() takes a flag, not a page number: page 1 asks for the reverse, any other number for
    // the face.
    QRgb pixel(int page, int x, int y) const { return mDoc->Side(page == 1)->Canvas().pixel(x, y); }
    QString picture(const QString &name, QColor color);

    QTemporaryDir mDir;
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
    TBackgroundPanel *mPanel = nullptr;
    // An unset colour stands for a cancelled dialog. init() clears it, so a test that needs an
    // answer must set it before opening the dialog.
    std::optional<QColor> mNextColor;
    int mColorDialogs = 0;
    QString mNextFile;
    int mFileDialogs = 0;
};

void TestBackgroundPanel::init()
{
    // The brightness window keeps its preview box in the settings.
    QStandardPaths::setTestModeEnabled(true);
    // When a check in init() fails, Qt Test skips the test function, so no test runs without a
    // folder to write to.
    QVERIFY(mDir.isValid());
    mDoc = new TCardDocument;
    mEditor = new TCardEditor(*mDoc);
    // The history is started before the panel exists, so the tests count from a history that
    // already has its beginning.
    mEditor->NewHistory();
    mPanel = new TBackgroundPanel;
    mNextColor.reset();
    mColorDialogs = mFileDialogs = 0;
    mNextFile.clear();
    // The callback ignores the colour and parent it is given. It counts the call, which lets a
    // test tell a cancelled dialog from one that was never opened.
    mPanel->setColorDialog([this](const QColor &, QWidget *) {
        ++mColorDialogs;
        return mNextColor;
    });
    mPanel->setOpenPictureDialog([this](QWidget *) {
        ++mFileDialogs;
        return mNextFile;
    });
    // The dialog callbacks are in place before the panel gets its editor, so no gesture can reach
    // a real dialog that would wait for a user.
    mPanel->setEditor(mEditor);
    mPanel->resize(320, 700);
    // isVisible() is true only when the parents are shown too, so the visibility checks would fail
    // on a panel that was never shown.
    mPanel->show();
}

void TestBackgroundPanel::cleanup()
{
    // Deleted in the reverse order of creation: the panel was given the editor, and the editor was
    // built on the document, so neither outlives what it refers to.
    delete mPanel;
    delete mEditor;
    delete mDoc;
}

// Sends real key presses to the line edit inside the spin box, so the panel reacts after each
// character as it does for a user. The value is still waiting for the timer when this returns.
void TestBackgroundPanel::type(const char *field, const QString &text)
{
    auto *box = control<QAbstractSpinBox>(field);
    QVERIFY(box);
    QLineEdit *edit = box->findChild<QLineEdit *>();
    QVERIFY(edit);
    // Selecting the old text makes the first key replace it. Without this, typing 7 over a 3 would
    // give 37 or 73.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The alignment is set after the text is created, so the text stays at the given left position
// until a margin change moves it.
TTextLayer *TestBackgroundPanel::addText(int page, int tag, TTextAlign align, double left)
{
    TTextLayer *text = CreateTextXY(*mDoc->Side(page == 1), left, tag, QStringLiteral("Визитка"), 300);
    text->setPageTextAlign(align);
    return text;
}

QString TestBackgroundPanel::picture(const QString &name, QColor color)
{
    // One flat colour makes the pixel checks independent of how the 40 by 20 picture is scaled or
    // cropped to fill the canvas.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    const QString path = mDir.filePath(name);
    // The image format follows from the file suffix. The callers pass .png names, and PNG keeps
    // colours exactly, which the pixel comparisons need.
    image.save(path);
    return path;
}

void TestBackgroundPanel::frameWidthTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("widthMm");
    // Limits apply while typing: 2 is accepted, then 20 is over the bound of 15 and the field
    // itself changes to 15.
    QTest::newRow("20 gives 15") << "20"
                                 << "15" << 15;
    // The minus alone is left standing, as numberCleaning shows. Once the 3 follows, the negative
    // number becomes 0.
    QTest::newRow("-3 gives 0") << "-3"
                                << "0" << 0;
    QTest::newRow("7 stays") << "7"
                             << "7" << 7;
    QTest::newRow("150 gives 15") << "150"
                                  << "15" << 15;
    QTest::newRow("0") << "0"
                       << "0" << 0;
}

void TestBackgroundPanel::frameWidthTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, widthMm);
    const int before = steps();
    type("sEdit1", typed);
    QCOMPARE(control<QAbstractSpinBox>("sEdit1")->findChild<QLineEdit *>()->text(), shown);
    // Typing a width switches the frame on; the side follows when the timer fires.
    QVERIFY(control<QCheckBox>("UseFrame")->isChecked());
    // The field already shows the corrected number here, but the history must not have grown: a
    // two-digit width would otherwise leave a record for each digit.
    QCOMPARE(steps(), before);
    mPanel->FlushPending();
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mEditor->History().Action(), asSideChange);
    // Changed() tells which part of the side a record touched. In these tests the fill gives 0,
    // the frame 1 and the margin 2.
    QCOMPARE(mEditor->History().Changed(), 1);
    const TBCBackground &bg = mDoc->Imaga().Background();
    QVERIFY(bg.Frame);
    QCOMPARE(bg.FrameWidth, widthMm);
    // The frame is kept twice, in the side's background and in the card's data, and both must
    // carry the same width and the same switch.
    QCOMPARE(mDoc->CardA().FrameSize, widthMm);
    QVERIFY(mDoc->CardA().UseFrame);
}

// Puts one text of each alignment on the face and changes the margin once. Left and right texts
// follow the margin, a centred one depends on the canvas width alone, and one without alignment
// stays where it is.
void TestBackgroundPanel::marginTypingRealignsTexts()
{
    TTextLayer *left = addText(0, 10, taLeft);
    TTextLayer *right = addText(0, 15, taRight);
    TTextLayer *centre = addText(0, 21, taCenter);
    TTextLayer *free = addText(0, 22, taNone, 555);
    const int before = steps();
    type("sEdit5", QStringLiteral("80"));
    // The margin has its own upper bound, 50 mm, so 80 is cut to 50 in the field just as the frame
    // width is cut to 15.
    QCOMPARE(control<QAbstractSpinBox>("sEdit5")->findChild<QLineEdit *>()->text(), QStringLiteral("50"));
    mPanel->FlushPending();
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mEditor->History().Changed(), 2);
    QCOMPARE(mDoc->CardA().Borders, 50.0);
    // 50 mm at 600 pixels per inch: round(50 / 25.4 * 600) = 1181.
    QCOMPARE(left->Location().left(), 1181.0);
    // A right-aligned text is placed by its right edge: 2122 - 1181 = 941 is where it must end,
    // and its own width is taken off to get the left position.
    QCOMPARE(right->Location().left(), 2122.0 - 1181 - right->Bitmap().width());
    // nearbyint rounds a half to the even number in the default rounding mode. A text 501 pixels
    // wide gives 1621 / 2 = 810.5 and so starts at 810, not 811.
    QCOMPARE(centre->Location().left(), std::nearbyint((2122 - centre->Bitmap().width()) / 2.0));
    QCOMPARE(free->Location().left(), 555.0);
}

// The text starts far from the margin, at 900, so the first change must pull it in. The second
// change, to a smaller margin, shows that the position is computed afresh from the margin and not
// shifted from the last one.
void TestBackgroundPanel::leftTextStartsAtTheMargin()
{
    TTextLayer *text = addText(0, 10, taLeft, 900);
    type("sEdit5", QStringLiteral("7"));
    mPanel->FlushPending();
    QCOMPARE(text->Location().left(), 165.0); // round(7 / 25.4 * 600)
    type("sEdit5", QStringLiteral("3"));
    mPanel->FlushPending();
    // With a bleed of 0 nothing is added to the margin, so the expected position is just round(3 /
    // 25.4 * 600) = round(70.87) = 71.
    QCOMPARE(mDoc->Geometry().bleedMm, 0);
    QCOMPARE(text->Location().left(), 71.0);
}

void TestBackgroundPanel::upAndDownButtons()
{
    TTextLayer *text = addText(0, 10, taLeft, 900);
    auto *margin = control<QAbstractSpinBox>("sEdit5");
    const int before = steps();
    // Two steps before the timer fires must merge into one record. Ending at 5 also shows that a
    // new card starts with a margin of 3.
    margin->stepBy(1);
    margin->stepBy(1);
    QCOMPARE(margin->findChild<QLineEdit *>()->text(), QStringLiteral("5"));
    mPanel->FlushPending();
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mDoc->CardA().Borders, 5.0);
    QCOMPARE(text->Location().left(), 118.0); // round(5 / 25.4 * 600)
    // Down stops at 0.
    for (int i = 0; i < 8; ++i)
        margin->stepBy(-1);
    // Eight steps down from 5 would reach -3. The last three have no effect, and the text ends at
    // the canvas edge.
    mPanel->FlushPending();
    QCOMPARE(mDoc->CardA().Borders, 0.0);
    QCOMPARE(text->Location().left(), 0.0);
}

// Each row gives the raw text, the text after cleaning and the number after the range is applied,
// because the two stages correct different things.
void TestBackgroundPanel::numberCleaning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<int>("value"); // -1: none
    QTest::newRow("negative") << "-3"
                              << "0" << 0;
    // A lone minus may be the start of a number, so it is neither removed nor turned into 0, and
    // it yields no value yet.
    QTest::newRow("lone minus waits") << "-"
                                      << "-" << -1;
    QTest::newRow("letters dropped") << "1x2"
                                     << "12" << 12;
    QTest::newRow("empty") << ""
                           << "0" << 0;
    // Cleaning leaves the separator in the text, and the value is the whole part: 2.5 gives 2.
    QTest::newRow("separators kept") << "2.5"
                                     << "2.5" << 2;
    // Cleaning knows no upper bound, so 99 passes through it unchanged. RangeValue then cuts it to
    // 15.
    QTest::newRow("above the bound") << "99"
                                     << "99" << 15;
}

void TestBackgroundPanel::numberCleaning()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QFETCH(int, value);
    QCOMPARE(TBackgroundPanel::CleanNumber(text), cleaned);
    const auto ranged = TBackgroundPanel::RangeValue(cleaned, 0, 15);
    // -1 lies outside the range 0 to 15, so it cannot be mistaken for a real result when there is
    // no value.
    QCOMPARE(ranged.value_or(-1), value);
}

void TestBackgroundPanel::loadingRecordsNothing()
{
    TBCBackground &bg = mDoc->Imaga().Background();
    TCardInfo &card = mDoc->CardA();
    // The values are written straight into the document, past the editor, and into both the
    // background and the card data. The two must match, or loading would have a difference to
    // settle.
    bg.FillMode = bgTwoColors;
    card.BGType = bgTwoColors;
    bg.Color1 = card.BGColor1 = 0x0000FF;
    bg.Color2 = card.BGColor2 = 0xFF0000;
    bg.ColorFillStyle = card.BGStyle = 7;
    bg.Frame = card.UseFrame = true;
    bg.FrameWidth = card.FrameSize = 4;
    card.Borders = 12;
    // Whole copies are compared afterwards, so a field the panel changes by accident is caught
    // even if no line here names it.
    const TBCBackground bgBefore = bg;
    const TCardInfo cardBefore = card;
    const int before = steps();
    QSignalSpy changes(mEditor, &TCardEditor::changed);

    // Setting controls from code emits the same kind of signals as a user's change. Loading has to
    // keep those from being taken as gestures, or showing a side would alter it.
    mPanel->SetBCBackgroundPanel(0);

    QCOMPARE(steps(), before);
    QCOMPARE(changes.count(), 0);
    QVERIFY(!mDoc->ProjectModified());
    QVERIFY(mDoc->Imaga().Background() == bgBefore);
    QVERIFY(mDoc->CardA() == cardBefore);
    QCOMPARE(mPanel->FillKind(), bgTwoColors);
    QVERIFY(control<QRadioButton>("vbTwoColor")->isChecked());
    QVERIFY(!control<QRadioButton>("vbSolid")->isChecked());
    QCOMPARE(control<QComboBox>("vbTwoKind")->currentIndex(), 7);
    QVERIFY(control<QComboBox>("vbTwoKind")->isEnabled());
    QVERIFY(control<QCheckBox>("UseFrame")->isChecked());
    QCOMPARE(control<QAbstractSpinBox>("sEdit1")->findChild<QLineEdit *>()->text(), QStringLiteral("4"));
    QCOMPARE(control<QAbstractSpinBox>("sEdit5")->findChild<QLineEdit *>()->text(), QStringLiteral("12"));
    QVERIFY(!control<QWidget>("Shape1")->isVisible());
    QVERIFY(control<QWidget>("Shape2")->isVisible());
}

// Choosing the first of the two colours while the fill is a single colour must also change the
// fill kind, and both changes belong to one record.
void TestBackgroundPanel::shape2SwitchesToTwoColours()
{
    QCOMPARE(mPanel->FillKind(), bgSolid);
    mNextColor = QColor(kRed);
    const int before = steps();
    control<TKDShape>("Shape2")->Choose();
    QCOMPARE(mColorDialogs, 1);
    QCOMPARE(mPanel->FillKind(), bgTwoColors);
    QVERIFY(control<QRadioButton>("vbTwoColor")->isChecked());
    QCOMPARE(mDoc->CardA().BGType, int(bgTwoColors));
    QCOMPARE(mDoc->Imaga().Background().FillMode, bgTwoColors);
    QCOMPARE(mDoc->CardA().BGColor1, 0x0000FF); // red as 0x00BBGGRR
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mEditor->History().Changed(), 0);
    // Style 0 splits 1:1: the red half on the left.
    QCOMPARE(pixel(0, 10, 10), kRed);
    // 2122 / 2 = 1061, so columns 0 to 1060 are red and 1061 is the first of the other half. The
    // second colour was never chosen here, hence the check that it is merely not red.
    QCOMPARE(pixel(0, 1060, 600), kRed);
    QVERIFY(pixel(0, 1061, 600) != kRed);
}

void TestBackgroundPanel::fillRadios_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("kind");
    QTest::newRow("one colour") << "vbSolid" << int(bgSolid);
    QTest::newRow("two colours") << "vbTwoColor" << int(bgTwoColors);
    QTest::newRow("texture") << "vbTexture" << int(bgTexture);
    QTest::newRow("ready picture") << "vbReady" << int(bgPictureIn);
    QTest::newRow("own picture") << "vbFile" << int(bgPicture);
}

void TestBackgroundPanel::fillRadios()
{
    QFETCH(QString, radio);
    QFETCH(int, kind);
    // Start from another kind so that every row changes something.
    const TFillMode start = kind == bgTwoColors ? bgSolid : bgTwoColors;
    // Counting starts after this click. For the two-colour row it picks the kind the panel already
    // has, and for the other rows it moves the panel away from its initial single colour.
    control<QRadioButton>(start == bgSolid ? "vbSolid" : "vbTwoColor")->click();
    const int before = steps();
    control<QRadioButton>(radio.toLatin1().constData())->click();
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mEditor->History().Action(), asSideChange);
    QCOMPARE(int(mDoc->Imaga().Background().FillMode), kind);
    QCOMPARE(mDoc->CardA().BGType, kind);
    QCOMPARE(int(mPanel->FillKind()), kind);
    // Exactly one radio may be checked, so the loop also looks at the four that were not clicked.
    for (const char *name : {"vbSolid", "vbTwoColor", "vbTexture", "vbReady", "vbFile"})
        QCOMPARE(control<QRadioButton>(name)->isChecked(), radio == QLatin1String(name));
    // Only the chosen kind's controls show.
    QCOMPARE(control<QWidget>("Shape1")->isVisible(), kind == bgSolid);
    QCOMPARE(control<QWidget>("vbTwoKind")->isVisible(), kind == bgTwoColors);
    QCOMPARE(control<QWidget>("ButtonSelectUserImage")->isVisible(), kind == bgPicture);
    QCOMPARE(control<QWidget>("ButtonSelectUserImage")->isEnabled(), kind == bgPicture);
    QCOMPARE(control<QWidget>("BtnUserImageStg")->isVisible(), kind == bgPicture);
    QCOMPARE(control<QWidget>("BtnTextureFonStg")->isVisible(), kind == bgTexture);
    // A picture kind without a picture paints white.
    if (kind >= bgTexture)
        QCOMPARE(pixel(0, 500, 500), kWhite);
}

void TestBackgroundPanel::styleList_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("split"); // first pixel in colour 2 on a 2122-pixel canvas
    QTest::newRow("split 1:1") << 0 << 1061;
    // The first colour takes two of three parts: round(2122 / 3 * 2) = round(1414.67) = 1415. The
    // 3:2 row gives it one part of three, round(707.33) = 707.
    QTest::newRow("split 2:3") << 1 << 1415;
    QTest::newRow("split 3:2") << 2 << 707;
    QTest::newRow("split 3:4") << 3 << 1592; // round(2122 / 4 * 3) = round(1591.5), to even
    // One part of four is 530.5, which goes to the even 530.
    QTest::newRow("split 4:3") << 4 << 530;
}

// Sets red and blue first, then picks a style and checks the two pixels on either side of the
// expected border, so an error of one column is noticed.
void TestBackgroundPanel::styleList()
{
    QFETCH(int, style);
    QFETCH(int, split);
    mNextColor = QColor(kRed);
    control<TKDShape>("Shape2")->Choose();
    mNextColor = QColor(kBlue);
    control<TKDShape>("Shape3")->Choose();
    const int before = steps();
    auto *list = control<QComboBox>("vbTwoKind");
    QCOMPARE(list->count(), 12);
    // Setting a combo box to its current index emits no signal, so the row for style 0 first moves
    // to style 1. That detour may leave a record of its own, which is why the step check below
    // asks for more than before and not for exactly one.
    if (style == list->currentIndex())
        list->setCurrentIndex(style + 1);
    list->setCurrentIndex(style);
    QCOMPARE(mDoc->CardA().BGStyle, style);
    QCOMPARE(mDoc->Imaga().Background().ColorFillStyle, style);
    QCOMPARE(mEditor->History().Action(), asSideChange);
    QVERIFY(steps() > before);
    QCOMPARE(pixel(0, split - 1, 300), kRed);
    QCOMPARE(pixel(0, split, 300), kBlue);
}

void TestBackgroundPanel::ownPicture()
{
    // The picture button is enabled only while the own-picture kind is chosen, and click() on a
    // disabled button does nothing.
    control<QRadioButton>("vbFile")->click();
    mNextFile = picture(QStringLiteral("own.png"), QColor(kBlue));
    const int before = steps();
    control<QToolButton>("ButtonSelectUserImage")->click();
    QCOMPARE(mFileDialogs, 1);
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mDoc->CardA().BGPictureUser, mNextFile);
    QCOMPARE(mDoc->Imaga().Background().PictureUser, mNextFile);
    QCOMPARE(pixel(0, 1000, 600), kBlue);
    // Another kind and back keeps the picture.
    control<QRadioButton>("vbSolid")->click();
    // White is the single colour of a new card. The picture's path stays in the background
    // meanwhile, so returning to this kind needs no second file dialog.
    QCOMPARE(pixel(0, 1000, 600), kWhite);
    control<QRadioButton>("vbFile")->click();
    QCOMPARE(pixel(0, 1000, 600), kBlue);
}

// With no answers set, both callbacks report a cancelled choice. A cancelled colour must not
// switch the fill to two colours or the frame on, although an accepted one does.
void TestBackgroundPanel::cancelledDialogsChangeNothing()
{
    control<QRadioButton>("vbFile")->click();
    const TBCBackground bg = mDoc->Imaga().Background();
    const int before = steps();
    control<QToolButton>("ButtonSelectUserImage")->click();
    control<TKDShape>("Shape2")->Choose();
    control<TKDShape>("FrameCol")->Choose();
    // The counters prove that the dialogs were really asked, one for the file and two for the
    // colours. Otherwise the unchanged document would prove nothing.
    QCOMPARE(mFileDialogs, 1);
    QCOMPARE(mColorDialogs, 2);
    QCOMPARE(steps(), before);
    QVERIFY(mDoc->Imaga().Background() == bg);
    QCOMPARE(mPanel->FillKind(), bgPicture);
}

void TestBackgroundPanel::catalogueButtonsFollowTheirKind()
{
    control<QRadioButton>("vbTexture")->click();
    QVERIFY(control<QWidget>("Seltexture")->isVisible());
    QVERIFY(control<QWidget>("Seltexture")->isEnabled());
    QVERIFY(control<QWidget>("BtnTextureFonStg")->isEnabled());
    // The catalogue button of the kind that is not chosen stays disabled, so a texture cannot be
    // picked while ready pictures are on, nor the other way round.
    QVERIFY(!control<QWidget>("SelPict")->isEnabled());
    control<QRadioButton>("vbReady")->click();
    QVERIFY(control<QWidget>("SelPict")->isVisible());
    QVERIFY(control<QWidget>("SelPict")->isEnabled());
    QVERIFY(!control<QWidget>("Seltexture")->isEnabled());
}

void TestBackgroundPanel::frameColourSwitchesTheFrameOn()
{
    mPanel->ChooseColor(TBackgroundPanel::Swatch::Frame, QColor(kRed));
    QVERIFY(control<QCheckBox>("UseFrame")->isChecked());
    QCOMPARE(mEditor->History().Changed(), 1);
    QVERIFY(mDoc->CardA().UseFrame);
    QCOMPARE(mDoc->CardA().FrameColor, 0x0000FF);
    // A new card had no frame width: switched on, the frame is 1 mm, 25 pixels at 600 pixels per inch
    // without bleed.
    QCOMPARE(mDoc->CardA().FrameSize, 1);
    QCOMPARE(mDoc->Imaga().Background().FrameWidth, 1);
    QCOMPARE(control<QAbstractSpinBox>("sEdit1")->findChild<QLineEdit *>()->text(), QStringLiteral("1"));
    // The checks fit a thickness of round(1 / 25.4 * 600) + 1 = 25 pixels, columns 0 to 24. The
    // same sum gives one pixel for a width of 0.
    QCOMPARE(pixel(0, 24, 600), kRed);
    QCOMPARE(pixel(0, 25, 600), kWhite);
    // The right side mirrors the left from the last column, 2121: column 2097 is the innermost red
    // one and 2096 is already background.
    QCOMPARE(pixel(0, 2121 - 24, 600), kRed);
    QCOMPARE(pixel(0, 2121 - 25, 600), kWhite);
    QVERIFY(control<QWidget>("FrameCol")->isVisible());
    // A width of 0 the user types stays: one line of pixels.
    type("sEdit1", QStringLiteral("0"));
    mPanel->FlushPending();
    QCOMPARE(mDoc->CardA().FrameSize, 0);
    QCOMPARE(pixel(0, 0, 600), kRed);
    QCOMPARE(pixel(0, 1, 600), kWhite);
}

void TestBackgroundPanel::frameBox()
{
    const int before = steps();
    control<QCheckBox>("UseFrame")->click();
    // Ticking the box sets both the switch and the first width, yet undo must take them back
    // together, so a single record is expected.
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mEditor->History().Changed(), 1);
    QVERIFY(mDoc->Imaga().Background().Frame);
    QVERIFY(control<QWidget>("sEdit1")->isVisible());
    // First ticked on a card without a frame width: 1 mm, in the field and on the card, one record.
    QCOMPARE(control<QAbstractSpinBox>("sEdit1")->findChild<QLineEdit *>()->text(), QStringLiteral("1"));
    QCOMPARE(mDoc->Imaga().Background().FrameWidth, 1);
    QCOMPARE(mDoc->CardA().FrameSize, 1);
    control<QCheckBox>("UseFrame")->click();
    QVERIFY(!mDoc->Imaga().Background().Frame);
    QVERIFY(!control<QWidget>("sEdit1")->isVisible());
    QCOMPARE(steps(), before + 2);
    // A width the user chose stays when the frame is ticked again.
    type("sEdit1", QStringLiteral("4"));
    mPanel->FlushPending();
    QVERIFY(mDoc->Imaga().Background().Frame);
    // Off and on again. The 1 mm default applies only when there is no width yet, so the 4 must
    // survive.
    control<QCheckBox>("UseFrame")->click();
    control<QCheckBox>("UseFrame")->click();
    QVERIFY(mDoc->Imaga().Background().Frame);
    QCOMPARE(mDoc->Imaga().Background().FrameWidth, 4);
}

// Each row names a swatch, the part its record touches, the fill kind afterwards and whether the
// frame ends up on.
void TestBackgroundPanel::swatchApplied_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("frame");
    QTest::newRow("one colour from two") << "Shape1" << 0 << int(bgSolid) << false;
    QTest::newRow("second colour from one") << "Shape3" << 0 << int(bgTwoColors) << false;
    QTest::newRow("frame colour") << "FrameCol" << 1 << int(bgTwoColors) << true;
}

// What the eyedropper does at its end: the swatch takes the colour and reports it as chosen.
void TestBackgroundPanel::swatchApplied()
{
    QFETCH(QString, swatch);
    QFETCH(int, part);
    QFETCH(int, kind);
    QFETCH(bool, frame);
    // Shape1 needs a two-colour start so that its switch to a single colour is a real change.
    // Shape3 has to start from the single colour a new card has, so it is left out.
    if (swatch != u"Shape3")
        control<QRadioButton>("vbTwoColor")->click();
    const int before = steps();
    // Apply() hands the colour over without asking for it, so the dialog counter must still be 0
    // at the end.
    control<TKDShape>(swatch.toLatin1().constData())->Apply(QColor(kRed));
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mEditor->History().Changed(), part);
    QCOMPARE(int(mPanel->FillKind()), kind);
    QCOMPARE(mDoc->CardA().BGType, kind);
    QCOMPARE(mDoc->CardA().UseFrame, frame);
    if (swatch == u"Shape1")
        QCOMPARE(mDoc->CardA().BGColor1, 0x0000FF);
    if (swatch == u"Shape3")
        QCOMPARE(mDoc->CardA().BGColor2, 0x0000FF);
    if (frame)
        QCOMPARE(mDoc->CardA().FrameColor, 0x0000FF);
    QCOMPARE(mColorDialogs, 0);
}

void TestBackgroundPanel::sliderDragIsOneRecord()
{
    // Mid grey differs from white and from black, so a white pixel at the end can only come from
    // the adjustment.
    mNextFile = picture(QStringLiteral("grey.png"), QColor(128, 128, 128));
    control<QRadioButton>("vbFile")->click();
    control<QToolButton>("ButtonSelectUserImage")->click();
    const int before = steps();
    // The brightness button opens the adjustments; the slider moves through several values before
    // "Применить".
    int shown = 0;
    // The runner stands in for showing the window: it works the controls directly and returns the
    // result code. Without a slider it answers Rejected, so the record count below fails as well.
    mPanel->setDialogRunner([&shown](QDialog &dialog) {
        ++shown;
        auto *slider = dialog.findChild<QSlider *>(QStringLiteral("tbTransparent"));
        if (!slider)
            return int(QDialog::Rejected);
        // Four values pass through the slider, but the window counts as one gesture and is
        // recorded when accepted.
        for (int value : {45, 30, 10, 0})
            slider->setValue(value);
        return int(QDialog::Accepted);
    });
    control<QToolButton>("BtnUserImageStg")->click();
    QCOMPARE(shown, 1);
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mDoc->Imaga().Background().BCSPictureUser.Transparent, 0);
    // Transparency 0 washes the picture to white.
    QCOMPARE(pixel(0, 700, 700), kWhite);
    mEditor->Undo();
    // One undo returns to 50, the value before the window was opened, and not to 10, the slider's
    // last stop on the way.
    QCOMPARE(mDoc->Imaga().Background().BCSPictureUser.Transparent, 50);
}

void TestBackgroundPanel::washAndFlips()
{
    // Red on the left and blue on the right, so a horizontal flip shows as a change of colour at
    // one fixed pixel.
    QImage half(40, 20, QImage::Format_RGB32);
    half.fill(QColor(kRed));
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 40; ++x)
            half.setPixel(x, y, kBlue);
    }
    mNextFile = mDir.filePath(QStringLiteral("half.png"));
    half.save(mNextFile);
    control<QRadioButton>("vbFile")->click();
    control<QToolButton>("ButtonSelectUserImage")->click();
    QCOMPARE(pixel(0, 10, 600), kRed);
    // Each run of the window does what `step` says with it and is applied or cancelled.
    std::function<int(QDialog &)> step;
    // `step` is captured by reference, so assigning a new function changes what the next run does.
    // It must hold a function before an adjustment button is clicked, since calling an empty
    // std::function throws.
    mPanel->setDialogRunner([&step](QDialog &dialog) { return step(dialog); });
    auto slider = [](QDialog &dialog) {
        return dialog.findChild<QSlider *>(QStringLiteral("tbTransparent"));
    };
    auto flipH = [](QDialog &dialog) { return dialog.findChild<QCheckBox *>(QStringLiteral("cbFlipH")); };

    const int before = steps();
    step = [&](QDialog &dialog) {
        flipH(dialog)->click();
        return int(QDialog::Accepted);
    };
    control<QToolButton>("BtnUserImageStg")->click();
    QCOMPARE(steps(), before + 1);
    QVERIFY(mDoc->Imaga().Background().FlipPicUserH);
    QCOMPARE(pixel(0, 10, 600), kBlue);
    step = [&](QDialog &dialog) {
        // 100 is the opposite end from the wash to white: the picture turns black. The flip from
        // the run before is still in force.
        slider(dialog)->setValue(100);
        return int(QDialog::Accepted);
    };
    control<QToolButton>("BtnUserImageStg")->click();
    QCOMPARE(steps(), before + 2);
    QCOMPARE(pixel(0, 10, 600), kBlack);

    // Each picture kind keeps its own adjustments.
    control<QRadioButton>("vbTexture")->click();
    // Both start with values the texture must not have, so the checks fail if the window is never
    // run.
    int value = -1;
    bool flipped = true;
    step = [&](QDialog &dialog) {
        value = slider(dialog)->value();
        flipped = flipH(dialog)->isChecked();
        // Rejecting lets the test read the controls without leaving a change or a record behind.
        return int(QDialog::Rejected);
    };
    control<QToolButton>("BtnTextureFonStg")->click();
    QCOMPARE(value, 50);
    QVERIFY(!flipped);
    control<QRadioButton>("vbFile")->click();
    control<QToolButton>("BtnUserImageStg")->click();
    // The values set for the own picture return after the visit to the texture's window, which
    // showed its neutral 50 and no flip.
    QCOMPARE(value, 100);
    QVERIFY(flipped);
    step = [&](QDialog &dialog) {
        // Reset must clear the flip along with the slider values, so the left pixel is red once
        // more.
        dialog.findChild<QPushButton *>(QStringLiteral("btnReset"))->click();
        return int(QDialog::Accepted);
    };
    control<QToolButton>("BtnUserImageStg")->click();
    QCOMPARE(mDoc->Imaga().Background().BCSPictureUser, TBCS{});
    QVERIFY(!mDoc->Imaga().Background().FlipPicUserH);
    QCOMPARE(pixel(0, 10, 600), kRed);
}

void TestBackgroundPanel::followsTheShownSide()
{
    mDoc->CreateReverse();
    TPageBC *reverse = mDoc->Imagb();
    // The reverse is prepared directly in the document, so the panel knows nothing of it until it
    // is loaded again.
    reverse->Background().FillMode = bgTwoColors;
    mDoc->CardB().BGType = bgTwoColors;
    mDoc->CardB().Borders = 9;
    mEditor->setShownPage(1);
    // Without an argument the panel loads the side the editor shows, so setShownPage has to come
    // first.
    mPanel->SetBCBackgroundPanel();
    QCOMPARE(mPanel->Page(), 1);
    QCOMPARE(mPanel->FillKind(), bgTwoColors);
    QCOMPARE(control<QAbstractSpinBox>("sEdit5")->findChild<QLineEdit *>()->text(), QStringLiteral("9"));

    // A copy of the face's background is kept, because a change aimed at the reverse must leave
    // every part of it alone.
    const TBCBackground face = mDoc->Imaga().Background();
    mPanel->ChooseColor(TBackgroundPanel::Swatch::Fill, QColor(kRed));
    QCOMPARE(mDoc->CardB().BGType, int(bgSolid));
    QCOMPARE(pixel(1, 100, 100), kRed);
    QVERIFY(mDoc->Imaga().Background() == face);
    QCOMPARE(pixel(0, 100, 100), kWhite);

    // A width typed on the reverse goes to the reverse even when the face is shown before the timer.
    type("sEdit1", QStringLiteral("2"));
    mEditor->setShownPage(0);
    // FlushPending is not called here. Switching sides has to write the waiting 2 mm to the
    // reverse before the fields are filled from the face, or the width would be lost or land on
    // the wrong side.
    mPanel->SetBCBackgroundPanel();
    QCOMPARE(mPanel->Page(), 0);
    QCOMPARE(mDoc->Imagb()->Background().FrameWidth, 2);
    QVERIFY(!mDoc->Imaga().Background().Frame);
    QVERIFY(!control<QCheckBox>("UseFrame")->isChecked());
}

// The panel is not reloaded by hand after undo or redo: it has to notice the editor's change
// itself and set its radios again.
void TestBackgroundPanel::refreshesAfterUndo()
{
    control<QRadioButton>("vbTwoColor")->click();
    QCOMPARE(mPanel->FillKind(), bgTwoColors);
    mEditor->Undo();
    QCOMPARE(mPanel->FillKind(), bgSolid);
    QVERIFY(control<QRadioButton>("vbSolid")->isChecked());
    mEditor->Redo();
    QCOMPARE(mPanel->FillKind(), bgTwoColors);
}

void TestBackgroundPanel::windowSavesAndReopens()
{
    QStringList messages;
    const QString project = mDir.filePath(QStringLiteral("two.prgi"));
    {
        // The first window is destroyed at the end of this block, so what the second one shows can
        // only have come from the saved project.
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
        auto *panel = window->findChild<TBackgroundPanel *>(QStringLiteral("tabBackground"));
        QVERIFY(panel);
        panel->ChooseColor(TBackgroundPanel::Swatch::First, QColor(kRed));
        panel->ChooseColor(TBackgroundPanel::Swatch::Second, QColor(kBlue));
        // Index 1 is the 2:3 split, whose border lies between columns 1414 and 1415. The reopened
        // card is checked at those two columns.
        panel->findChild<QComboBox *>(QStringLiteral("vbTwoKind"))->setCurrentIndex(1);
        window->setSaveNameChooser([&](const QString &) { return project; });
        QVERIFY(window->SaveProjAs());
    }
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    QVERIFY(window->LoadProj(project));
    auto *panel = window->findChild<TBackgroundPanel *>(QStringLiteral("tabBackground"));
    QCOMPARE(panel->FillKind(), bgTwoColors);
    QCOMPARE(panel->findChild<QComboBox *>(QStringLiteral("vbTwoKind"))->currentIndex(), 1);
    QCOMPARE(window->Imaga()->Canvas().pixel(1414, 300), kRed);
    QCOMPARE(window->Imaga()->Canvas().pixel(1415, 300), kBlue);
    // The list was passed to both windows, so this covers saving as well as loading.
    QVERIFY(messages.isEmpty());
}

// The class with Q_OBJECT stands in this .cpp, so its moc output has to be included after the
// class, as the next line does.
QTEST_MAIN(TestBackgroundPanel)
#include "test_backgroundpanel.moc"
