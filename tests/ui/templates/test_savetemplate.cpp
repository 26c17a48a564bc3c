// SPDX-License-Identifier: GPL-3.0-or-later
// Own templates from the main window: "Сохранить как шаблон" with the side dialog and the message, the
// card's modified flag kept, the template found again under "Мои шаблоны" and deleted there; a template
// of the other orientation on a two-sided card asks before turning both sides.
#include "app/mainwindow.h"
#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/pagebc.h"
#include "templates/savebctemplate.h"
#include "templates/vistemps.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"
#include "../quietwindow.h"
#include "templates/cardkeywords.h"
#include "../../testlists.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;
using namespace Qt::Literals::StringLiterals;

namespace {

} // namespace

// Drives a real main window through its menu actions and checks what saving and applying card
// templates leaves on disk and in the card. Before each row init makes a temporary folder, a
// window over it and a runner that answers dialogs in code: mSides decides the side dialog,
// information boxes are logged in mInformation, and other dialogs go to mOtherDialogs, which a
// test sets before it triggers an action. Trigger finds an action by object name, and the tests
// then compare files, logged texts and the document. cleanup deletes the window while its folder
// still exists.
class TestSaveTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveAsTemplate_data();
    void saveAsTemplate();
    void savedTemplateFoundAndDeleted();
    void otherOrientationOnTwoSidedCardAsks_data();
    void otherOrientationOnTwoSidedCardAsks();
    void browserOpensOnTheCardsKindAndLastCategory();
    void failedSaveSpeaksOfTheTemplate();

private:
    void Trigger(const char *action);
    // Ends with a slash, so file names can be appended directly; failedSaveSpeaksOfTheTemplate
    // chops that slash off to get the path of the folder itself.
    QString Own() const { return mDir->path() + u"/user/Data/Templates/Z-Custom/"_s; }

    // A fresh folder for every row.
    std::unique_ptr<QTemporaryDir> mDir;
    QStringList mMessages;
    QStringList mInformation;
    MainWindow *mWindow = nullptr;
    // How the side dialog is answered: -1 cancel, else the toggles to click (1 face, 2 reverse).
    int mSides = 3;
    // Its return value becomes the dialog's result code. While it is empty, the runner rejects
    // dialogs it doesn't know.
    std::function<int(QDialog &)> mOtherDialogs;
};

void TestSaveTemplate::init()
{
    // Assigning the new folder removes the one of the previous row, which is possible here because
    // cleanup has already deleted the window that used it.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mMessages.clear();
    mInformation.clear();
    // The function left by an earlier row may hold references to that row's locals, which no
    // longer exist, so it is dropped before a new window can call it.
    mOtherDialogs = {};
    mWindow = MakeQuietWindow(QDir(mDir->path()), mMessages);
    mWindow->setDialogRunner([this](QDialog &dialog) {
        // Rejecting when a toggle is already on makes a wrong starting state visible: the "both
        // sides" row then finds no files and fails.
        if (auto *sides = qobject_cast<TfrmSaveBCTemplate *>(&dialog)) {
            // Both toggles start unchecked.
            if (sides->KeepFace() || sides->KeepReverse())
                return int(QDialog::Rejected);
            // Has to come before the bit tests: -1 has all bits set, so mSides & 1 and mSides & 2
            // would both hold and a cancel would save both sides.
            if (mSides < 0)
                return int(QDialog::Rejected);
            if (mSides & 1)
                QTest::mouseClick(sides->FaceToggle(), Qt::LeftButton);
            if (mSides & 2)
                QTest::mouseClick(sides->ReverseToggle(), Qt::LeftButton);
            sides->SaveButton()->click();
            return sides->result();
        }
        // A box with another icon is logged with a text that matches no caption, so the comparison
        // of mInformation fails instead of the box passing unnoticed.
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            // An information message, not a warning.
            mInformation << (box->icon() == QMessageBox::Information ? box->text() : u"(not information)"_s);
            return int(QMessageBox::Ok);
        }
        return mOtherDialogs ? mOtherDialogs(dialog) : int(QDialog::Rejected);
    });
    mWindow->Document().NewBlankCard(90, 50);
    mWindow->Editor().NewHistory();
}

void TestSaveTemplate::cleanup()
{
    delete mWindow;
    // Deleting a null pointer does nothing, so a cleanup that follows an init which stopped early
    // cannot delete the old window twice.
    mWindow = nullptr;
}

// QVERIFY2 returns from this helper alone: a missing action is recorded as a failure, but the
// calling test goes on with its next line.
void TestSaveTemplate::Trigger(const char *action)
{
    auto *a = mWindow->findChild<QAction *>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->trigger();
}

// A one-sided card gives one pair of files named by number, a two-sided one a pair with A or B for
// each chosen side. The "one-sided" row sets sides to 0, which would save nothing if the side
// dialog were asked, so its two files show that it isn't.
void TestSaveTemplate::saveAsTemplate_data()
{
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<int>("sides");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("one-sided") << false << 0 << QStringList({u"0.jpg"_s, u"0.prgi"_s});
    QTest::newRow("both sides") << true << 3 << QStringList({u"0A.jpg"_s, u"0A.prgi"_s, u"0B.jpg"_s, u"0B.prgi"_s});
    QTest::newRow("reverse only") << true << 2 << QStringList({u"0B.jpg"_s, u"0B.prgi"_s});
    QTest::newRow("neither side") << true << 0 << QStringList();
    QTest::newRow("cancelled") << true << -1 << QStringList();
}

void TestSaveTemplate::saveAsTemplate()
{
    QFETCH(bool, twoSided);
    QFETCH(int, sides);
    QFETCH(QStringList, files);
    QVERIFY(mWindow->Editor().AddRectangle(0, QPointF(300, 300)));
    if (twoSided)
        QVERIFY(mWindow->Editor().CreateReverseSide(TCardEditor::ReverseStart::Empty));
    QVERIFY(mWindow->ProjectModified());
    // init doesn't reset mSides, so it keeps the value of the last row; a test that saves a
    // two-sided card has to set it first.
    mSides = sides;
    Trigger("actSaveTemplate");
    QCOMPARE(FilesBelow(Own()), files);
    // The message only when something was written.
    QCOMPARE(mInformation, files.isEmpty() ? QStringList() : QStringList({Tr(TCaption::MSG_TEMLATE_GOODSAVE)}));
    QVERIFY(mMessages.isEmpty());
    // The card itself is still unsaved.
    QVERIFY(mWindow->ProjectModified());
    // Writing a template must not turn its path into the project's path, or a later plain save
    // would go into the template.
    QCOMPARE(mWindow->CurrentProjFullPath(), QString());
}

// Saves twice, through both actions, so that the numbering 0 and 1 is seen, then opens a separate
// browser on the same user folder and deletes the two templates one after the other.
void TestSaveTemplate::savedTemplateFoundAndDeleted()
{
    Trigger("actSaveTemplate");
    Trigger("actSaveTemplatePopup");
    QCOMPARE(FilesBelow(Own()), QStringList({u"0.jpg"_s, u"0.prgi"_s, u"1.jpg"_s, u"1.prgi"_s}));

    TCardKeywords keywords(ProgramFolders::programFolder(), mDir->path() + u"/user/"_s);
    TVisTemps browser(ProgramFolders::programFolder(), mDir->path() + u"/user/"_s, &keywords);
    QStringList asked;
    QStringList told;
    bool answer = false;
    browser.setQuestionHandler([&](const QString &text) {
        asked << text;
        return answer;
    });
    browser.setMessageHandler([&](const QString &text) { told << text; });
    // Not in a shipped category.
    QVERIFY(!browser.DeleteAction()->isVisible());
    const int own = browser.CategoryCount() - 1;
    browser.ShowCategory(own);
    QCOMPARE(browser.findChild<QListWidget *>(u"PuBox"_s)->currentItem()->text(), u"Мои шаблоны"_s);
    QCOMPARE(browser.Shown().size(), 2);
    QVERIFY(browser.DeleteAction()->isVisible());
    QTRY_VERIFY(browser.ThumbnailsLoaded());

    // No: nothing goes.
    browser.DeleteAction()->trigger();
    QCOMPARE(asked, QStringList({Tr(TCaption::MESSAGE_DELETE_MYTEMPLATE)}));
    QCOMPARE(FilesBelow(Own()).size(), 4);
    // Nothing selected: told so, nothing asked.
    browser.View()->clearSelection();
    browser.DeleteAction()->trigger();
    QCOMPARE(told, QStringList({Tr(TCaption::MESSAGE_NO_SELECT_DEL_TEMPLATE)}));
    QCOMPARE(asked.size(), 1);
    // Yes: the selected template and its preview go, the category shows the rest.
    browser.View()->setCurrentRow(0);
    // The path is copied before the deletion, because Shown() no longer lists it afterwards.
    const QString first = browser.Shown().at(0);
    // The question handler captured answer by reference, so this changes its next reply from no to
    // yes.
    answer = true;
    browser.DeleteAction()->trigger();
    QCOMPARE(browser.Shown().size(), 1);
    QVERIFY(!QFileInfo::exists(first));
    // Shown() gives previews, so the project file's name is derived: "0.jpg" without its last 4
    // characters is "0", which becomes "0.prgi".
    QVERIFY(!QFileInfo::exists(first.chopped(4) + u".prgi"_s));
    QCOMPARE(FilesBelow(Own()).size(), 2);
    // No row is chosen here, so this deletion works only if the browser selected the remaining
    // template by itself.
    browser.DeleteAction()->trigger();
    QCOMPARE(FilesBelow(Own()), QStringList());
    QCOMPARE(browser.Shown(), QStringList());
    QVERIFY(!browser.DeleteAction()->isVisible());
    QVERIFY(!browser.ApplyButton()->isEnabled());
}

void TestSaveTemplate::otherOrientationOnTwoSidedCardAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps card and dialog") << false;
    QTest::newRow("Yes turns both sides") << true;
}

void TestSaveTemplate::otherOrientationOnTwoSidedCardAsks()
{
    QFETCH(bool, yes);
    QVERIFY(mWindow->Editor().AddRectangle(0, QPointF(300, 300)));
    QVERIFY(mWindow->Editor().CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const int steps = mWindow->HistoryManager()->StepCount();
    const int faceLayers = mWindow->Document().Imaga().Layers().Count();
    const int reverseLayers = mWindow->Document().Imagb()->Layers().Count();
    QStringList asked;
    mWindow->setQuestionHandler([&](const QString &text) {
        asked << text;
        return yes ? QMessageBox::Yes : QMessageBox::No;
    });
    // Stays -1 if the function below never gets as far as the apply button; neither Rejected (0)
    // nor Accepted (1) can be confused with that.
    int browserResult = -1;
    mOtherDialogs = [&](QDialog &dialog) {
        auto *browser = qobject_cast<TVisTemps *>(&dialog);
        if (!browser)
            return int(QDialog::Rejected);
        auto *categories = browser->findChild<QListWidget *>(u"PuBox"_s);
        for (int row = 0; row < categories->count(); ++row) {
            if (categories->item(row)->text() == Tr(TCaption::CAPTION_BOX_FLOWER))
                browser->ShowCategory(row);
        }
        browser->setOrientation(2);
        // An exact path is looked up rather than a row number. If the shipped template is missing,
        // the index is -1, nothing is applied and the check of asked fails.
        const int row = browser->Shown().indexOf(
            ProgramFolders::programFolder() + u"Data/Templates/Flowers/Vertical/7.jpg"_s);
        if (row < 0)
            return int(QDialog::Rejected);
        browser->View()->setCurrentRow(row);
        browser->ApplyButton()->click();
        browserResult = browser->result();
        return browser->result();
    };
    Trigger("actTemplates");
    // One question covers both sides, in the row that answers no as well.
    QCOMPARE(asked, QStringList({Tr(TCaption::MSG_CHANGE_ORIENT_ALL_SIDE)}));
    const TCardDocument &doc = mWindow->Document();
    QVERIFY(doc.BCReverseCreated());
    if (!yes) {
        // The dialog stayed open, the card is as it was.
        QCOMPARE(browserResult, int(QDialog::Rejected));
        QCOMPARE(mWindow->HistoryManager()->StepCount(), steps);
        QCOMPARE(doc.CardA().CardW, 90.0);
        QCOMPARE(doc.CardA().CardH, 50.0);
        QCOMPARE(doc.Imaga().Layers().Count(), faceLayers);
        QCOMPARE(doc.Imagb()->Layers().Count(), reverseLayers);
        return;
    }
    QCOMPARE(browserResult, int(QDialog::Accepted));
    // Turning both sides adds a single history step, not one for each side.
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1);
    QCOMPARE(doc.CardA().CardW, 50.0);
    QCOMPARE(doc.CardA().CardH, 90.0);
    // Both sides are the template's, in its portrait size.
    QCOMPARE(doc.Imagb()->Layers().Count(), doc.Imaga().Layers().Count());
    QVERIFY(doc.Imaga().Canvas().height() > doc.Imaga().Canvas().width());
    QCOMPARE(doc.Imagb()->Canvas().size(), doc.Imaga().Canvas().size());
}

void TestSaveTemplate::browserOpensOnTheCardsKindAndLastCategory()
{
    // A badge: the browser shows the badge templates.
    mWindow->Document().setFaceKind(4);
    QList<QPair<int, int>> opened; // kind and category row when the browser showed
    // Below 0 the browser is looked at and cancelled; from 0 on it is the category row to apply a
    // template from.
    int chooseRow = -1;
    mOtherDialogs = [&](QDialog &dialog) {
        auto *browser = qobject_cast<TVisTemps *>(&dialog);
        if (!browser)
            return int(QDialog::Rejected);
        // Recorded before ShowCategory moves the row, so this is the state the browser opened in.
        opened.append({browser->Kind(), browser->CategoryRow()});
        if (chooseRow < 0)
            return int(QDialog::Rejected);
        browser->ShowCategory(chooseRow);
        browser->ApplyButton()->click();
        return browser->result();
    };
    Trigger("actTemplates");
    QCOMPARE(opened.size(), 1);
    // The two sides number kinds differently: kind 4 on the card opens the browser with kind 3.
    QCOMPARE(opened.at(0), qMakePair(3, 0));
    // A template applied from the second category: that category is shown first next time.
    chooseRow = 1;
    Trigger("actTemplates");
    QCOMPARE(mWindow->Document().Imaga().Kind(), 4);
    chooseRow = -1;
    Trigger("actTemplates");
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened.at(2), qMakePair(3, 1));
    // Cancelling does not change what is remembered.
    Trigger("actTemplates");
    QCOMPARE(opened.at(3), qMakePair(3, 1));
}

void TestSaveTemplate::failedSaveSpeaksOfTheTemplate()
{
    // The folder of own templates cannot be made: a file of that name stands in its way.
    QVERIFY(QDir().mkpath(mDir->path() + u"/user/Data/Templates"_s));
    // Without the trailing slash the path names the folder itself, and a plain file created there
    // makes it impossible to create the folder.
    const QString blocker = Own().chopped(1);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(mWindow->Editor().AddRectangle(0, QPointF(300, 300)));
    Trigger("actSaveTemplate");
    QCOMPARE(mMessages.size(), 1);
    QVERIFY2(mMessages.first().startsWith(BuiltInText(TCaption::MSG_TEMPLATE_SAVE_FAILED) + u"\n\n"_s),
             qPrintable(mMessages.first()));
    QVERIFY2(mMessages.first().contains(blocker), qPrintable(mMessages.first()));
    // The message must not contain the Russian word for project, since what failed was saving a
    // template.
    QVERIFY2(!mMessages.first().contains(u"проект"_s), qPrintable(mMessages.first()));
    QVERIFY(mInformation.isEmpty());
}

QTEST_MAIN(TestSaveTemplate)
#include "test_savetemplate.moc"
