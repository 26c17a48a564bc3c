// SPDX-License-Identifier: GPL-3.0-or-later
// Autosave of the open card, the recovery offer after a crash, and the backups kept before a save.
#include "persist/autosave.h"
#include "persist/backups.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include "cardfixtures.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <unistd.h>

using namespace vellumo;
using namespace cardfixtures;

namespace {

// Long Cyrillic texts that go into both the card's fields and its text layers. The address holds a
// line break, so a round trip has to keep that too.
const QString kPerson = QStringLiteral("Ёлкина Анастасия Геннадьевна");
const QString kJob = QStringLiteral("Заместитель генерального директора по развитию регионов");
const QString kAddress = QStringLiteral("г. Нижний Новгород, ул. Большая Покровская, д. 17, кв. 42,\n"
                                        "подъезд 3, домофон 42В");

// A two-sided card with long contact texts, a free text and a picture on the reverse.
void BuildCard(TCardDocument &doc, const QString &picture)
{
    // The same texts are set twice, as fields of the card and as layers of the front, because the
    // tests check the two separately after loading.
    doc.NewBlankCard(90, 50);
    doc.CardA().text_FIO = kPerson;
    doc.CardA().text_Job = kJob;
    doc.CardA().text_Adress = kAddress;
    addText(doc, false, 15, kPerson, 20, 40, 12);
    addText(doc, false, 16, kJob, 20, 120, 9);
    addText(doc, false, 13, kAddress, 20, 200, 8);
    // The reverse has to exist before a layer is added to it: Imagb() is dereferenced below.
    doc.CreateReverse();
    addText(doc, true, 21, QStringLiteral("Качество, проверенное временем"), 30, 150, 14);
    auto *pic = doc.Imagb()->Layers().Create<TPicturesLayer>();
    // The tag combines the number with the side: 301 on the reverse becomes 1301, the tag the
    // tests look for.
    pic->setTag(SideId(301, true));
    pic->Image = picture;
    pic->setLocation(QRectF(100, 100, 300, 200));
    // Needs the picture file on disk, which init() has written by now. The bitmap keeps the file's
    // 60x40, whatever the 300x200 location says.
    pic->RebuildBitmap({});
}

// Tag, kind and text of every layer of a side, in stacking order.
QStringList Describe(const TPageBC &side)
{
    // Turns a side into plain strings so that two cards compare with one QCOMPARE and a mismatch
    // prints readably. A picture layer gives "1301 picture 60x40", a text layer its tag, a space
    // and the original text, and a layer of another kind its tag alone.
    QStringList out;
    for (const auto &layer : side.Layers()) {
        QString line = QString::number(layer->Tag());
        if (auto *text = dynamic_cast<const TTextLayer *>(layer.get()))
            line += u' ' + text->OriginalText();
        if (auto *pic = dynamic_cast<const TPicturesLayer *>(layer.get()))
            line += QStringLiteral(" picture %1x%2").arg(pic->Bitmap().width()).arg(pic->Bitmap().height());
        out << line;
    }
    return out;
}

// A process id that names no running process: that of a child that has ended.
qint64 EndedPid()
{
    // Returns 0 if the child can't be started; a caller that needs a real id has to check for
    // that.
    QProcess child;
    child.start(QStringLiteral("true"));
    if (!child.waitForStarted())
        return 0;
    // Read while QProcess still has the child: after waitForFinished() processId() gives 0. The
    // wait also reaps the child, so that its id no longer names a process.
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

} // namespace

// Exercises Autosave, TAutosaver and Backups on real files in a temporary folder. The owner of an
// autosave is the process id in its file name, so the tests choose the id to play a running, an
// ended or their own process.
class TestAutosave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. Replacing the
    // pointer deletes the previous QTemporaryDir together with its folder.
    void init()
    {
        mOwnDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mOwnDir->isValid());
        mDir.setPath(mOwnDir->path());
        // The closing slash matters, since file names are appended directly. The folder isn't
        // created here: Autosave::Write makes it, and a test that writes there by itself has to
        // create it first.
        mFolder = mDir.path() + QStringLiteral("/Autosave/");
        mPicture = mDir.path() + QStringLiteral("/фото.png");
        // The colour and the 60x40 size are what the tests expect back from a loaded picture
        // layer.
        writePicture(mPicture, qRgb(200, 30, 40), QSize(60, 40));
    }

    void autosaveOpensToTheSameCard()
    {
        TCardDocument doc;
        BuildCard(doc, mPicture);
        doc.setCurrentProject(QStringLiteral("Визитка"), mDir.path() + QStringLiteral("/Визитка.prgi"));
        // 4242 needn't be a running process: it is just the number put into the name, and ReadInfo
        // below has to return it as the owner.
        const QString file = Autosave::FileName(mFolder, 4242);
        const TAutosaveSnapshot snapshot = Autosave::TakeSnapshot(doc, mDir.path());
        QString error;
        QVERIFY2(Autosave::Write(snapshot, file, &error), qPrintable(error));

        // An ordinary project reader opens it to the card a save of it opens to.
        const QString saved = mDir.path() + QStringLiteral("/saved.prgi");
        // An ordinary save of the same document is the yardstick, so anything the reader itself
        // changes on loading shows up on both sides of the comparison.
        WriteCardContainer(saved, doc);
        TTempManager temp(mDir.path());
        TLoadOptions options;
        options.tempManager = &temp;
        TCardDocument reference;
        QVERIFY(LoadProjectFile(saved, reference, options).ok);
        TCardDocument opened;
        const TLoadResult loaded = LoadProjectFile(file, opened, options);
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QVERIFY(loaded.doubleSided);
        QCOMPARE(Describe(opened.Imaga()), Describe(reference.Imaga()));
        QVERIFY(opened.Imagb());
        QCOMPARE(Describe(*opened.Imagb()), Describe(*reference.Imagb()));
        // Equality with the reference alone would also hold if both files had lost a text, so each
        // text is looked for by itself. The lines are joined because QStringList::contains matches
        // whole lines only.
        for (const QString &text : {kPerson, kJob, kAddress})
            QVERIFY2(Describe(opened.Imaga()).join(u'|').contains(text), qPrintable(text));
        QVERIFY(Describe(*opened.Imagb()).contains(QStringLiteral("1301 picture 60x40")));
        QCOMPARE(opened.CardA().text_FIO, kPerson);
        QCOMPARE(opened.CardA().text_Adress, kAddress);
        QCOMPARE(opened.CardA().CardW, 90.0);
        QCOMPARE(opened.CardA().CardH, 50.0);
        // The picture was embedded: the card opens with it even once the user's file is gone.
        QVERIFY(QFile::remove(mPicture));
        TCardDocument again;
        QVERIFY(LoadProjectFile(file, again, options).ok);
        QCOMPARE(Describe(*again.Imagb()), Describe(*reference.Imagb()));
        const auto *pic = dynamic_cast<const TPicturesLayer *>(again.Imagb()->Layers().FindByTag(1301));
        QVERIFY(pic);
        // (30, 20) is the middle of the 60x40 picture. The mask drops the alpha byte and leaves
        // red, green and blue to compare.
        QCOMPARE(pic->Bitmap().pixelColor(30, 20).rgb() & 0xFFFFFF, qRgb(200, 30, 40) & 0xFFFFFF);

        const std::optional<TAutosaveInfo> info = Autosave::ReadInfo(file);
        QVERIFY(info);
        QCOMPARE(info->ownerPid, 4242);
        QCOMPARE(info->projectName, QStringLiteral("Визитка"));
        QCOMPARE(info->projectPath, mDir.path() + QStringLiteral("/Визитка.prgi"));
        QVERIFY(qAbs(info->savedAt.secsTo(QDateTime::currentDateTime())) < 60);
    }

    void writtenOnlyAfterAChange()
    {
        TCardDocument doc;
        BuildCard(doc, mPicture);
        // Building the card may have marked it modified; cleared here so that the autosaver starts
        // with nothing to write.
        doc.setProjectModified(false);
        const QString file = Autosave::FileName(mFolder, ::getpid());
        TAutosaver autosaver(doc, file);
        QSignalSpy written(&autosaver, &TAutosaver::written);
        autosaver.Flush();
        autosaver.Wait();
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(autosaver.WritesStarted(), 0);

        doc.setProjectModified(true);
        // The change has to be noticed at once, within setProjectModified(), without a turn of the
        // event loop.
        QVERIFY(autosaver.Pending());
        autosaver.Flush();
        autosaver.Wait();
        QVERIFY(QFileInfo::exists(file));
        // QSignalSpy::wait() counts only signals that arrive while it runs. The file is already
        // complete after Wait(), but the signal has to come later, through the event loop.
        QVERIFY(written.wait(5000));
        QCOMPARE(written.first().first().toBool(), true);
        // Nothing changed since: the timer writes nothing more.
        const QDateTime first = QFileInfo(file).lastModified();
        autosaver.Flush();
        autosaver.Wait();
        // The count is the firmer check: on a file system with coarse times a second write could
        // leave the same modification time.
        QCOMPARE(autosaver.WritesStarted(), 1);
        QCOMPARE(QFileInfo(file).lastModified(), first);

        // Saved (no longer modified): the autosave goes.
        doc.setProjectModified(false);
        // The file is gone as soon as setProjectModified(false) returns; no Flush() or Wait() is
        // needed.
        QVERIFY(!QFileInfo::exists(file));
    }

    void turnedOffWritesNothingOnItsOwn()
    {
        TCardDocument doc;
        doc.NewBlankCard(90, 50);
        TAutosaver autosaver(doc, Autosave::FileName(mFolder, ::getpid()));
        autosaver.setMinutes(0);
        doc.setProjectModified(true);
        // With 0 minutes the change is still recorded as pending, but the timer that would write
        // it stays stopped.
        QVERIFY(autosaver.Pending());
        QCOMPARE(autosaver.findChild<QTimer *>()->isActive(), false);
        autosaver.setMinutes(2);
        // Clearing and setting the flag again gives the autosaver a fresh change under the new
        // interval; the timer must then run at 2 * 60 * 1000 = 120000 ms.
        doc.setProjectModified(false);
        doc.setProjectModified(true);
        QCOMPARE(autosaver.findChild<QTimer *>()->isActive(), true);
        QCOMPARE(autosaver.findChild<QTimer *>()->interval(), 2 * 60 * 1000);
    }

    void offeredOnlyWhenTheOwnerIsGone_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("offered");
        QTest::newRow("owner ended") << QStringLiteral("ended") << true;
        QTest::newRow("owner runs") << QStringLiteral("running") << false;
        // This process is running, yet its file is offered: a file already there under our own id
        // counts as the leftover of an earlier process with the same id.
        QTest::newRow("our own id, left by an earlier run") << QStringLiteral("own") << true;
    }

    void offeredOnlyWhenTheOwnerIsGone()
    {
        QFETCH(QString, owner);
        QFETCH(bool, offered);
        QProcess running;
        qint64 pid = 0;
        if (owner == u"ended") {
            pid = EndedPid();
        } else if (owner == u"running") {
            // Sleeps long enough to be alive during the checks, and is killed at the end of the
            // test.
            running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(running.waitForStarted());
            pid = running.processId();
        } else {
            pid = ::getpid();
        }
        QVERIFY(pid > 0);
        TCardDocument doc;
        BuildCard(doc, mPicture);
        QVERIFY(Autosave::Write(Autosave::TakeSnapshot(doc, mDir.path()), Autosave::FileName(mFolder, pid)));
        // A file that is no autosave is never offered.
        QFile other(mFolder + QStringLiteral("notes.prgi"));
        // Opening works because Autosave::Write has created the folder just before; QFile doesn't
        // create folders.
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("x");
        other.close();

        const QList<TAutosaveInfo> abandoned = Autosave::Abandoned(mFolder);
        QCOMPARE(abandoned.size(), offered ? 1 : 0);
        if (offered)
            QCOMPARE(abandoned.first().ownerPid, pid);
        // List counts the autosave whether or not its owner runs, so it gives 1 in each row, while
        // Abandoned depends on the owner. The notes file is in neither.
        QCOMPARE(Autosave::List(mFolder).size(), 1);
        if (running.state() != QProcess::NotRunning) {
            running.kill();
            running.waitForFinished();
        }
        QDir(mFolder).removeRecursively();
    }

    void recoveredAsTheModifiedProject_data()
    {
        QTest::addColumn<QString>("projectPath");
        QTest::addColumn<QString>("name");
        QTest::newRow("saved project") << QStringLiteral("/Проекты/Ёлкина.prgi") << QStringLiteral("Ёлкина");
        QTest::newRow("new card") << QString() << TCardDocument::DefaultProjectName();
    }

    void recoveredAsTheModifiedProject()
    {
        QFETCH(QString, projectPath);
        QFETCH(QString, name);
        // An empty path stands for a card that was never saved; recovery must then bring back an
        // empty path and the default name. For the other row the project file doesn't exist on
        // disk, and recovery doesn't need it.
        const QString path = projectPath.isEmpty() ? QString() : mDir.path() + projectPath;
        TCardDocument doc;
        BuildCard(doc, mPicture);
        if (path.isEmpty())
            doc.ResetProject();
        else
            doc.setCurrentProject(QFileInfo(path).completeBaseName(), path);
        const QString file = Autosave::FileName(mFolder, EndedPid());
        QVERIFY(Autosave::Write(Autosave::TakeSnapshot(doc, mDir.path()), file));

        TCardDocument recovered;
        // Starts with the sides swapped, so that a width of 90 at the end can come only from the
        // autosave.
        recovered.NewBlankCard(50, 90);
        QString error;
        QVERIFY2(Autosave::Recover(file, recovered, nullptr, &error), qPrintable(error));
        QCOMPARE(recovered.CurrentProjFullPath(), path);
        QCOMPARE(recovered.CurrentProjName(), name);
        // The recovered card counts as modified, so it is still treated as unsaved work.
        QVERIFY(recovered.ProjectModified());
        QVERIFY(Describe(recovered.Imaga()).join(u'|').contains(kJob));
        QCOMPARE(recovered.CardA().CardW, 90.0);
    }

    void brokenAutosaveChangesNothing()
    {
        QDir().mkpath(mFolder);
        const QString file = Autosave::FileName(mFolder, EndedPid());
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(300, 'z'));
        broken.close();
        // The name is a proper autosave name and its owner has ended, so it is the unreadable
        // content that keeps it from being offered.
        QVERIFY(Autosave::Abandoned(mFolder).isEmpty());
        TCardDocument doc;
        doc.NewBlankCard(90, 50);
        doc.setCurrentProject(QStringLiteral("Мой"), QStringLiteral("/tmp/Мой.prgi"));
        doc.setProjectModified(false);
        // A failed recovery has to leave the open document's name and modified flag as they were,
        // and the file in place.
        QVERIFY(!Autosave::Recover(file, doc, nullptr));
        QCOMPARE(doc.CurrentProjName(), QStringLiteral("Мой"));
        QVERIFY(!doc.ProjectModified());
        QVERIFY(QFileInfo::exists(file));
    }

    void ownFileFromAnEarlierRunIsSetAside()
    {
        TCardDocument doc;
        BuildCard(doc, mPicture);
        const QString own = Autosave::FileName(mFolder, ::getpid());
        QVERIFY(Autosave::Write(Autosave::TakeSnapshot(doc, mDir.path()), own));
        const QString aside = Autosave::SetAsideOwnName(mFolder);
        QVERIFY(!aside.isEmpty());
        QVERIFY(!QFileInfo::exists(own));
        // The new name still carries the process id, as in "autosave-1234-2.prgi", so the file set
        // aside goes on being offered.
        QCOMPARE(Autosave::OwnerOfFileName(aside), qint64(::getpid()));
        QCOMPARE(Autosave::Abandoned(mFolder).size(), 1);
        // The own name is free after the first call, so a second one finds nothing to move and
        // returns an empty string.
        QVERIFY(Autosave::SetAsideOwnName(mFolder).isEmpty());
    }

    void ownerOfFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("pid");
        QTest::newRow("autosave") << QStringLiteral("autosave-1234.prgi") << qint64(1234);
        QTest::newRow("set aside") << QStringLiteral("autosave-1234-2.prgi") << qint64(1234);
        QTest::newRow("in a folder") << QStringLiteral("/a/b/autosave-7.prgi") << qint64(7);
        QTest::newRow("zero") << QStringLiteral("autosave-0.prgi") << qint64(0);
        // 0 means "not an autosave". This number would fit a qint64, but is beyond the 32-bit
        // range of a process id.
        QTest::newRow("too large") << QStringLiteral("autosave-99999999999.prgi") << qint64(0);
        QTest::newRow("other extension") << QStringLiteral("autosave-12.jpg") << qint64(0);
        QTest::newRow("half-written") << QStringLiteral("autosave-12.prgi.Ab12Cd") << qint64(0);
        QTest::newRow("no number") << QStringLiteral("autosave-.prgi") << qint64(0);
    }

    void ownerOfFileName()
    {
        QFETCH(QString, name);
        QFETCH(qint64, pid);
        QCOMPARE(Autosave::OwnerOfFileName(name), pid);
    }

    void backupsRotate_data()
    {
        // The expected count is the smaller of saves and keep: 5 saves with 3 kept leave 3, 2
        // saves leave 2, and keep 0 leaves none.
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("kept");
        QTest::newRow("five saves keep the last three") << 5 << 3 << 3;
        QTest::newRow("two saves keep both") << 2 << 3 << 2;
        QTest::newRow("one kept") << 4 << 1 << 1;
        QTest::newRow("turned off") << 3 << 0 << 0;
    }

    void backupsRotate()
    {
        QFETCH(int, saves);
        QFETCH(int, keep);
        QFETCH(int, kept);
        const QString backups = mDir.path() + QStringLiteral("/Backups/");
        const QString project = mDir.path() + QStringLiteral("/Визитка Ёлкиной.prgi");
        const QString sameName = mDir.path() + QStringLiteral("/другая/Визитка Ёлкиной.prgi");
        QDir().mkpath(QFileInfo(sameName).path());
        QFile other(sameName);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("other folder");
        other.close();
        // A backup of a file with the same name from another folder. Rotation has to tell the two
        // apart by folder, or the saves below would push this copy out.
        Backups::Keep(sameName, backups, 3);
        for (int i = 1; i <= saves; ++i) {
            QFile f(project);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("version " + QByteArray::number(i));
            f.close();
            const QString copy = Backups::Keep(project, backups, keep);
            // Keep returns the name of the copy it made, and an empty string when backups are
            // turned off.
            QCOMPARE(copy.isEmpty(), keep == 0);
            QTest::qWait(2); // the copies' names carry the time to the millisecond
        }
        QList<TBackupInfo> list = Backups::List(backups);
        // The copy of the other folder's file of the same name stays.
        QCOMPARE(list.size(), kept + 1);
        // Both files share their original name, so the foreign copy is recognised by its content.
        list.removeIf([&](const TBackupInfo &b) { return readBytes(b.fileName) == "other folder"; });
        QCOMPARE(list.size(), kept);
        for (int i = 0; i < kept; ++i) {
            QCOMPARE(list[i].originalName, QStringLiteral("Визитка Ёлкиной.prgi"));
            // The list runs from newest to oldest: with 5 saves and 3 kept it holds versions 5, 4
            // and 3.
            QCOMPARE(readBytes(list[i].fileName), "version " + QByteArray::number(saves - i));
        }
        QDir(backups).removeRecursively();
    }

    void noBackupOfAMissingFile()
    {
        QVERIFY(Backups::Keep(mDir.path() + QStringLiteral("/нет.prgi"), mDir.path() + QStringLiteral("/B/"), 3)
                    .isEmpty());
        // Not even the backup folder may be created when there is nothing to copy.
        QVERIFY(!QFileInfo::exists(mDir.path() + QStringLiteral("/B/")));
    }

private:
    // A fresh folder for each test function.
    std::unique_ptr<QTemporaryDir> mOwnDir;
    // Just holds the path; mOwnDir owns the folder and removes it.
    QDir mDir;
    QString mFolder;
    QString mPicture;
};

// Supplies main() with an application object, which the timer and the queued signals need for
// their event loop.
QTEST_MAIN(TestAutosave)
#include "test_autosave.moc"
