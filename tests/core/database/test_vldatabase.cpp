// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/vldatabase.h"

#include "i18n/captions.h"
#include "persist/projectfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <barrier>
#include <thread>

#include <sys/stat.h>

using namespace vellumo;

namespace {

// Takes TVLDataBase through loading, searching, editing, saving, merging and locking, and checks
// both the records in memory and the bytes on disk. Each test starts in a new folder. Database
// objects made with that folder work on the same file, so a second object shows what was really
// written or plays another program. Usually LoadNewDB comes first, then the edits, then SaveDB.
// After a failed load, saving is refused and the file stays as it was. The helpers here build
// records and write containers through TProjectFile directly, which lets a test prepare documents
// that TVLDataBase would not write.
TBDRecord contact(const QString &company, const QString &person)
{
    TBDRecord r;
    r.Company() = company;
    r.Person() = person;
    return r;
}

// Gives the raw content for comparisons before and after a save. An empty array stands for an
// empty file as well as for one that cannot be opened.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a container whose document is `xml`, as the program writes every container.
void writeContainer(const QString &path, const QString &rootName,
                    const std::function<void(TProjectFile &, TElementDocXML *)> &fill)
{
    // The folder below the temporary one does not exist yet, and the container needs it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TProjectFile f;
    f.SetFileName(path);
    // false opens the container for writing; the save test passes true to read one.
    f.OpenFile(false);
    TElementDocXML *root = f.AddElementXML(rootName);
    // The callback has to add its elements now, as the tree is written by FlushXML right after it.
    fill(f, root);
    f.FlushXML();
    f.CloseFile();
}

// A real person's record: a three-word name with "Ё" and a long job title, numbered n.
TBDRecord person(int n, const QString &who)
{
    // who and n together make the name unique, for example "импорт0-круг1-5" at its end. The
    // concurrent test later looks records up by that name.
    TBDRecord r = contact(QStringLiteral("ООО «Щёлковский завод ёмкостей» %1").arg(who),
                          QStringLiteral("Ёлкина Дарья Юрьевна %1-%2").arg(who).arg(n));
    r.Values[cfJob] = QStringLiteral("Заместитель генерального директора по общим вопросам");
    // The line break inside the address has to survive the way through the document.
    r.Values[cfAdres] = QStringLiteral("г. Щёлково, ул. Заречная, д. 9, корп. 2,\nофис 314");
    return r;
}

QStringList persons(const QList<TBDRecord> &records)
{
    // Reduces records to their names in list order, so that a merge result can be compared as one
    // line of text.
    QStringList names;
    for (const TBDRecord &r : records)
        names.append(r.Person());
    return names;
}

// Records named by a short letter each, for the merge table.
QList<TBDRecord> named(const QString &letters)
{
    // Turns "a B c" into three records that differ in the person alone. In the merge table a
    // capital letter thus stands for an edited record. Empty parts are skipped, so an empty string
    // gives an empty list and not one nameless record.
    QList<TBDRecord> records;
    for (const QString &name : letters.split(u' ', Qt::SkipEmptyParts))
        records.append(contact(QStringLiteral("Фирма"), name));
    return records;
}

} // namespace

// Qt Test calls init before each test and before each row of a table, so no test sees the files of
// another. Tests that need two programs create two database objects on mFolder; the file and its
// lock file are then what connects them.
class TestVLDataBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Assigning a new folder destroys the previous object, which removes the old folder with
        // its content.
        mDir = std::make_unique<QTemporaryDir>();
        // The slash at the end is needed because paths are simply appended to the folder's name.
        mFolder = mDir->path() + u'/';
    }

    void fileNameIsInTheUserFolder()
    {
        TVLDataBase db(mFolder);
        QCOMPARE(db.FileName(), mFolder + QStringLiteral("Data/Base/All.bcdb"));
    }

    // Removes C3 from C0 to C4 and checks that C4 moves from position 4 to 3 and takes that
    // number. Record numbers equal positions, so a gap would make later calls by number hit the
    // wrong record.
    void deletingRecordThreeOfFiveRenumbers()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        for (int i = 0; i < 5; ++i)
            QVERIFY(db.AddNewRec(contact(QStringLiteral("C%1").arg(i), QString())));
        int asked = 0;
        // The second argument is the question to the user, passed as a callback. It has to be
        // asked exactly once, and its answer decides.
        QVERIFY(db.DeleteItem(3, [&] { ++asked; return true; }));
        QCOMPARE(asked, 1);
        QCOMPARE(db.Count(), 4);
        QCOMPARE(db.Records()[3].IDx, 3);
        QCOMPARE(db.Records()[3].Company(), QStringLiteral("C4"));
        QCOMPARE(db.LoadNewDBItem(3).Company(), QStringLiteral("C4"));
        // Position 4 no longer exists; the answer is a record numbered -1, not an error.
        QCOMPARE(db.LoadNewDBItem(4).IDx, -1);
    }

    void deletingAnsweredNoKeepsTheRecord()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        QVERIFY(db.AddNewRec(contact(QStringLiteral("A"), QString())));
        // Saving first clears the changed flag, so what the refused delete does to it can be seen.
        QVERIFY(db.SaveDB());
        QVERIFY(!db.IsChanged());
        QVERIFY(!db.DeleteItem(0, [] { return false; }));
        QCOMPARE(db.Count(), 1);
        // Answering No leaves the record in place, but the flag is set all the same. SaveDB
        // therefore cannot take the flag alone as proof of an edit.
        QVERIFY(db.IsChanged());
        // A number outside the list is refused even if the answer would be yes.
        QVERIFY(!db.DeleteItem(-1, [] { return true; }));
    }

    // The expected lists hold positions in the order in which the test adds its four records, 0 to
    // 3. Company, person, e-mail and phones can match; the job title cannot.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("lower case finds a mixed-case company") << QStringLiteral("ромаш") << QList<int>{0, 2};
        QTest::newRow("lower case finds a person") << QStringLiteral("иванов") << QList<int>{0};
        QTest::newRow("upper case finds the same") << QStringLiteral("ИВАНОВ") << QList<int>{0};
        QTest::newRow("blank text lists everything") << QStringLiteral("  ") << QList<int>{0, 1, 2, 3};
        QTest::newRow("job title is not searched") << QStringLiteral("директор") << QList<int>{};
        // "е" and "ё" count as the same letter in both directions, as the next two rows show from
        // the other side.
        QTest::newRow("е finds ё") << QStringLiteral("федоров") << QList<int>{3};
        QTest::newRow("ё finds е") << QStringLiteral("ёлкин") << QList<int>{1};
        QTest::newRow("ё finds ё") << QStringLiteral("Фёдоров") << QList<int>{3};
        QTest::newRow("e-mail") << QStringLiteral("@romashka.ru") << QList<int>{0};
        QTest::newRow("phone as written") << QStringLiteral("+7 (495) 123-45-67") << QList<int>{0};
        // Phones are also compared by digits alone: "8 (495) 123 45 67" reduces to 84951234567,
        // which contains the text.
        QTest::newRow("phone digits alone") << QStringLiteral("4951234567") << QList<int>{0};
        // The text reduces to 8800555, the start of 88005553535, although its hyphen and space are
        // placed differently.
        QTest::newRow("part of the second phone") << QStringLiteral("8-800 555") << QList<int>{3};
        // Record 2 has the digit in its company name and record 0 in its phone; the phone of
        // record 3 has no 2.
        QTest::newRow("a digit finds a company name and a phone") << QStringLiteral("2") << QList<int>{0, 2};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        TBDRecord a = contact(QStringLiteral("ООО Ромашка"), QStringLiteral("Иванов Иван"));
        a.Values[cfJob] = QStringLiteral("Директор");
        a.Values[cfEmail] = QStringLiteral("Ivanov@Romashka.ru");
        // One field may hold two numbers. The text of the "as written" row occurs in the second of
        // them.
        a.Values[cfPhone1] = QStringLiteral("8 (495) 123 45 67; +7 (495) 123-45-67");
        QVERIFY(db.AddNewRec(a));
        QVERIFY(db.AddNewRec(contact(QStringLiteral("Лютик"), QStringLiteral("Елкин Петр"))));
        QVERIFY(db.AddNewRec(contact(QStringLiteral("РОМАШКА-2"), QString())));
        TBDRecord d = contact(QStringLiteral("ЗАО «Щит»"), QStringLiteral("Фёдоров Фёдор Юрьевич"));
        d.Values[cfPhone2] = QStringLiteral("8 800 555-35-35");
        QVERIFY(db.AddNewRec(d));
        // ReloadMem returns the positions found and also keeps them, so RecList has to give the
        // same list afterwards.
        QCOMPARE(db.ReloadMem(text), found);
        QCOMPARE(db.RecList(), found);
    }

    void listEntries_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("entry");
        QTest::newRow("company alone") << QStringLiteral("Лютик") << QString() << QStringLiteral("Лютик");
        QTest::newRow("company and person") << QStringLiteral("Лютик") << QStringLiteral("Пётр")
                                            << QStringLiteral("Лютик | Пётр");
        // The bar stays in front when the company is empty, which tells a person alone from a
        // company alone.
        QTest::newRow("person alone") << QString() << QStringLiteral("Пётр") << QStringLiteral(" | Пётр");
    }
    void listEntries()
    {
        QFETCH(QString, company);
        QFETCH(QString, person);
        QFETCH(QString, entry);
        QCOMPARE(TVLDataBase::ListEntry(contact(company, person)), entry);
    }

    void findID()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        QVERIFY(db.AddNewRec(contact(QStringLiteral("A"), QStringLiteral("x"))));
        QVERIFY(db.AddNewRec(contact(QStringLiteral("B"), QStringLiteral("y"))));
        QVERIFY(db.AddNewRec(contact(QStringLiteral("B"), QStringLiteral("y"))));
        // Records 1 and 2 are twins; the first of them is returned.
        QCOMPARE(db.FindID(QStringLiteral("B"), QStringLiteral("y")), 1);
        // The match is exact, letter case included. Without a match the result is 0.
        QCOMPARE(db.FindID(QStringLiteral("b"), QStringLiteral("y")), 0);
        QCOMPARE(db.FindID(QStringLiteral("B"), QString()), 0);
    }

    void blankRecordsAreNotAdded()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        // White space alone does not count as content, and neither does a logo. The refused record
        // leaves both the count and the changed flag as they were.
        TBDRecord blank;
        blank.Values[cfInfo2] = QStringLiteral(" \t ");
        blank.IsLogo = 2;
        blank.ImageFile = QStringLiteral("logo");
        QVERIFY(!db.AddNewRec(blank));
        QCOMPARE(db.Count(), 0);
        QVERIFY(!db.IsChanged());
    }

    void copyItem()
    {
        TBDRecord from = contact(QStringLiteral("A"), QStringLiteral("B"));
        from.IDx = 7;
        from.IsLogo = 1;
        from.ImageFile = QStringLiteral("/x/logo.png");
        TBDRecord to;
        // With false the number is left out: the target keeps -1, the value of a new record, while
        // its texts and logo are copied. With true the copy equals the source in full.
        TVLDataBase::CopyItem(from, to, false);
        QCOMPARE(to.IDx, -1);
        QCOMPARE(to.Values, from.Values);
        QCOMPARE(to.ImageFile, from.ImageFile);
        TVLDataBase::CopyItem(from, to, true);
        QCOMPARE(to, from);
    }

    // Checks the saved document element by element, then loads it into a second object and
    // compares the records. The layout is tested apart from the database's own reader, because a
    // mistake made alike in writing and reading would cancel out.
    void saveWritesTheDocumentAndReadsBack()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        // The angle brackets have to be escaped in the XML and come back unchanged.
        TBDRecord a = contact(QStringLiteral("ООО <Ромашка>"), QStringLiteral("Иванов"));
        a.Values[cfEmail] = QStringLiteral("a@b.ru");
        // The two records cover both kinds of logo: 1 is written as "Custom" with the path in
        // "File", 2 as "Cat" with the name in "Cat".
        a.IsLogo = 1;
        a.ImageFile = QStringLiteral("/home/u/logo.png");
        TBDRecord b = contact(QStringLiteral("Лютик"), QString());
        b.IsLogo = 2;
        b.ImageFile = QStringLiteral("Logo 5");
        QVERIFY(db.AddNewRec(a));
        QVERIFY(db.AddNewRec(b));
        QVERIFY(db.SaveDB());
        QVERIFY(!db.IsChanged());

        TProjectFile file;
        file.SetFileName(db.FileName());
        file.OpenFile(true);
        // Closing the container does not discard the tree; the checks below read it from memory.
        file.CloseFile();
        const TElementDocXML *root = file.GetRoot();
        QVERIFY(root);
        QCOMPARE(root->Name, QStringLiteral("DataBase"));
        // Two items and the ItemCount element, which comes last.
        QCOMPARE(root->Elements().size(), size_t(3));
        QCOMPARE(root->Elements()[2]->Name, QStringLiteral("ItemCount"));
        QCOMPARE(root->Elements()[2]->Text, QStringLiteral("2"));
        const TElementDocXML *item1 = file.GetElementXML(QStringLiteral("Item1"));
        QVERIFY(item1);
        QStringList names;
        for (const auto &e : item1->Elements())
            names.append(e->Name);
        // The order of the elements is compared as well as their names, so a reordered writer
        // fails here.
        QCOMPARE(names, (QStringList{QStringLiteral("IDx"), QStringLiteral("Company"), QStringLiteral("Slogan"),
                                     QStringLiteral("Desc"), QStringLiteral("Adres"), QStringLiteral("Site"),
                                     QStringLiteral("Person"), QStringLiteral("Job"), QStringLiteral("Phone1"),
                                     QStringLiteral("Phone2"), QStringLiteral("Email"), QStringLiteral("Info2"),
                                     QStringLiteral("IsLogo"), QStringLiteral("Cat")}));
        QCOMPARE(file.ReadString(item1, QStringLiteral("IDx"), {}), QStringLiteral("1"));
        QCOMPARE(file.ReadString(item1, QStringLiteral("IsLogo"), {}), QStringLiteral("Cat"));
        const TElementDocXML *item0 = file.GetElementXML(QStringLiteral("Item0"));
        QCOMPARE(file.ReadString(item0, QStringLiteral("IsLogo"), {}), QStringLiteral("Custom"));
        QCOMPARE(file.ReadString(item0, QStringLiteral("File"), {}), QStringLiteral("/home/u/logo.png"));

        TVLDataBase again(mFolder);
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Records(), db.Records());
        const QByteArray first = bytesOf(db.FileName());
        // The flag is set by hand, since a loaded copy has no edits. After this save the file
        // still has to match byte for byte.
        again.SetChanged(true);
        QVERIFY(again.SaveDB());
        QCOMPARE(bytesOf(db.FileName()), first);
    }

    // ItemCount decides how many items are loaded, not the number of items found, so a count of 0
    // hides both items in the document.
    void itemCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("records");
        QTest::newRow("ItemCount 0 loads empty") << QStringLiteral("0") << 0;
        QTest::newRow("missing ItemCount loads empty") << QString() << 0;
        QTest::newRow("ItemCount 1 of 2 items") << QStringLiteral("1") << 1;
        // This count does not fit into a 32-bit int, and loading still has to end with a small
        // list.
        QTest::newRow("ItemCount beyond the items stops at them") << QStringLiteral("9000000000") << 3;
        QTest::newRow("negative ItemCount loads empty") << QStringLiteral("-5") << 0;
    }
    void itemCount()
    {
        QFETCH(QString, count);
        QFETCH(int, records);
        TVLDataBase db(mFolder);
        writeContainer(db.FileName(), QStringLiteral("DataBase"), [&](TProjectFile &f, TElementDocXML *root) {
            for (int i = 0; i < 2; ++i) {
                TElementDocXML *item = f.AddElementXML(QStringLiteral("Item%1").arg(i), root);
                f.WriteInteger(item, QStringLiteral("IDx"), 5); // numbers follow the positions
                f.WriteString(item, QStringLiteral("Company"), QStringLiteral("C%1").arg(i));
            }
            // An empty text in the table means that the element is left out, which is different
            // from writing it empty.
            if (!count.isEmpty())
                f.WriteString(root, QStringLiteral("ItemCount"), count);
        });
        QVERIFY(db.LoadNewDB());
        QCOMPARE(db.Count(), records);
        for (int i = 0; i < db.Count(); ++i)
            QCOMPARE(db.Records()[i].IDx, i);
        // With fewer than two records there is no position 1 to look at.
        if (records >= 2)
            QCOMPARE(db.Records()[1].Company(), QStringLiteral("C1"));
    }

    void unreadableFileIsNeverWrittenOver()
    {
        TVLDataBase db(mFolder);
        QDir().mkpath(QFileInfo(db.FileName()).absolutePath());
        {
            // The inner block closes the file, so its bytes are on disk before the load.
            QFile f(db.FileName());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a container at all");
        }
        QVERIFY(!db.LoadNewDB());
        QVERIFY(db.LastError().contains(db.FileName()));
        QCOMPARE(db.Count(), 0);
        // Kept to compare with the error after the save, which has to give the same reason as the
        // failed load.
        const QString why = db.LastError();
        // The result is ignored on purpose: whether the record is taken does not matter here, just
        // that the save after it is refused.
        db.AddNewRec(contact(QStringLiteral("A"), {}));
        QVERIFY(!db.SaveDB());
        // A refused save says so: callers never report it as done.
        QCOMPARE(db.LastError(), why);
        QCOMPARE(bytesOf(db.FileName()), QByteArray("not a container at all"));
    }

    // A named pipe, a link to a device or a folder where the database should be is refused at once (a
    // pipe used to keep the reading waiting for good) and is never written over.
    void whatIsNoFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a named pipe") << QStringLiteral("fifo");
        QTest::newRow("a link to /dev/zero") << QStringLiteral("zero");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }
    // Puts something other than a regular file at the database's path and expects both load and
    // save to refuse it. Afterwards the thing has to be there still, of the same kind as before.
    void whatIsNoFileIsRefusedAtOnce()
    {
        QFETCH(QString, kind);
        TVLDataBase db(mFolder);
        QDir().mkpath(QFileInfo(db.FileName()).absolutePath());
        // mkfifo and lstat take a path in the file system's own encoding, not a QString.
        const QByteArray name = QFile::encodeName(db.FileName());
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == u"zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), db.FileName()));
        else
            QVERIFY(QDir().mkpath(db.FileName()));
        QVERIFY(!db.LoadNewDB());
        // The reason is a part of a longer message, hence contains and not an equal comparison.
        QVERIFY2(db.LastError().contains(Tr(TCaption::MSG_NOT_A_FILE).arg(db.FileName())),
                 qPrintable(db.LastError()));
        db.AddNewRec(contact(QStringLiteral("ООО «Ёлкин и партнёры»"), QStringLiteral("Щёголев Фёдор Ильич")));
        QVERIFY(!db.SaveDB());
        struct stat st = {};
        // lstat looks at the link itself; stat would follow it and report /dev/zero.
        QCOMPARE(::lstat(name.constData(), &st), 0);
        // The three comparisons together demand exactly the kind that was made: one is true and
        // the other two are false.
        QCOMPARE(S_ISFIFO(st.st_mode), kind == u"fifo");
        QCOMPARE(S_ISLNK(st.st_mode), kind == u"zero");
        QCOMPARE(S_ISDIR(st.st_mode), kind == u"folder");
    }

    void missingFileLoadsEmptyAndFirstSaveCreatesIt()
    {
        TVLDataBase db(mFolder);
        // A missing file is no error: the load succeeds with no records, and by itself it creates
        // nothing.
        QVERIFY(db.LoadNewDB());
        QCOMPARE(db.Count(), 0);
        QVERIFY(!QFile::exists(db.FileName()));
        QVERIFY(db.AddNewRec(contact(QStringLiteral("A"), {})));
        QVERIFY(db.SaveDB());
        QVERIFY(QFile::exists(db.FileName()));
    }

    void failedSaveKeepsTheEarlierFile()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        QVERIFY(db.AddNewRec(contact(QStringLiteral("A"), {})));
        QVERIFY(db.SaveDB());
        const QByteArray before = bytesOf(db.FileName());
        QVERIFY(db.AddNewRec(contact(QStringLiteral("B"), {})));
        const QString folder = QFileInfo(db.FileName()).absolutePath();
        // Without write permission on the folder no file can be created or replaced in it, so the
        // save has to fail partway.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        const bool saved = db.SaveDB();
        // The permission is given back before any check, because a failing check leaves the test
        // at once and the folder could then not be cleaned up.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Root is not bound by these permissions, so the save succeeds and there is nothing to
        // test.
        if (saved)
            QSKIP("the folder stays writable for this user (running as root)");
        QVERIFY(db.LastError().contains(db.FileName()));
        QCOMPARE(bytesOf(db.FileName()), before);
    }

    void saveIntoAnImpossiblePlaceFails()
    {
        // A regular file stands where a folder would be needed, so the path below it can be
        // neither found nor created.
        QFile blocker(mFolder + QStringLiteral("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TVLDataBase db(mFolder);
        db.SetFileName(mFolder + QStringLiteral("file/All.bcdb"));
        // Nothing exists at that path, which counts as an empty database; the failure comes with
        // the save.
        QVERIFY(db.LoadNewDB());
        QVERIFY(db.AddNewRec(contact(QStringLiteral("A"), {})));
        QVERIFY(!db.SaveDB());
        // Filling in an empty reason leaves the fixed start of the message, which can be compared
        // without knowing the system's own words.
        QVERIFY(db.LastError().startsWith(Tr(TCaption::MSG_DB_NOT_SAVED).arg(db.FileName(), QString()).trimmed()));
        // After a failed save the records still count as unsaved, so a later attempt is not
        // skipped.
        QVERIFY(db.IsChanged());
    }

    // Adds records until one is refused, then saves and loads the full database. This shows that
    // the count kept while adding agrees with what the reader accepts: one record too many would
    // give a file that cannot be loaded again.
    void aFullDatabaseRefusesMoreAndStillLoadsBack()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        TBDRecord r;
        // With every field filled, each item has the same number of tokens, which the division
        // below depends on.
        for (int f = 0; f < kContactFieldCount; ++f)
            r.Values[f] = QStringLiteral("v%1").arg(f);
        int added = 0;
        while (db.AddNewRec(r))
            ++added;
        QCOMPARE(db.LastError(), Tr(TCaption::MSG_DB_FULL));
        // Each such item is 41 tokens; the root and the count take 5.
        QCOMPARE(added, int((TVLDataBase::MaxTokens() - 5) / 41));
        QVERIFY(db.SaveDB());
        TVLDataBase again(mFolder);
        QVERIFY(again.LoadNewDB());
        QCOMPARE(again.Count(), added);
    }

    // The rows sit on both sides of each step: 100 records still give 15 and 101 give 25, and so
    // on up to 10001. An empty list gets the widest column, like a very long one.
    void idxColumnWidth_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << 0 << 55;
        QTest::newRow("1") << 1 << 15;
        QTest::newRow("100") << 100 << 15;
        QTest::newRow("101") << 101 << 25;
        QTest::newRow("1000") << 1000 << 25;
        QTest::newRow("1001") << 1001 << 35;
        QTest::newRow("10000") << 10000 << 35;
        QTest::newRow("10001") << 10001 << 55;
    }
    void idxColumnWidth()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QCOMPARE(TVLDataBase::UpdateIDxPaintSize(count), width);
    }

    // Builds the older layout, one container per record in three folders, and checks that loading
    // turns it into a single database. The order is private persons, then the company, then its
    // staff. Each kind takes just its own fields from its file, which the values "ignored" prove.
    void convertsTheOlderLayout()
    {
        const QString base = mFolder + QStringLiteral("Data/Base/");
        // Writes one record of the older layout: the fields sit in an element Main below Root.
        auto old = [&](const QString &path, const QList<QPair<QString, QString>> &values) {
            writeContainer(base + path, QStringLiteral("Root"), [&](TProjectFile &f, TElementDocXML *root) {
                TElementDocXML *main = f.AddElementXML(QStringLiteral("Main"), root);
                for (const auto &v : values)
                    f.WriteString(main, v.first, v.second);
            });
        };
        old(QStringLiteral("Private/b.bcdb"), {{QStringLiteral("Person"), QStringLiteral("Анна")},
                                              {QStringLiteral("IsLogo"), QStringLiteral("Cat")},
                                              {QStringLiteral("Cat"), QStringLiteral("Logo 3")}});
        old(QStringLiteral("Company/firm.bcdb"), {{QStringLiteral("Company"), QStringLiteral("Фирма")},
                                                 {QStringLiteral("Site"), QStringLiteral("firm.ru")},
                                                 {QStringLiteral("Person"), QStringLiteral("ignored")}});
        // The folder name "firm" ties this person to Company/firm.bcdb, from which the company's
        // fields are taken.
        old(QStringLiteral("Person/firm/1.bcdb"), {{QStringLiteral("Person"), QStringLiteral("Борис")},
                                                  {QStringLiteral("Company"), QStringLiteral("ignored")}});
        {
            // A damaged file has to be passed over without stopping the conversion; the file
            // beside it is still read.
            QFile broken(base + QStringLiteral("Private/a.bcdb"));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("broken");
        }
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        // LoadNewDB converts by itself when the database is missing, and saves the result right
        // away.
        QVERIFY(QFile::exists(db.FileName()));
        QCOMPARE(db.Count(), 3);
        // A field that belongs to the kind of record but is missing from its file gets this text.
        // A field that does not belong to the kind stays empty, like the phone of the company
        // below.
        const QString missing = Tr(TCaption::ITEM_NEW);
        const TBDRecord &priv = db.Records()[0];
        QCOMPARE(priv.Company(), QString());
        QCOMPARE(priv.Person(), QStringLiteral("Анна"));
        QCOMPARE(priv.Values[cfJob], missing);
        QCOMPARE(priv.IsLogo, 2);
        QCOMPARE(priv.ImageFile, QStringLiteral("Logo 3"));
        const TBDRecord &firm = db.Records()[1];
        QCOMPARE(firm.Company(), QStringLiteral("Фирма"));
        QCOMPARE(firm.Values[cfSite], QStringLiteral("firm.ru"));
        QCOMPARE(firm.Values[cfSlogan], missing);
        QCOMPARE(firm.Person(), QString());
        QCOMPARE(firm.Values[cfPhone1], QString());
        const TBDRecord &staff = db.Records()[2];
        // Company name and site come from the company's file, the person from the own one.
        QCOMPARE(staff.Company(), QStringLiteral("Фирма"));
        QCOMPARE(staff.Values[cfSite], QStringLiteral("firm.ru"));
        QCOMPARE(staff.Person(), QStringLiteral("Борис"));
        QCOMPARE(staff.Values[cfEmail], missing);
        QCOMPARE(staff.IDx, 2);
    }

    void noOlderLayoutWritesNothing()
    {
        TVLDataBase db(mFolder);
        // With nothing to convert the answer is false and no empty database is left behind.
        QVERIFY(!db.ConvertDB());
        QVERIFY(!QFile::exists(db.FileName()));
    }

    void updateItemOverwritesByNumber()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        QVERIFY(db.AddNewRec(contact(QStringLiteral("A"), {})));
        QVERIFY(db.AddNewRec(contact(QStringLiteral("B"), {})));
        QVERIFY(db.SaveDB());
        TBDRecord edit = contact(QStringLiteral("B2"), QStringLiteral("p"));
        edit.IDx = 0; // the number of the edit is not taken
        // The first argument alone selects the record. Its number stays equal to its position,
        // whatever the edited copy says.
        db.UpdateItem(1, edit);
        QVERIFY(db.IsChanged());
        QCOMPARE(db.Records()[1].Company(), QStringLiteral("B2"));
        QCOMPARE(db.Records()[1].IDx, 1);
        QCOMPARE(db.Records()[0].Company(), QStringLiteral("A"));
    }

    // Two imports at once, each with its own database object (threads here, so the file and its lock
    // are the only things they share).
    void concurrentImportsLoseNothing_data()
    {
        QTest::addColumn<bool>("loadBothFirst");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("perImport");
        QTest::newRow("both read before either saves") << true << 3 << 400;
        QTest::newRow("racing freely") << false << 20 << 150;
    }
    // Runs two imports in parallel, round after round, and checks at the end that no record was
    // lost. In the first row both hold the same old copy when they save, so the later one has to
    // merge with what the earlier one wrote. In the second they run as they like.
    void concurrentImportsLoseNothing()
    {
        QFETCH(bool, loadBothFirst);
        QFETCH(int, rounds);
        QFETCH(int, perImport);
        {
            // The record written here gives both imports a common base, and it has to outlast all
            // rounds.
            TVLDataBase seed(mFolder);
            QVERIFY(seed.LoadNewDB());
            QVERIFY(seed.AddNewRec(person(0, QStringLiteral("исходная"))));
            QVERIFY(seed.SaveDB());
        }
        for (int round = 0; round < rounds; ++round) {
            // Holds the first thread until the second has loaded too, so that neither sees the
            // other's records before it saves.
            std::barrier loaded(2);
            // Each thread writes its own element, and they are read after both joins, so no
            // further locking is needed.
            std::array<bool, 2> ok = {false, false};
            auto import = [&](int which) {
                TVLDataBase db(mFolder);
                bool good = db.LoadNewDB();
                // The wait happens even after a failed load; leaving early would keep the other
                // thread waiting forever.
                if (loadBothFirst)
                    loaded.arrive_and_wait();
                const QString who = QStringLiteral("импорт%1-круг%2").arg(which).arg(round);
                for (int i = 0; i < perImport && good; ++i)
                    good = db.AddNewRec(person(i, who));
                ok[which] = good && db.SaveDB();
            };
            std::thread a(import, 0);
            std::thread b(import, 1);
            // Both threads are joined before the check, because a failing QVERIFY returns from the
            // test, and destroying a thread that is still joinable ends the program.
            a.join();
            b.join();
            QVERIFY2(ok[0] && ok[1], qPrintable(QStringLiteral("round %1").arg(round)));
        }
        TVLDataBase check(mFolder);
        QVERIFY(check.LoadNewDB());
        // The first row gives 1 + 3 * 2 * 400 = 2401 records, the second 1 + 20 * 2 * 150 = 6001.
        QCOMPARE(check.Count(), 1 + rounds * 2 * perImport);
        const QStringList names = persons(check.Records());
        for (int round = 0; round < rounds; ++round) {
            for (int which = 0; which < 2; ++which) {
                const QString who = QStringLiteral("импорт%1-круг%2").arg(which).arg(round);
                // The first and the last record of each import stand for the rest, whose number is
                // covered by the count.
                for (int i : {0, perImport - 1})
                    QVERIFY2(names.contains(QStringLiteral("Ёлкина Дарья Юрьевна %1-%2").arg(who).arg(i)),
                             qPrintable(who));
            }
        }
        for (int i = 0; i < check.Count(); ++i)
            QCOMPARE(check.Records()[i].IDx, i);
        // The lock has to be released after the last save, and its file removed with it.
        QVERIFY(!QFile::exists(check.FileName() + QStringLiteral(".lock")));
    }

    // The database window answered "Загрузить данные" without an edit after a command-line import.
    void unchangedCopyIsNeverWritten()
    {
        // Plays a window that loaded and saved before the import and so holds an outdated copy of
        // the file.
        TVLDataBase window(mFolder);
        QVERIFY(window.LoadNewDB());
        QVERIFY(window.AddNewRec(person(1, QStringLiteral("окно"))));
        QVERIFY(window.SaveDB());
        TVLDataBase cli(mFolder);
        QVERIFY(cli.LoadNewDB());
        for (int i = 0; i < 1000; ++i)
            QVERIFY(cli.AddNewRec(person(i, QStringLiteral("командная строка"))));
        QVERIFY(cli.SaveDB());
        const QByteArray imported = bytesOf(cli.FileName());
        // The outdated copy can tell that the file has been written by someone else since.
        QVERIFY(window.ChangedOnDisk());
        // The window's flag says "changed" (as after a delete answered No); its records do not differ.
        window.SetChanged(true);
        QVERIFY(window.SaveDB());
        // Writing the window's single record here would have wiped out the thousand imported ones.
        QCOMPARE(bytesOf(window.FileName()), imported);
        // The save takes over the records on disk instead: the window's one and the 1000 imported.
        QCOMPARE(window.Count(), 1001);
        QVERIFY(!window.IsChanged());
        QVERIFY(!window.ChangedOnDisk());
    }

    // With this setting the first edit takes the lock and the save gives it back; loading alone
    // does not take it. Another writer is refused in between, keeps its records, and can save them
    // afterwards.
    void windowWithEditsKeepsOtherWritersOut()
    {
        TVLDataBase seed(mFolder);
        QVERIFY(seed.LoadNewDB());
        QVERIFY(seed.AddNewRec(person(1, QStringLiteral("старая"))));
        QVERIFY(seed.SaveDB());

        TVLDataBase window(mFolder);
        window.SetHoldLockWhileChanged(true);
        QVERIFY(window.LoadNewDB());
        QVERIFY(!window.HoldsLock());
        TBDRecord edited = window.Records()[0];
        edited.Values[cfPhone1] = QStringLiteral("+7 (496) 123-45-67");
        window.UpdateItem(0, edited);
        QVERIFY(window.HoldsLock());

        TVLDataBase cli(mFolder);
        // A short wait makes the refusal come quickly; the lock is not going to be released
        // meanwhile.
        cli.SetLockWait(50);
        QVERIFY(cli.LoadNewDB());
        QVERIFY(cli.AddNewRec(person(2, QStringLiteral("импорт"))));
        const QByteArray before = bytesOf(cli.FileName());
        QVERIFY(!cli.SaveDB());
        QVERIFY2(cli.LastError().contains(cli.FileName()), qPrintable(cli.LastError()));
        // The message names the process that holds the lock. Both objects live in this program, so
        // it is the test's own number.
        QVERIFY2(cli.LastError().contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(cli.LastError()));
        QCOMPARE(bytesOf(cli.FileName()), before);
        // The refused records still count as unsaved, which is what lets the second attempt below
        // write them.
        QVERIFY(cli.IsChanged());

        QVERIFY(window.SaveDB());
        QVERIFY(!window.HoldsLock());
        // This copy was loaded before the window's save, so it has to be merged: the edited phone
        // stays and the imported record is added.
        QVERIFY(cli.SaveDB());
        TVLDataBase check(mFolder);
        QVERIFY(check.LoadNewDB());
        QCOMPARE(check.Count(), 2);
        QCOMPARE(check.Records()[0].Values[cfPhone1], QStringLiteral("+7 (496) 123-45-67"));
        QCOMPARE(check.Records()[1].Person(), person(2, QStringLiteral("импорт")).Person());
    }

    void lockOfAProgramThatIsGoneIsTakenOver()
    {
        TVLDataBase db(mFolder);
        QVERIFY(db.LoadNewDB());
        // Loading a missing database does not create its folder, so the lock file would have no
        // place to go.
        QDir().mkpath(QFileInfo(db.FileName()).absolutePath());
        // What a killed program leaves: a lock file naming a process that no longer runs.
        QFile stale(db.FileName() + QStringLiteral(".lock"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // The lines are the process number, the program and the host. The number is above the
        // largest that Linux gives out, and the host is this machine, so it can be established
        // that the process is gone.
        stale.write("999999999\nvellumo-cli\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        db.SetLockWait(2000);
        QVERIFY(db.AddNewRec(person(1, QStringLiteral("после сбоя"))));
        QVERIFY2(db.SaveDB(), qPrintable(db.LastError()));
    }

    // Each text is a list of records in order: the common base, our copy, the copy on disk, and
    // the expected result. A record missing from one side was deleted there, and a capital letter
    // marks an edit.
    void merge_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        // Our additions come first and theirs follow.
        QTest::newRow("they appended") << "a b" << "a b c" << "a b d e" << "a b c d e";
        QTest::newRow("nobody changed anything") << "a b" << "a b" << "a b" << "a b";
        QTest::newRow("only they changed") << "a b" << "a b" << "b x" << "b x";
        // A record deleted by one side and untouched by the other goes; our new d stays.
        QTest::newRow("they deleted one we kept") << "a b c" << "a b c d" << "a c" << "a c d";
        // An edit outweighs a deletion, so no work is lost. The next row shows the same with the
        // sides exchanged.
        QTest::newRow("they deleted one we edited") << "a b c" << "a B c" << "a c" << "a B c";
        QTest::newRow("they edited one we deleted") << "a b c" << "a c" << "a B c" << "a B c";
        // An edit takes the place of the original and does not move to the end.
        QTest::newRow("they edited the first, we appended") << "a b" << "a b c" << "A b" << "A b c";
        // Their new record goes to the end, not to the place where they had put it.
        QTest::newRow("they inserted after one we deleted") << "a b c" << "a c" << "a b x c" << "a c x";
        // Equal additions are not folded into one: each side's record is kept.
        QTest::newRow("both appended the same record") << "a" << "a n" << "a n" << "a n n";
        // Equal records are matched one to one, so a single deletion removes one twin and not
        // both.
        QTest::newRow("twins in the base, they deleted one") << "a a b" << "a a b c" << "a b" << "a b c";
        QTest::newRow("into an empty base") << "" << "c" << "d" << "c d";
        QTest::newRow("they replaced the only record") << "a" << "a c" << "A" << "A c";
    }
    void merge()
    {
        QFETCH(QString, base);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QFETCH(QString, merged);
        const QList<TBDRecord> result = TVLDataBase::Merge(named(base), named(ours), named(theirs));
        QCOMPARE(persons(result).join(u' '), merged);
        // The result is numbered afresh by position, whichever side a record came from.
        for (int i = 0; i < result.size(); ++i)
            QCOMPARE(result[i].IDx, i);
    }

    void fileOfAnotherKindIsRefusedAndKept_data()
    {
        QTest::addColumn<QString>("root");
        QTest::newRow("a card project") << QStringLiteral("Card");
        QTest::newRow("a paper list") << QStringLiteral("PaperFormat");
        // The root name is compared with letter case, so "database" is not "DataBase".
        QTest::newRow("root in other letter case") << QStringLiteral("database");
    }
    void fileOfAnotherKindIsRefusedAndKept()
    {
        QFETCH(QString, root);
        // The static method gives the path before a database object exists, so the file can be put
        // in place first.
        const QString path = TVLDataBase::DefaultFileName(mFolder);
        // The document is otherwise well formed, with a count and an item, so the refusal can be
        // traced to the root's name alone.
        writeContainer(path, root, [](TProjectFile &f, TElementDocXML *r) {
            f.WriteInteger(r, QStringLiteral("ItemCount"), 1);
            TElementDocXML *item = f.AddElementXML(QStringLiteral("Item0"), r);
            f.WriteString(item, QStringLiteral("Company"), QStringLiteral("Чужая"));
        });
        const QByteArray before = bytesOf(path);
        TVLDataBase db(mFolder);
        QVERIFY(!db.LoadNewDB());
        // The reason states both the root that was found and the one that was expected.
        QCOMPARE(db.LastError(),
                 BuiltInText(TCaption::MSG_DB_NOT_READ)
                     .arg(path, BuiltInText(TCaption::DB_ERR_NOT_DATABASE).arg(root, QStringLiteral("DataBase"))));
        QCOMPARE(db.Count(), 0);
        db.AddNewRec(contact(QStringLiteral("Новая"), QString()));
        // Saving would replace a card project or paper list with contacts, so the failed load has
        // to block it.
        QVERIFY(!db.SaveDB());
        QCOMPARE(bytesOf(path), before);
    }

private:
    // Held by pointer so that init can replace the folder for each test; the last one is removed
    // along with the test object.
    std::unique_ptr<QTemporaryDir> mDir;
    QString mFolder;
};

// The tests need the event-free core alone, so main is built around a QCoreApplication and no
// display is required.
QTEST_GUILESS_MAIN(TestVLDataBase)
#include "test_vldatabase.moc"
