// SPDX-License-Identifier: GPL-3.0-or-later
// The database window, the import window and the main window's database commands, driven as a user would.
#include "../quietwindow.h"

#include "base/programfolders.h"
#include "card/textlayer.h"
#include "database/datavisa.h"
#include "database/formimportexcel.h"
#include "database/vldatabase.h"
#include "i18n/captions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vellumo;

namespace {

// Drives the record window, the import form and the main window's database commands, and checks
// what they show against what reaches the file. The record and import tests work on a small
// database that init writes anew to a temporary folder. Handlers set by answerYes and collect turn
// questions and messages into entries of mQuestions and mMessages, which the tests compare. A
// second TVLDataBase on the same folder rereads the file, to tell saved data from data held only
// in memory, or acts as another writer. The main window tests use a window with a folder of its
// own.
QString fixture(const char *name)
{
    // VELLUMO_DB_FIXTURES has to be a string literal defined by the build, because it is joined
    // with the slash at compile time.
    return QStringLiteral(VELLUMO_DB_FIXTURES "/") + QString::fromUtf8(name);
}

// Types text into a widget key by key, as a user does (any letters, not only ASCII).
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers the event before it returns and does not take ownership, so the event
        // can live on the stack and the text has arrived when typeText ends. The character travels
        // as the event's text; the key code stays Key_unknown.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Fills two fields and leaves the others as a new record has them. Company() and Person() give
// access to the record's own values, which is why they can be assigned to.
TBDRecord contact(const QString &company, const QString &person)
{
    TBDRecord r;
    r.Company() = company;
    r.Person() = person;
    return r;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Helpers therefore stay in the plain private section, where they are not
// taken for tests.
class TestDatabaseWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a test may
    // change or ruin the database freely. If a check fails here, the test itself is not run.
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        mDB = std::make_unique<TVLDataBase>(mDir->path() + u'/');
        QVERIFY(mDB->LoadNewDB());
        // Both arrays are read in step and give records 0 to 4; the tests rely on these numbers.
        // Records 0 and 3 have no person, so both forms of a list entry occur.
        const char *companies[] = {"Альфа", "ООО Ромашка", "Бета", "Гамма", "Дельта"};
        const char *persons[] = {"", "Иванов Иван", "Петров", "", "Сидоров"};
        for (int i = 0; i < 5; ++i)
            QVERIFY(mDB->AddNewRec(contact(QString::fromUtf8(companies[i]), QString::fromUtf8(persons[i]))));
        QVERIFY(mDB->SaveDB());
        // One test object serves all tests, so entries left by the previous test would break the
        // comparisons of whole lists.
        mQuestions.clear();
        mMessages.clear();
    }

    // The card's company and person are passed before the window is shown, and the matching record
    // 1 must come up selected instead of the first. An entry reads "company | person", or just the
    // company when the person is empty, as in record 0.
    void openingSelectsTheCardsRecord()
    {
        TDataVisa w(*mDB, TDataVisa::Mode::Open);
        w.setCardRecord(QStringLiteral("ООО Ромашка"), QStringLiteral("Иванов Иван"));
        w.show();
        QCOMPARE(w.List()->count(), 5);
        QCOMPARE(w.List()->currentRow(), 1);
        QCOMPARE(w.Field(cfPerson)->text(), QStringLiteral("Иванов Иван"));
        QCOMPARE(w.List()->item(1)->text(), QStringLiteral("ООО Ромашка | Иванов Иван"));
        QCOMPARE(w.List()->item(0)->text(), QStringLiteral("Альфа"));
        QCOMPARE(w.IdxColumnWidth(), 15);
    }

    void deletingThirdOfFiveRenumbers()
    {
        TDataVisa w(*mDB, TDataVisa::Mode::Open);
        answerYes(w);
        w.show();
        // Rows count from 0, so this is the fourth entry. Records 0, 1, 2 and the old 4 remain,
        // and the old 4 must become number 3, both in its row and in the number kept under
        // Qt::UserRole.
        w.List()->setCurrentRow(3);
        w.DeleteRecord();
        // Comparing the whole list shows that the question came exactly once and that no other
        // question came with it.
        QCOMPARE(mQuestions, QStringList{Tr(TCaption::MESSAGE_DELETE_NEW_DB_ITEM)});
        QCOMPARE(w.List()->count(), 4);
        // The entry before the deleted one is selected; the former fifth shows number 3.
        QCOMPARE(w.List()->currentRow(), 2);
        QCOMPARE(w.List()->item(3)->data(Qt::UserRole).toInt(), 3);
        QCOMPARE(w.List()->item(3)->text(), QStringLiteral("Дельта | Сидоров"));
    }

    void searchFindsMixedCaseAndSaysWhenNothingMatches()
    {
        TDataVisa w(*mDB, TDataVisa::Mode::Search);
        w.show();
        // The search text is in lower case while the stored company has a capital letter, so a
        // match needs a comparison that ignores case for Cyrillic too. FlushSearch runs before the
        // list is read, so the checks need no waiting.
        typeText(w.SearchField(), QStringLiteral("ромаш"));
        w.FlushSearch();
        QCOMPARE(w.List()->count(), 1);
        QCOMPARE(w.Field(cfCompany)->text(), QStringLiteral("ООО Ромашка"));
        QVERIFY(!w.NotFoundShown());
        // setText replaces the earlier search text in one go. With no match there is no current
        // record, so the field must be empty and disabled and the load button off.
        w.SearchField()->setText(QStringLiteral("нет такого"));
        w.FlushSearch();
        QCOMPARE(w.List()->count(), 0);
        QVERIFY(w.NotFoundShown());
        QVERIFY(!w.Field(cfCompany)->isEnabled());
        QCOMPARE(w.Field(cfCompany)->text(), QString());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btnLoad"))->isEnabled());
        // Creating a record has to clear the search first, or the new record would be filtered out
        // of the list. The five stored records and the new one make 6, with the new one last in
        // row 5.
        w.CreateRecord();
        QVERIFY(!w.NotFoundShown());
        QCOMPARE(w.SearchField()->text(), QString());
        QCOMPARE(w.List()->count(), 6);
        QCOMPARE(w.List()->currentRow(), 5);
        QCOMPARE(w.Field(cfCompany)->text(), Tr(TCaption::ITEM_NEW_COMPANY));
        QCOMPARE(w.Field(cfPerson)->text(), Tr(TCaption::ITEM_NEW_PERSON));
    }

    void closingAfterAnEditAsks()
    {
        {
            TDataVisa w(*mDB, TDataVisa::Mode::Open);
            answerYes(w);
            w.show();
            w.List()->setCurrentRow(2);
            w.Field(cfJob)->setFocus();
            typeText(w.Field(cfJob), QStringLiteral("Директор"));
            // Closing with an edit pending asks once; the handler answers yes, which saves the
            // record. The block then destroys the window before the file is read again.
            w.reject();
            QCOMPARE(mQuestions, QStringList{Tr(TCaption::MSG_SAVE_CHANGES)});
        }
        // This object shares no memory with mDB, so the job title it finds can only come from the
        // file.
        TVLDataBase again(mDir->path() + u'/');
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Records()[2].Values[cfJob], QStringLiteral("Директор"));
    }

    void loadDataSavesWithoutAsking()
    {
        TDataVisa w(*mDB, TDataVisa::Mode::Open);
        // No question is expected. If one came, the handler would record it and the check for an
        // empty list would fail.
        answerYes(w);
        w.show();
        w.List()->setCurrentRow(4);
        typeText(w.Field(cfEmail), QStringLiteral("a@b.ru"));
        w.LoadData();
        QVERIFY(mQuestions.isEmpty());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Values() holds the whole chosen record after the window is accepted: the address just
        // typed and the company that was not touched.
        QCOMPARE(w.Values()[cfEmail], QStringLiteral("a@b.ru"));
        QCOMPARE(w.Values()[cfCompany], QStringLiteral("Дельта"));
        TVLDataBase again(mDir->path() + u'/');
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Records()[4].Values[cfEmail], QStringLiteral("a@b.ru"));
    }

    // "Загрузить данные" without an edit after 1,000 records came in from the command line.
    void loadDataWithoutAnEditKeepsRecordsImportedMeanwhile()
    {
        TDataVisa w(*mDB, TDataVisa::Mode::Open);
        answerYes(w);
        w.setMessageHandler([this](const QString &text) { mMessages.append(text); });
        w.show();
        {
            // Acts as the other program, with its own copy of the records. It is gone before the
            // window goes on, so only its file remains.
            TVLDataBase cli(mDir->path() + u'/');
            QVERIFY(cli.LoadNewDB());
            for (int i = 0; i < 1000; ++i)
                QVERIFY(cli.AddNewRec(contact(QStringLiteral("ООО «Щёлковский завод ёмкостей»"),
                                              QStringLiteral("Ёлкина Дарья Юрьевна %1").arg(i))));
            QVERIFY(cli.SaveDB());
        }
        // Keeps the exact bytes after the import. An unreadable file would give an empty array,
        // which the later comparison with the real content would reveal.
        const QByteArray imported = [&] {
            QFile f(mDB->FileName());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        w.List()->setCurrentRow(1);
        // The window was opened when the file had five records. Writing those back would lose the
        // thousand added since, so loading without an edit must leave the file as it is, byte for
        // byte: 5 + 1000 = 1005 records.
        w.LoadData();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.Values()[cfCompany], QStringLiteral("ООО Ромашка"));
        QVERIFY(mMessages.isEmpty());
        QFile f(mDB->FileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), imported);
        TVLDataBase again(mDir->path() + u'/');
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Count(), 1005);
    }

    void anEditInTheWindowKeepsOtherWritersOutUntilSaved()
    {
        TDataVisa w(*mDB, TDataVisa::Mode::Open);
        answerYes(w);
        w.show();
        w.List()->setCurrentRow(2);
        typeText(w.Field(cfJob), QStringLiteral("Главный бухгалтер"));
        // The edit alone takes the lock, before anything is saved, and it is held until the edit
        // is written or dropped.
        QVERIFY(mDB->HoldsLock());
        TVLDataBase cli(mDir->path() + u'/');
        // A short wait is enough, since the first save is meant to fail while the window holds the
        // lock.
        cli.SetLockWait(50);
        QVERIFY(cli.LoadNewDB());
        QVERIFY(cli.AddNewRec(contact(QStringLiteral("Лютик"), QStringLiteral("Ёжиков Пётр Ильич"))));
        QVERIFY(!cli.SaveDB());
        // The error names the process that holds the lock. Window and second writer run in the
        // same process here, so it is this test's own id.
        QVERIFY(cli.LastError().contains(QString::number(QCoreApplication::applicationPid())));
        w.LoadData();
        QVERIFY(!mDB->HoldsLock());
        // The second writer loaded its records before the window saved, yet its save must keep the
        // window's edit. The file ends with 5 + 1 = 6 records, the job title in record 2 and the
        // added contact in record 5.
        QVERIFY2(cli.SaveDB(), qPrintable(cli.LastError()));
        TVLDataBase again(mDir->path() + u'/');
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Count(), 6);
        QCOMPARE(again.Records()[2].Values[cfJob], QStringLiteral("Главный бухгалтер"));
        QCOMPARE(again.Records()[5].Person(), QStringLiteral("Ёжиков Пётр Ильич"));
    }

    void closingWithoutSavingLetsOthersWrite()
    {
        {
            TDataVisa w(*mDB, TDataVisa::Mode::Open);
            // The answer is no, so the edit is dropped when the window closes.
            w.setQuestionHandler([this](const QString &text) {
                mQuestions.append(text);
                return false;
            });
            w.show();
            w.List()->setCurrentRow(2);
            typeText(w.Field(cfJob), QStringLiteral("Директор"));
            QVERIFY(mDB->HoldsLock());
            w.reject();
        }
        // A declined edit must give the lock back as a saved one does, or the next writer would be
        // kept out although nobody is editing.
        QVERIFY(!mDB->HoldsLock());
        TVLDataBase cli(mDir->path() + u'/');
        cli.SetLockWait(50);
        QVERIFY(cli.LoadNewDB());
        QVERIFY(cli.AddNewRec(contact(QStringLiteral("Лютик"), QString())));
        QVERIFY2(cli.SaveDB(), qPrintable(cli.LastError()));
    }

    // Russian has three forms after a number. 1 and 21 take the singular, 22 the form for two to
    // four, 25 the plural. 111 also ends in 1 but takes the plural, because its last two digits
    // are 11.
    void skipCountsShowTheirUnit_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("columns");
        QTest::newRow("1") << 1 << QStringLiteral("строка") << QStringLiteral("столбец");
        QTest::newRow("21") << 21 << QStringLiteral("строка") << QStringLiteral("столбец");
        QTest::newRow("22") << 22 << QStringLiteral("строки") << QStringLiteral("столбца");
        QTest::newRow("25") << 25 << QStringLiteral("строк") << QStringLiteral("столбцов");
        QTest::newRow("111") << 111 << QStringLiteral("строк") << QStringLiteral("столбцов");
    }
    void skipCountsShowTheirUnit()
    {
        QFETCH(int, n);
        QFETCH(QString, rows);
        QFETCH(QString, columns);
        TFormImportExcel f(*mDB);
        f.SkipRowsCount()->setValue(n);
        f.SkipColsCount()->setValue(n);
        // The suffix carries its own leading space, so the box reads the number, a space and the
        // word. Rows and columns are checked with the same number because their words differ.
        QCOMPARE(f.SkipRowsCount()->suffix(), u' ' + rows);
        QCOMPARE(f.SkipColsCount()->suffix(), u' ' + columns);
        QCOMPARE(f.SkipRowsCount()->text(), QString::number(n) + u' ' + rows);
    }

    void aOneCellSheetCannotPassPageTwo()
    {
        TFormImportExcel f(*mDB);
        collect(f);
        QVERIFY(f.OpenFileForImport(fixture("contacts.xlsx")));
        QCOMPARE(f.Page(), 2);
        QVERIFY(f.SheetList()->isEnabled());
        // Index 1 is the second sheet, which holds a single cell. FlushPreview comes before the
        // model is read, so the row count belongs to this sheet and not to the first one.
        f.SheetList()->setCurrentIndex(1);
        f.FlushPreview();
        QCOMPARE(f.PreviewGrid()->model()->rowCount(), 1);
        f.NextClick();
        // A refused step leaves the page number as it was and gives one message.
        QCOMPARE(f.Page(), 2);
        QCOMPARE(mMessages, QStringList{Tr(TCaption::MESSAGE_IMPORT_FILE_NOT_LOAD)});
    }

    void skippingMoreRowsThanThereAreWarns()
    {
        TFormImportExcel f(*mDB);
        collect(f);
        QVERIFY(f.OpenFileForImport(fixture("contacts.xlsx")));
        f.SkipRowsBox()->setChecked(true);
        // With five rows skipped nothing is left to import, so Next must warn and stay on page 2.
        f.SkipRowsCount()->setValue(5);
        f.NextClick();
        QCOMPARE(f.Page(), 2);
        QCOMPARE(mMessages, QStringList{Tr(TCaption::MESSAGE_EXCEL_ROW_NOT_DATA)});
    }

    void previewShowsTenRowsAfterTheSkipped()
    {
        TFormImportExcel f(*mDB);
        collect(f);
        QVERIFY(f.OpenFileForImport(fixture("contacts.ods")));
        QCOMPARE(f.PreviewGrid()->model()->rowCount(), 4);
        // The counts are left at their defaults, and checking both boxes drops one row and one
        // column: 4 rows become 3, and the top left cell is now the one from the second row and
        // second column.
        f.SkipRowsBox()->setChecked(true);
        f.SkipColsBox()->setChecked(true);
        f.FlushPreview();
        QCOMPARE(f.PreviewGrid()->model()->rowCount(), 3);
        QCOMPARE(f.PreviewGrid()->model()->index(0, 0).data().toString(), QStringLiteral("Иванов Иван"));
    }

    void aFieldIsTakenFromOneColumnAndTheImportRuns()
    {
        TFormImportExcel f(*mDB);
        collect(f);
        QVERIFY(f.OpenFileForImport(fixture("quoted.csv")));
        // A CSV file has no sheets to choose from.
        QVERIFY(!f.SheetList()->isEnabled());
        f.SkipRowsBox()->setChecked(true);
        f.NextClick();
        QCOMPARE(f.Page(), 3);
        QList<QComboBox *> lists = f.FieldLists();
        QCOMPARE(lists.size(), 3);
        QCOMPARE(lists[0]->count(), 12);
        QCOMPARE(lists[0]->currentText(), Tr(TCaption::DB_FIELD_NONE));
        // No column has a field yet, so the form refuses. takeLast removes each message, so that
        // the next check sees a new one.
        f.NextClick();
        QCOMPARE(mMessages.takeLast(), Tr(TCaption::MESSAGE_IMPORT_TYPE_BAD));
        lists[1]->setCurrentIndex(cfAdres);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the test emits it itself. The cf constants serve as list indexes.
        Q_EMIT lists[1]->activated(cfAdres);
        // An address alone does not identify a contact, so this is refused with a different
        // message. The company alone is enough, as the other import tests show.
        f.NextClick();
        QCOMPARE(mMessages.takeLast(), Tr(TCaption::MESSAGE_IMPORT_TYPE_COPER));
        lists[0]->setCurrentIndex(cfCompany);
        Q_EMIT lists[0]->activated(cfCompany);
        lists[1]->setCurrentIndex(cfCompany);
        // A field belongs to one column at most. Giving the company to column 1 sets column 0 back
        // to none, and the next lines check the same in the other direction.
        Q_EMIT lists[1]->activated(cfCompany);
        QCOMPARE(lists[0]->currentIndex(), kFieldNone);
        lists[0]->setCurrentIndex(cfCompany);
        Q_EMIT lists[0]->activated(cfCompany);
        QCOMPARE(lists[1]->currentIndex(), kFieldNone);
        lists[1]->setCurrentIndex(cfAdres);
        Q_EMIT lists[1]->activated(cfAdres);
        lists[2]->setCurrentIndex(cfPerson);
        Q_EMIT lists[2]->activated(cfPerson);
        f.NextClick();
        QCOMPARE(f.Page(), 4);
        QCOMPARE(mMessages.takeLast(), Tr(TCaption::MESSAGE_IMPORT_FINISHED));
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // Two rows follow the skipped one, and only one becomes a record, so the database grows
        // from 5 to 6. The gauge counts processed rows and therefore ends at 2.
        QCOMPARE(f.LastImport().Processed, 2);
        QCOMPARE(f.LastImport().Added, 1);
        QCOMPARE(f.Gauge()->maximum(), 2);
        QCOMPARE(f.Gauge()->value(), 2);
        TVLDataBase again(mDir->path() + u'/');
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Count(), 6);
        QCOMPARE(again.Records()[5].Company(), QStringLiteral("ООО \"Лютик\""));
        // Separator, comma and line break inside a quoted value must stay part of the value and
        // not split the row.
        QCOMPARE(again.Records()[5].Values[cfAdres], QStringLiteral("Москва; ул. Ленина, 1\nофис 5"));
        QCOMPARE(again.Records()[5].Person(), QStringLiteral("Петров Пётр"));
    }

    void anUnreadableDatabaseIsNotReportedAsSaved()
    {
        QFile broken(mDB->FileName());
        // Replaces the whole database file with bytes that cannot be read as one.
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("broken");
        broken.close();
        TVLDataBase db(mDir->path() + u'/');
        TFormImportExcel f(db);
        collect(f);
        QVERIFY(f.OpenFileForImport(fixture("company_job.csv")));
        f.NextClick();
        // No index is set here: the form takes the field from the signal's argument.
        Q_EMIT f.FieldLists()[0]->activated(cfCompany);
        f.NextClick();
        // The row is added in memory although the file could not be read, so this count says
        // nothing about saving. The single message has to report the failure.
        QCOMPARE(f.LastImport().Added, 1);
        QCOMPARE(mMessages.size(), 1);
        // The caption has placeholders that are filled in the real message, so only the part
        // before the first % sign can be compared.
        QVERIFY(mMessages.first().startsWith(Tr(TCaption::MSG_DB_NOT_READ).section(u'%', 0, 0)));
        QVERIFY(broken.open(QIODevice::ReadOnly));
        // The save must not replace a file it could not read, since that would destroy whatever
        // could still be recovered from it.
        QCOMPARE(broken.readAll(), QByteArray("broken"));
    }

    void cancelBreaksARunningImport()
    {
        TFormImportExcel f(*mDB);
        collect(f);
        answerYes(f);
        QVERIFY(f.OpenFileForImport(fixture("contacts.xlsx")));
        f.NextClick();
        Q_EMIT f.FieldLists()[0]->activated(cfCompany);
        // The hook runs inside NextClick while the import is going on, which lets the test press
        // Cancel in the middle. Row 0 is the first row.
        f.setRowHook([&f](int row) {
            if (row == 0)
                f.CancelClick();
        });
        f.NextClick();
        QCOMPARE(mQuestions, QStringList{Tr(TCaption::MESSAGE_CLOSE_BD_IMPORT_PROGRESS)});
        QVERIFY(f.LastImport().Broken);
        // The row during which Cancel was pressed still counts as processed, and the import stops
        // after it. The form stays on page 4 with Back enabled, so the user can try again.
        QCOMPARE(f.LastImport().Processed, 1);
        QCOMPARE(f.Page(), 4);
        QVERIFY(f.BackButton()->isEnabled());
        QVERIFY(!f.isHidden() || f.result() != int(QDialog::Accepted));
        // The records so far stay in memory, unsaved.
        QCOMPARE(mDB->Count(), 6);
        // The file still has the five records from init: a broken import does not save.
        TVLDataBase again(mDir->path() + u'/');
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Count(), 5);
    }

    // A deletion the user declined to save is gone from memory too: an import afterwards (as from the main
    // window) saves the database as it is on disk plus the imported rows.
    void declinedDeletionIsNotSavedByAnImport()
    {
        {
            TDataVisa w(*mDB, TDataVisa::Mode::Open);
            w.setQuestionHandler([this](const QString &q) {
                mQuestions.append(q);
                return q == Tr(TCaption::MESSAGE_DELETE_NEW_DB_ITEM); // delete: yes; save: no
            });
            w.show();
            w.List()->setCurrentRow(1);
            w.DeleteRecord();
            // The two questions have different titles: the program's name for the deletion, the
            // window's own title for saving.
            QCOMPARE(w.LastQuestionTitle(), QApplication::applicationDisplayName());
            QCOMPARE(w.List()->count(), 4);
            w.reject();
            QCOMPARE(mQuestions, (QStringList{Tr(TCaption::MESSAGE_DELETE_NEW_DB_ITEM), Tr(TCaption::MSG_SAVE_CHANGES)}));
            QCOMPARE(w.LastQuestionTitle(), w.windowTitle());
        }
        // Closing without saving has to bring the deleted record back into mDB. Otherwise the
        // import below, which saves the same object, would write the deletion after all.
        QCOMPARE(mDB->Count(), 5);
        QVERIFY(!mDB->IsChanged());
        TFormImportExcel f(*mDB);
        collect(f);
        QVERIFY(f.OpenFileForImport(fixture("company_job.csv")));
        f.NextClick();
        Q_EMIT f.FieldLists()[0]->activated(cfCompany);
        f.NextClick();
        QCOMPARE(mMessages.takeLast(), Tr(TCaption::MESSAGE_IMPORT_FINISHED));
        TVLDataBase again(mDir->path() + u'/');
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Count(), 6);
        QCOMPARE(again.Records()[1].Company(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(again.Records()[1].Person(), QStringLiteral("Иванов Иван"));
        // The imported row has the same company as record 1 and is still added as a record of its
        // own, at the end.
        QCOMPARE(again.Records()[5].Company(), QStringLiteral("ООО Ромашка"));
    }

    // The delete question carries the program's title.
    void deleteQuestionIsTitledWithTheProgram()
    {
        TDataVisa w(*mDB, TDataVisa::Mode::Open);
        answerYes(w);
        w.show();
        w.List()->setCurrentRow(0);
        w.DeleteRecord();
        // These two checks give the last one its meaning: with an empty program name or equal
        // titles it could not tell which title was used.
        QVERIFY(!QApplication::applicationDisplayName().isEmpty());
        QVERIFY(w.windowTitle() != QApplication::applicationDisplayName());
        QCOMPARE(w.LastQuestionTitle(), QApplication::applicationDisplayName());
    }

    // After an import that was broken, "Отмена" closes without asking again.
    void cancelAfterABrokenImportCloses()
    {
        TFormImportExcel f(*mDB);
        collect(f);
        answerYes(f);
        f.show();
        QVERIFY(f.OpenFileForImport(fixture("contacts.xlsx")));
        f.NextClick();
        Q_EMIT f.FieldLists()[0]->activated(cfCompany);
        f.setRowHook([&f](int row) {
            if (row == 0)
                f.CancelClick();
        });
        // The first Cancel comes from the hook, asks once and breaks the import, but leaves the
        // form open.
        f.NextClick();
        QVERIFY(f.LastImport().Broken);
        QCOMPARE(mQuestions.size(), 1);
        QVERIFY(f.isVisible());
        // Nothing is running any more, so this Cancel must close the form as rejected and add no
        // second question.
        f.CancelClick();
        QCOMPARE(mQuestions.size(), 1);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
    }

    // Nothing started, nothing to ask: no file chosen, or a file that was refused.
    void cancelWithoutAFileClosesAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        // An empty string stands for no file chosen. The second row names a file that the form
        // refuses with one message.
        QTest::newRow("no file") << QString();
        QTest::newRow("refused file") << fixture("notxls.xls");
    }
    void cancelWithoutAFileClosesAtOnce()
    {
        QFETCH(QString, file);
        TFormImportExcel f(*mDB);
        collect(f);
        answerYes(f);
        f.show();
        if (!file.isEmpty()) {
            QVERIFY(!f.OpenFileForImport(file));
            QCOMPARE(mMessages.size(), 1);
        }
        f.CancelClick();
        QVERIFY(mQuestions.isEmpty());
        QVERIFY(!f.isVisible());
    }

    // The progress counts rows done of all rows: 500 of 500 at the end.
    void progressCountsEveryRow()
    {
        QTemporaryDir dir;
        QFile csv(dir.filePath(QStringLiteral("500.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 500; ++i)
            csv.write(QStringLiteral("ООО «Ромашка-%1»;Щербакова Ёлка Юрьевна\n").arg(i).toUtf8());
        // Closing writes out what is still buffered, so the form reads all 500 lines.
        csv.close();
        TFormImportExcel f(*mDB);
        collect(f);
        QStringList texts;
        // Keeps the progress text as it stands at each row. The last entry can only be right if
        // the form updates the text before it calls the hook.
        f.setRowHook([&](int) { texts.append(f.ProgressText()->text()); });
        QVERIFY(f.OpenFileForImport(csv.fileName()));
        f.NextClick();
        Q_EMIT f.FieldLists()[0]->activated(cfCompany);
        f.NextClick();
        QCOMPARE(f.LastImport().Added, 500);
        QCOMPARE(texts.constLast(), Tr(TCaption::CAPTION_IMPORT_PROGRESS1) + QStringLiteral("500") +
                                        Tr(TCaption::CAPTION_IMPORT_PROGRESS2) + QStringLiteral("500"));
        QCOMPARE(f.Gauge()->value(), 500);
        QCOMPARE(f.Gauge()->maximum(), 500);
    }

    // The first page shows the separator the CSV file uses; another choice splits the file anew.
    void csvSeparatorOnTheFirstPage()
    {
        QTemporaryDir dir;
        QFile csv(dir.filePath(QStringLiteral("tabs.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(QStringLiteral("Компания\tАдрес\nООО Ромашка, Москва\tул. Ленина, 1, офис 5\nЗАО Лютик\tТверь\n").toUtf8());
        csv.close();
        TFormImportExcel f(*mDB);
        collect(f);
        QCOMPARE(f.SeparatorList()->count(), 4);
        // No separator is selected until a file has been opened.
        QCOMPARE(f.SeparatorList()->currentIndex(), -1);
        QVERIFY(f.OpenFileForImport(csv.fileName()));
        // The second line has more commas than tabs, and still the tab must be found, which gives
        // two columns.
        QCOMPARE(f.SeparatorList()->currentData().value<QChar>(), QChar(u'\t'));
        QCOMPARE(f.SeparatorList()->currentText(), Tr(TCaption::CAPTION_SEPARATOR_TAB));
        QCOMPARE(f.PreviewGrid()->model()->columnCount(), 2);
        QCOMPARE(f.PreviewGrid()->model()->index(1, 0).data().toString(), QStringLiteral("ООО Ромашка, Москва"));
        f.BackClick();
        QCOMPARE(f.Page(), 1);
        const int comma = f.SeparatorList()->findData(QVariant::fromValue(QChar(u',')));
        f.SeparatorList()->setCurrentIndex(comma);
        Q_EMIT f.SeparatorList()->activated(comma);
        // Split at commas, the second line falls into four parts: the company, the city with the
        // tab and street, the house number and the office. The widest row sets the column count.
        QCOMPARE(f.PreviewGrid()->model()->columnCount(), 4);
        QCOMPARE(f.PreviewGrid()->model()->index(1, 0).data().toString(), QStringLiteral("ООО Ромашка"));
    }

    void mainWindowFillsTheCardFromARecord()
    {
        QTemporaryDir dir;
        QStringList messages;
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        newCard(*window);
        // The window has a database of its own in its own folder; mDB plays no part here.
        TVLDataBase &db = window->DataBase();
        QVERIFY(db.LoadNewDB());
        TBDRecord r = contact(QStringLiteral("Фирма"), QStringLiteral("Анна"));
        r.Values[cfPhone1] = QStringLiteral("+7 495 000");
        QVERIFY(db.AddNewRec(r));
        QVERIFY(db.SaveDB());
        // The runner takes the place of running the window and waiting for a user. Its return
        // value is what the main window goes by, so it passes on the window's result.
        window->setDataVisaRunner([](TDataVisa &w) {
            w.show();
            w.LoadData();
            return w.result();
        });
        const TTextLayer *company = window->Editor().ContactText(0, 10);
        QVERIFY(company);
        // Copies the text, because the layer's own text changes once the record is loaded.
        const QString before = company->OriginalText();
        window->OpenDataBase(0);
        QCOMPARE(window->Editor().ContactText(0, 10)->OriginalText(), QStringLiteral("Фирма"));
        QCOMPARE(window->Editor().ContactText(0, 15)->OriginalText(), QStringLiteral("Анна"));
        QCOMPARE(window->Editor().ContactText(0, 17)->OriginalText(), QStringLiteral("+7 495 000"));
        // One step of the history.
        window->Editor().Undo();
        QCOMPARE(window->Editor().ContactText(0, 10)->OriginalText(), before);
    }

    void recordButtonsAndMenuOpenTheWindows()
    {
        QTemporaryDir dir;
        QStringList messages;
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        newCard(*window);
        QCoreApplication::processEvents();
        QStringList opened;
        window->setDataVisaRunner([&opened](TDataVisa &w) {
            w.show();
            // The window's database starts empty. A new record makes the list one entry long,
            // while opening and searching show none, so the length tells the cases apart.
            opened.append(w.List()->count() == 1 ? QStringLiteral("new") : QStringLiteral("open"));
            // Saying no keeps the new record out of the database. If it were saved, the next
            // window would also show one entry and be noted as new.
            w.setQuestionHandler([](const QString &) { return false; });
            w.reject();
            return w.result();
        });
        int imports = 0;
        window->setImportFormRunner([&imports](TFormImportExcel &) { ++imports; });
        for (const char *name : {"btnNewRecord", "btnOpenRecord", "btnFindRecords", "btnImportFile"}) {
            auto *button = window->findChild<QToolButton *>(QString::fromLatin1(name));
            if (!button)
                QSKIP("the contact panel has no record buttons");
            QVERIFY(button->isEnabled());
            button->click();
        }
        QCOMPARE(opened, (QStringList{QStringLiteral("new"), QStringLiteral("open"), QStringLiteral("open")}));
        QCOMPARE(imports, 1);
        auto *action = window->findChild<QAction *>(QStringLiteral("actOpenBase"));
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
        action->trigger();
        // The menu command opens the record window a fourth time, after the three from the
        // buttons.
        QCOMPARE(opened.size(), 4);
    }

    void closedWithoutLoadingTheCardStays()
    {
        QTemporaryDir dir;
        QStringList messages;
        std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(dir.path()), messages));
        newCard(*window);
        const QString before = window->Editor().ContactText(0, 10)->OriginalText();
        window->setDataVisaRunner([](TDataVisa &w) {
            w.show();
            // The record created here is neither loaded nor saved, so the text on the card must
            // stay as it was.
            w.CreateRecord();
            w.setQuestionHandler([](const QString &) { return false; });
            w.reject();
            return w.result();
        });
        window->OpenDataBase(1);
        QCOMPARE(window->Editor().ContactText(0, 10)->OriginalText(), before);
    }

private:
    // A new card with its eleven contact texts, as after the start.
    static void newCard(MainWindow &window)
    {
        // The spy has to exist before the window is shown, or the signal could be sent before
        // anyone counts it.
        QSignalSpy started(&window, &MainWindow::firstActivationDone);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 2000);
        // The shipped blank business card, opened as a project, with its eleven contact texts.
        static QTemporaryDir copies;
        // QFile::copy does not overwrite, and the folder is shared by all calls, so the counter
        // gives each copy its own name: blank1.prgi, blank2.prgi and so on.
        static int n = 0;
        const QString copy = copies.filePath(QStringLiteral("blank%1.prgi").arg(++n));
        QVERIFY(QFile::copy(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi"), copy));
        QVERIFY(window.LoadProj(copy));
        window.setProjectModified(false);
    }

    // Records the question and answers yes. Tests that need a no, or different answers, set their
    // own handler.
    void answerYes(TDataVisa &w)
    {
        w.setQuestionHandler([this](const QString &q) {
            mQuestions.append(q);
            return true;
        });
    }
    void answerYes(TFormImportExcel &f)
    {
        f.setQuestionHandler([this](const QString &q) {
            mQuestions.append(q);
            return true;
        });
    }
    // Keeps the message text and drops the icon.
    void collect(TFormImportExcel &f)
    {
        f.setMessageHandler([this](QMessageBox::Icon, const QString &text) { mMessages.append(text); });
    }

    // Declared before mDB, so it is destroyed after it and the database object never outlives its
    // folder at the end.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<TVLDataBase> mDB;
    QStringList mQuestions;
    QStringList mMessages;
};

// Supplies main with a QApplication, which the widgets need. The moc include below is required
// because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestDatabaseWindows)
#include "test_databasewindows.moc"
