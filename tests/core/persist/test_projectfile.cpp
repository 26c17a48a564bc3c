// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/projectfile.h"
#include "persist/tempmanager.h"
#include "i18n/captions.h"

#include "containerbytes.h"

#include "programfolderguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

using namespace vellumo;

namespace {

// The declaration that the writer puts before the root element, with no line break after it, 39
// characters long. The container tests add it to the expected text because the stored length
// covers it too; for a file that is read, a document without it is refused.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");

using namespace vellumo::ContainerBytes;
using namespace vellumo::testing;

// Replaces whatever the file holds. A failed check in here marks the test as failed but returns
// from this helper alone, so the calling test goes on with its next line.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as an empty array, the same as an empty file. QVERIFY cannot
// be used here, since it returns without a value.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the file for reading and hands back the text of the error. An empty string means that the
// file opened; an exception of another type passes through and ends the test.
QString invalidHeaderOf(const QString &path)
{
    TProjectFile pf;
    pf.SetFileName(path);
    try {
        pf.OpenFile(true);
    } catch (const TFileError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test, except init, which it calls before every test and
// every data row, and the slots ending in _data, which fill the table that the slot of the same
// name fetches its columns from. A new test needs its declaration here to be run at all.
class TestProjectFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void containerWithoutFiles();
    void oneEmbeddedFileLayout();
    void programRelativePath_data();
    void programRelativePath();
    void readProgramRelative_data();
    void readProgramRelative();
    void readEmbeddedTwice();
    void emptyEntryGivesBareName();
    void entryNameCannotLeaveTempFolder_data();
    void entryNameCannotLeaveTempFolder();
    void invalidHeader_data();
    void invalidHeader();
    void failedOpenKeepsDocument();
    void failedWriteSaysWhyAndWhere_data();
    void failedWriteSaysWhyAndWhere();
    void missingFileIsNotAHeaderError();
    void corruptEntry_data();
    void corruptEntry();
    void entriesListed();
    void copiesOnlyWhatACardCanUse_data();
    void copiesOnlyWhatACardCanUse();
    void writeDouble_data();
    void writeDouble();
    void readDouble_data();
    void readDouble();
    void booleans_data();
    void booleans();
    void writeDateTime();
    void readDateTime_data();
    void readDateTime();
    void integers_data();
    void integers();
    void tagMatching();
    void firstOfRepeatedTagWins();
    void addElementWithoutRootReplacesDocument();
    void rewriteGivesSameBytes();
    void colorToString_data();
    void colorToString();
    void stringToColor_data();
    void stringToColor();
    void stringToColorRejects_data();
    void stringToColorRejects();

private:
    // Replaced by init, so no row sees the files of an earlier one. Null until init has run, hence
    // path() must not be used before that.
    std::unique_ptr<QTemporaryDir> mDir;
    // Gives a name inside the current row's folder without creating anything there.
    QString path(const QString &name) const { return mDir->filePath(name); }
};

void TestProjectFile::init()
{
    // The assignment destroys the previous QTemporaryDir, which removes that folder with its
    // contents.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

// The smallest container: the document's length as a 32-bit count of UTF-16 units, its text, then
// the 64-bit position at which the document starts. Here the text has 39 + 30 = 69 characters, so
// the file holds 4 + 138 + 8 = 150 bytes, and the position is 0 because no entry comes before the
// document.
void TestProjectFile::containerWithoutFiles()
{
    TProjectFile pf;
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    // False opens for writing, true for reading.
    pf.OpenFile(false);
    QCOMPARE(pf.FileState(), TProjectFileState::pfsOpen);
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
    pf.WriteInteger(root, QStringLiteral("Width"), 90);
    // Writes the document built in memory to the open file. It has to come after the last
    // WriteFile, since entries lie in front of the document, and before CloseFile.
    pf.FlushXML();
    pf.CloseFile();
    QCOMPARE(pf.FileState(), TProjectFileState::pfsClosed);
    const QString xml = kDecl + QStringLiteral("<Card><Width>90</Width></Card>");
    // Compared as whole files, so stray bytes, a byte order mark or line breaks between elements
    // would fail the test.
    QCOMPARE(readBytes(pf.FileName()), i32(qint32(xml.size())) + u16(xml) + i64(0));
}

// Pins the layout of an entry byte by byte: name length in characters, name in little-endian
// UTF-16, content size in 64 bits, content. For a.png with three bytes that is 4 + 10 + 8 + 3 =
// 25, which is therefore also where the document starts.
void TestProjectFile::oneEmbeddedFileLayout()
{
    // The picture lies beside this program folder and not inside it, so it is embedded instead of
    // being stored as a relative path.
    ProgramFolderGuard program(path(QStringLiteral("Prog")));
    const QString picture = path(QStringLiteral("a.png"));
    writeBytes(picture, QByteArray("\x01\x02\x03", 3));

    TProjectFile pf;
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    pf.OpenFile(false);
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
    pf.WriteFile(root, QStringLiteral("PictureUser"), picture);
    pf.FlushXML();
    pf.CloseFile();

    const QByteArray bytes = readBytes(pf.FileName());
    // Written out by hand instead of with the helpers, so that a mistake in those cannot hide one
    // in the writer. The literal is split after the length because a hexadecimal escape would
    // otherwise swallow the letter "a", and the size 25 is passed because the text contains zero
    // bytes.
    const QByteArray expectedEntry = QByteArray("\x05\x00\x00\x00"
                                                "a\x00.\x00p\x00n\x00g\x00"
                                                "\x03\x00\x00\x00\x00\x00\x00\x00"
                                                "\x01\x02\x03",
                                                25);
    // The element keeps the full path of the source file as its text; BeginPos is the offset of
    // the entry in the container, 0 for the first one.
    const QString xml = kDecl + QStringLiteral("<Card><PictureUser>") + picture +
                        QStringLiteral("<BeginPos>0</BeginPos></PictureUser></Card>");
    QCOMPARE(bytes.left(25), expectedEntry);
    QCOMPARE(bytes.mid(25, 4), i32(qint32(xml.size())));
    // 0x19 is 25, the first byte after the entry.
    QCOMPARE(bytes.right(8), QByteArray("\x19\x00\x00\x00\x00\x00\x00\x00", 8));
    QCOMPARE(bytes, expectedEntry + i32(qint32(xml.size())) + u16(xml) + i64(25));
}

// Each row gives the program folder, a file to store and the text expected for it. The stored form
// drops the program folder, keeps the separator that followed it and uses backslashes.
void TestProjectFile::programRelativePath_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("stored");
    QTest::newRow("gallery picture") << QStringLiteral("Prog") << QStringLiteral("Prog/Data/Images/x.jpg")
                                     << QStringLiteral("\\Data\\Images\\x.jpg");
    // Prog and PROG are two folders where file names are case-sensitive, yet the prefix still
    // counts as matching and is cut off.
    QTest::newRow("folder letter case ignored")
        << QStringLiteral("Prog") << QStringLiteral("PROG/Data/y.png") << QStringLiteral("\\Data\\y.png");
    QTest::newRow("dot segments resolved first")
        << QStringLiteral("Prog") << QStringLiteral("Prog/Data/../Data/z.png")
        << QStringLiteral("\\Data\\z.png");
}

// A file below the program folder is stored by its path alone. BeginPos is then -1, no entry is
// written, and the document starts at position 0 although WriteFile was called.
void TestProjectFile::programRelativePath()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, file);
    QFETCH(QString, stored);
    ProgramFolderGuard program(path(programFolder));
    // The relative folder of the file is created below the temporary folder, so that writeBytes
    // can open the file.
    QDir(mDir->path()).mkpath(QFileInfo(file).path());
    writeBytes(path(file), QByteArray("xyz"));

    TProjectFile pf;
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    pf.OpenFile(false);
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
    pf.WriteFile(root, QStringLiteral("Picture"), path(file));
    pf.FlushXML();
    pf.CloseFile();

    const QString xml = kDecl + QStringLiteral("<Card><Picture>") + stored +
                        QStringLiteral("<BeginPos>-1</BeginPos></Picture></Card>");
    QCOMPARE(readBytes(pf.FileName()), i32(qint32(xml.size())) + u16(xml) + i64(0));
}

void TestProjectFile::readProgramRelative_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("backslashes") << QStringLiteral("\\Data\\Images\\x.jpg");
    QTest::newRow("slashes") << QStringLiteral("/Data/Images/x.jpg");
}

// Reverses programRelativePath: a stored path with BeginPos -1 is joined to the current program
// folder, whichever separator it was written with. The test creates no x.jpg, so the path is
// returned without the file having to exist.
void TestProjectFile::readProgramRelative()
{
    QFETCH(QString, stored);
    ProgramFolderGuard program(path(QStringLiteral("Prog")));
    const QString xml = kDecl + QStringLiteral("<Card><Picture>") + stored +
                        QStringLiteral("<BeginPos>-1</BeginPos></Picture></Card>");
    writeBytes(path(QStringLiteral("c.prgi")), container({}, xml));
    TProjectFile pf;
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    pf.OpenFile(true);
    const QString expected = path(QStringLiteral("Prog/Data/Images/x.jpg"));
    // A null parent means the root element, and the tag is found although its case differs from
    // the stored Picture.
    QCOMPARE(pf.ReadFile(nullptr, QStringLiteral("picture"), QStringLiteral("none")), expected);
    pf.CloseFile();
    // No stream is needed for a path that is not embedded.
    QCOMPARE(pf.ReadFile(nullptr, QStringLiteral("Picture"), QStringLiteral("none")), expected);
    // A tag that does not exist gives the caller's default instead of an error.
    QCOMPARE(pf.ReadFile(nullptr, QStringLiteral("Missing"), QStringLiteral("none")), QStringLiteral("none"));
}

// Writes an embedded picture, reads it back through the same object and asks for it twice, with
// the tag in different case, so that both calls reach the same entry.
void TestProjectFile::readEmbeddedTwice()
{
    const QString picture = path(QStringLiteral("logo.png"));
    writeBytes(picture, QByteArray("PNGDATA"));
    TTempManager temp(mDir->path());
    // The manager owns the folder that embedded files are copied to. It is declared before the
    // project file and so outlives it.
    TProjectFile pf(&temp);
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    pf.OpenFile(false);
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
    pf.WriteFile(root, QStringLiteral("Logo"), picture);
    pf.FlushXML();
    pf.CloseFile();

    pf.OpenFile(true);
    const QString first = pf.ReadFile(nullptr, QStringLiteral("Logo"), QString());
    const QString second = pf.ReadFile(nullptr, QStringLiteral("logo"), QString());
    // One copy per entry while the file is open: a large picture used twice is not copied twice.
    QCOMPARE(first, second);
    QCOMPARE(temp.FilesList().size(), 1);
    // The copy keeps the extension of the stored name.
    QVERIFY(first.endsWith(QStringLiteral(".png")));
    QVERIFY(first.startsWith(temp.PrivateFolder()));
    QCOMPARE(readBytes(first), QByteArray("PNGDATA"));
    QCOMPARE(readBytes(second), QByteArray("PNGDATA"));
    pf.CloseFile();
    // An embedded entry needs the open stream. After CloseFile the default comes back, even though
    // the element is still in the document and the earlier copy was made.
    QCOMPARE(pf.ReadFile(nullptr, QStringLiteral("Logo"), QStringLiteral("closed")),
             QStringLiteral("closed"));
}

// Embedding a file that does not exist is no error: WriteFile stores its name with a size of 0. On
// reading, such an entry yields the name without any folder, and no temporary file is made.
void TestProjectFile::emptyEntryGivesBareName()
{
    TTempManager temp(mDir->path());
    TProjectFile pf(&temp);
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    pf.OpenFile(false);
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
    pf.WriteFile(root, QStringLiteral("Logo"), path(QStringLiteral("gone.png")));
    pf.FlushXML();
    pf.CloseFile();
    // The entry is its header alone: 4 bytes of length, 8 characters of 2 bytes for gone.png, and
    // 8 bytes of size.
    QCOMPARE(readBytes(pf.FileName()).left(4 + 16 + 8), entry(QStringLiteral("gone.png"), {}));
    pf.OpenFile(true);
    QCOMPARE(pf.ReadFile(nullptr, QStringLiteral("Logo"), QString()), QStringLiteral("gone.png"));
    QVERIFY(temp.FilesList().isEmpty());
}

// The stored name comes from the file being opened, so no folder in it may decide where the copy
// goes. The copy is named by a number, and at most the extension of the stored name is kept. The
// second column is the resulting file name.
void TestProjectFile::entryNameCannotLeaveTempFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("parent folders") << QStringLiteral("../../x.sh") << QStringLiteral("1.sh");
    // The last dot is followed by a slash, so there is no extension to keep.
    QTest::newRow("folders after the dot") << QStringLiteral("a.png/../../evil") << QStringLiteral("1");
    QTest::newRow("absolute path") << QStringLiteral("/etc/passwd") << QStringLiteral("1");
    QTest::newRow("backslash path") << QStringLiteral("..\\..\\x.bat") << QStringLiteral("1.bat");
    // An unusable extension is dropped as a whole, not shortened; the same goes for one with a
    // letter outside ASCII.
    QTest::newRow("extension too long") << QStringLiteral("a.verylongext") << QStringLiteral("1");
    QTest::newRow("extension not ascii") << QStringLiteral("a.pngф") << QStringLiteral("1");
    QTest::newRow("trailing dot") << QStringLiteral("a.") << QStringLiteral("1");
    QTest::newRow("upper-case extension kept") << QStringLiteral("Photo.JPG") << QStringLiteral("1.JPG");
}

void TestProjectFile::entryNameCannotLeaveTempFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    // The element's text x differs from the entry's name on purpose: the extensions expected below
    // can come from the entry alone.
    const QString xml = kDecl + QStringLiteral("<Card><P>x<BeginPos>0</BeginPos></P></Card>");
    writeBytes(path(QStringLiteral("c.prgi")), container(entry(name, "content"), xml));
    // A base folder of its own, so that the count at the end sees nothing but what the manager and
    // the extraction put there.
    QTemporaryDir tempBase;
    TTempManager temp(tempBase.path());
    TProjectFile pf(&temp);
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    pf.OpenFile(true);
    const QString extracted = pf.ReadFile(nullptr, QStringLiteral("P"), QString());
    // PrivateFolder ends with a separator, so Temp1 follows it directly.
    QCOMPARE(extracted, temp.PrivateFolder() + QStringLiteral("Temp1/") + suffix);
    QCOMPARE(readBytes(extracted), QByteArray("content"));
    // The one item is the manager's private folder; a copy that climbed out of it into the base
    // folder would be a second.
    QCOMPARE(QDir(tempBase.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}

// Each row breaks one thing in a container whose valid form has 4 + 104 + 8 = 116 bytes: 52
// characters of text and position 0. Files too short for the 8-byte trailer count as empty, all
// the others as not a project.
void TestProjectFile::invalidHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // What the message says is wrong, after the file's name.
    QTest::addColumn<TCaption>("reason");
    const QString xml = kDecl + QStringLiteral("<Card></Card>");
    const QByteArray good = container({}, xml);
    const TCaption notOurs = TCaption::FILE_ERR_NOT_OURS;
    QTest::newRow("empty file") << QByteArray() << TCaption::FILE_ERR_EMPTY;
    QTest::newRow("shorter than the trailer") << QByteArray(7, '\0') << TCaption::FILE_ERR_EMPTY;
    // The last eight bytes are now the zero high byte of the final character and seven zeros of
    // the trailer, so the position still reads as 0. What gives the file away is the length: 104
    // bytes from offset 4 would end at 108, one byte inside the trailer.
    QTest::newRow("truncated by one byte") << good.left(good.size() - 1) << notOurs;
    // The cut leaves 36 bytes of text behind a length that promises 104, and a fresh trailer makes
    // the position valid again.
    QTest::newRow("truncated inside the text") << good.left(40) + i64(0) << notOurs;
    QTest::newRow("position past the end") << i32(qint32(xml.size())) + u16(xml) + i64(100000) << notOurs;
    QTest::newRow("negative position") << i32(qint32(xml.size())) + u16(xml) + i64(-1) << notOurs;
    // With 116 bytes in all the position becomes 110, inside the file but behind offset 108, where
    // the trailer starts, so that a check against the file size alone would let it through.
    QTest::newRow("position inside the trailer")
        << i32(qint32(xml.size())) + u16(xml) + i64(good.size() - 6) << notOurs;
    // As bytes this length is 4294967294, more than a signed 32-bit number holds, so the bounds
    // check has to be done in a wider type.
    QTest::newRow("length larger than the file") << i32(0x7FFFFFFF) + u16(xml) + i64(0) << notOurs;
    QTest::newRow("negative length") << i32(-2) + u16(xml) + i64(0) << notOurs;
    QTest::newRow("text of another kind") << container({}, QStringLiteral("<Card></Card>")) << notOurs;
    // The start of the declaration is compared with regard to case, unlike the tags in the reading
    // functions.
    QTest::newRow("declaration in other case")
        << container({}, QStringLiteral("<?XML version=\"1.0\"?><A></A>")) << notOurs;
    // Its last eight characters are read as the position and give a huge number, far beyond the
    // end.
    QTest::newRow("plain text file") << QByteArray("just some text of another program\n") << notOurs;
}

// The message must name the file and the reason for the user. The Cyrillic file name shows that it
// passes through the path handling and the message unharmed.
void TestProjectFile::invalidHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TCaption, reason);
    const QString file = path(QStringLiteral("Визитка Ёлкиной.prgi"));
    writeBytes(file, bytes);
    const QString message = invalidHeaderOf(file);
    QCOMPARE(message, QStringLiteral("Не удалось прочитать файл \"%1\": %2.").arg(file, BuiltInText(reason)));
    QVERIFY(!message.contains(QStringLiteral("Invalid file header")));
}

void TestProjectFile::failedWriteSaysWhyAndWhere_data()
{
    // How much the file-size limit lets through: the document only, or a picture entry as well.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("pictureBytes");
    // The document alone is too large: 400 elements of at least 35 characters make more than 28000
    // bytes against a limit of 4096.
    QTest::newRow("document larger than the room") << 4096 << 0;
    // Here the picture's 200000 bytes exceed the limit by themselves, whichever of the writing
    // calls reports it.
    QTest::newRow("embedded picture larger than the room") << 4096 << 200000;
}

// A full disk, shown here by a file-size limit (the system refuses the write as it would on a full disk).
void TestProjectFile::failedWriteSaysWhyAndWhere()
{
    QFETCH(int, limit);
    QFETCH(int, pictureBytes);
    const QString folder = path(QStringLiteral("Проекты Ёлкиной"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/визитка.prgi");
    // Stands for an earlier save, which a failed one has to leave as it was.
    writeBytes(target, QByteArray("earlier"));
    const QString picture = path(QStringLiteral("фото.png"));
    // Must be written before the limit is lowered, since the limit holds for every file this
    // process writes.
    writeBytes(picture, QByteArray(pictureBytes, 'p'));

    struct rlimit before = {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with EFBIG instead and the writer can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process may raise
    // the soft one again afterwards.
    small.rlim_cur = rlim_t(limit);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        // Lives inside the try block, so it is destroyed before the folder is listed below, and
        // whatever it leaves behind would show up there.
        TProjectFile pf;
        pf.SetFileName(target);
        pf.OpenFile(false);
        TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
        if (pictureBytes > 0)
            pf.WriteFile(root, QStringLiteral("Photo"), picture);
        for (int i = 0; i < 400; ++i)
            pf.WriteString(root, QStringLiteral("Text%1").arg(i), QStringLiteral("Ёлкина Дарья Юрьевна"));
        pf.FlushXML();
    } catch (const TFileError &e) {
        message = e.message();
    }
    // Restored before the first check on the result: a failing QCOMPARE leaves the function at
    // once, and the later tests would then run under the small limit.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    // The system's own text for the error is expected inside the message, along with the folder
    // that had no room.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    QCOMPARE(message, BuiltInText(TCaption::MSG_FILE_NOT_WRITTEN)
                          .arg(target, BuiltInText(TCaption::FILE_ERR_NO_ROOM).arg(folder, reason)));
    QVERIFY(!message.contains(QStringLiteral("Unknown error")));
    QCOMPARE(readBytes(target), QByteArray("earlier"));
    // Hidden files are listed too, so an unfinished output file beside the target would be
    // noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("визитка.prgi")});
}

// A refused file must not cost the user the document in memory: the root added before the failed
// OpenFile is still there, and the object is back in the closed state, not half open.
void TestProjectFile::failedOpenKeepsDocument()
{
    writeBytes(path(QStringLiteral("bad.prgi")), QByteArray("garbage!garbage!"));
    TProjectFile pf;
    pf.AddElementXML(QStringLiteral("Kept"));
    pf.SetFileName(path(QStringLiteral("bad.prgi")));
    QVERIFY_THROWS_EXCEPTION(TFileError, pf.OpenFile(true));
    QCOMPARE(pf.FileState(), TProjectFileState::pfsClosed);
    QVERIFY(pf.GetRoot());
    QCOMPARE(pf.GetRoot()->Name, QStringLiteral("Kept"));
}

// A file that does not exist is reported with the system's reason and its path, not as a file that
// is no project.
void TestProjectFile::missingFileIsNotAHeaderError()
{
    const QString message = invalidHeaderOf(path(QStringLiteral("missing.prgi")));
    QVERIFY(message.contains(path(QStringLiteral("missing.prgi"))));
    QVERIFY(message.contains(QStringLiteral("No such file or directory")));
}

// The container around these entries is valid; either the offset in BeginPos or a field of the
// entry's header is wrong. The good entry has 25 bytes, and mid(4) drops its name length so that
// another can be put in front.
void TestProjectFile::corruptEntry_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QString>("beginPos");
    const QByteArray good = entry(QStringLiteral("a.png"), "abc");
    QTest::newRow("negative begin position") << good << QStringLiteral("-5");
    QTest::newRow("begin position past the end") << good << QStringLiteral("100000");
    // The largest 64-bit value: adding even the size of a header to it overflows, so it has to be
    // compared before it is added to.
    QTest::newRow("begin position far beyond 32 bits") << good << QStringLiteral("9223372036854775807");
    // 0x40000000 characters are 2147483648 bytes, one more than a signed 32-bit number holds.
    QTest::newRow("name length larger than the file") << i32(0x40000000) + good.mid(4) << QStringLiteral("0");
    QTest::newRow("negative name length") << i32(-1) + good.mid(4) << QStringLiteral("0");
    QTest::newRow("size larger than the file")
        << i32(5) + u16(QStringLiteral("a.png")) + i64(0x7FFFFFFFFFFFFFFF) + "abc" << QStringLiteral("0");
    QTest::newRow("negative size") << i32(5) + u16(QStringLiteral("a.png")) + i64(-3) + "abc"
                                   << QStringLiteral("0");
}

// Opening succeeds, since entries are not checked until they are read; ReadFile has to throw and
// must leave no partial copy in the temporary folder.
void TestProjectFile::corruptEntry()
{
    QFETCH(QByteArray, entries);
    QFETCH(QString, beginPos);
    const QString xml =
        kDecl + QStringLiteral("<Card><P>x<BeginPos>") + beginPos + QStringLiteral("</BeginPos></P></Card>");
    writeBytes(path(QStringLiteral("c.prgi")), container(entries, xml));
    TTempManager temp(mDir->path());
    TProjectFile pf(&temp);
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    pf.OpenFile(true);
    try {
        pf.ReadFile(nullptr, QStringLiteral("P"), QString());
        QFAIL("a corrupt entry was accepted");
    } catch (const TFileError &e) {
        QCOMPARE(e.message(), QStringLiteral("Не удалось прочитать файл \"%1\": %2.")
                                  .arg(path(QStringLiteral("c.prgi")), BuiltInText(TCaption::FILE_ERR_ENTRY)));
    }
    QVERIFY(temp.FilesList().isEmpty());
}

namespace {

// An embedded file of a sparse container: its first bytes, then zeros up to its declared size.
struct TSparseEntry
{
    // Becomes both the entry's name in the container and the text of its element.
    QString name;
    // Must not be longer than size, or the next entry would overwrite its end.
    QByteArray head;
    // The size declared in the header, head included; 64 bits because one row goes beyond 2 GB.
    qint64 size;
};

// Writes a container whose entries are mostly holes (no disk is used for their zeros) and whose document
// names entry i as element "P<i>".
bool WriteSparseContainer(const QString &path, const QList<TSparseEntry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString xml = kDecl + QStringLiteral("<Card>");
    // Start of the current entry; after the loop, the position of the document.
    qint64 at = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const TSparseEntry &e = entries.at(i);
        xml += QStringLiteral("<P%1>%2<BeginPos>%3</BeginPos></P%1>").arg(i).arg(e.name).arg(at);
        const QByteArray header = i32(qint32(e.name.size())) + u16(e.name) + i64(e.size);
        // Seeking beyond the end and writing there leaves a gap that reads as zeros. That gap is
        // the rest of the previous entry's content.
        if (!file.seek(at) || file.write(header + e.head) != header.size() + e.head.size())
            return false;
        // Advances by the declared size, not by the bytes written.
        at += header.size() + e.size;
    }
    xml += QStringLiteral("</Card>");
    const QByteArray tail = i32(qint32(xml.size())) + u16(xml) + i64(at);
    // This write also gives the last entry its full length, since the file would otherwise end
    // after that entry's head. A failed seek or a short write is returned to the caller as false.
    return file.seek(at) && file.write(tail) == tail.size();
}

// The PNG signature and the start of its first chunk, enough to be recognised as a picture but not
// to be decoded. The length is given because the text contains zero bytes.
const QByteArray kPngHead("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

} // namespace

// ReadFile copies an entry when its use, its first bytes and its size allow it and the open file's
// copying allowance is not used up. Each row states which of its entries end up as files.
void TestProjectFile::copiesOnlyWhatACardCanUse_data()
{
    QTest::addColumn<QList<TSparseEntry>>("entries");
    // Carries a TEntryUse as a number; the test converts it back.
    QTest::addColumn<int>("use");
    QTest::addColumn<qint64>("copyLimit");
    QTest::addColumn<QList<bool>>("copied");
    const int picture = int(TEntryUse::Picture);
    const int anyFile = int(TEntryUse::AnyFile);
    // The operand is widened before the shift, because 2 shifted by 30 does not fit an int.
    QTest::newRow("a picture of 2 GB of zeros")
        << QList<TSparseEntry>{{QStringLiteral("Фото Ёлкина.jpg"), {}, qint64(2) << 30}} << picture
        << kMaxCopiedBytesPerOpen << QList<bool>{false};
    // Small enough to copy, but the content is no picture, whatever the name says.
    QTest::newRow("a picture of text")
        << QList<TSparseEntry>{{QStringLiteral("logo.png"), "hello, world", 12}} << picture
        << kMaxCopiedBytesPerOpen << QList<bool>{false};
    // The head passes as a picture, so it is the size that keeps this one from being copied.
    QTest::newRow("a PNG head and 600 MB after it")
        << QList<TSparseEntry>{{QStringLiteral("logo.png"), kPngHead, qint64(600) << 20}} << picture
        << kMaxCopiedBytesPerOpen << QList<bool>{false};
    // The size matters for entries that need not be pictures as well.
    QTest::newRow("any file of 600 MB")
        << QList<TSparseEntry>{{QStringLiteral("data.bin"), kPngHead, qint64(600) << 20}} << anyFile
        << kMaxCopiedBytesPerOpen << QList<bool>{false};
    QTest::newRow("a PNG of 1 MB") << QList<TSparseEntry>{{QStringLiteral("logo.png"), kPngHead,
                                                           qint64(1) << 20}}
                                   << picture << kMaxCopiedBytesPerOpen << QList<bool>{true};
    // SVG is text without a binary signature and still has to count as a picture.
    QTest::newRow("an SVG picture") << QList<TSparseEntry>{{QStringLiteral("logo.svg"), "<svg/>", 6}}
                                    << picture << kMaxCopiedBytesPerOpen << QList<bool>{true};
    // Three pictures of 1.2 MB with room for 3 MB: the third is not copied.
    const TSparseEntry photo{QStringLiteral("photo.png"), kPngHead, 1200 * 1024};
    QTest::newRow("beyond what one open copies") << QList<TSparseEntry>{photo, photo, photo} << picture
                                                 << (qint64(3) << 20) << QList<bool>{true, true, false};
}

void TestProjectFile::copiesOnlyWhatACardCanUse()
{
    QFETCH(QList<TSparseEntry>, entries);
    QFETCH(int, use);
    QFETCH(qint64, copyLimit);
    QFETCH(QList<bool>, copied);
    QVERIFY(WriteSparseContainer(path(QStringLiteral("c.prgi")), entries));
    QTemporaryDir tempBase;
    TTempManager temp(tempBase.path());
    TProjectFile pf(&temp);
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    // Set before OpenFile, so that the limit is in force from the first entry read.
    pf.SetCopyLimit(copyLimit);
    pf.OpenFile(true);
    qint64 total = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const QString extracted =
            pf.ReadFile(nullptr, QStringLiteral("P%1").arg(i), QStringLiteral("none"), TEntryUse(use));
        // An entry not copied stays in the file for a save to copy across: its path names no file.
        QVERIFY(extracted != u"none");
        // For an entry that was refused this must be false: the path is returned, but nothing lies
        // there.
        QCOMPARE(QFileInfo(extracted).isFile(), copied.at(i));
        if (copied.at(i)) {
            // The whole declared size has to arrive, zeros included, and not just the head.
            QCOMPARE(QFileInfo(extracted).size(), entries.at(i).size);
            QCOMPARE(readBytes(extracted).left(entries.at(i).head.size()), entries.at(i).head);
            total += entries.at(i).size;
        }
    }
    // Refused entries do not count against the allowance, so the total is the sum of the copied
    // sizes.
    QCOMPARE(pf.CopiedBytes(), total);
    QCOMPARE(qint64(temp.FilesList().size()), qint64(std::count(copied.cbegin(), copied.cend(), true)));
    // Another open may copy again.
    pf.CloseFile();
    // The counter belongs to one open of the file and starts again at 0.
    QCOMPARE(pf.CopiedBytes(), 0);
}

// Entries are found by walking the container from its start to the document, without any element
// naming them: the document here is empty.
void TestProjectFile::entriesListed()
{
    const QByteArray entries =
        entry(QStringLiteral("a.png"), "abc") + entry(QStringLiteral("b.jpg"), "12345");
    writeBytes(path(QStringLiteral("c.prgi")), container(entries, kDecl + QStringLiteral("<C></C>")));
    TProjectFile pf;
    pf.SetFileName(path(QStringLiteral("c.prgi")));
    pf.OpenFile(true);
    const QList<TContainerEntry> list = pf.Entries();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].Name, QStringLiteral("a.png"));
    QCOMPARE(list[0].Offset, 0);
    QCOMPARE(list[0].Size, 3);
    QCOMPARE(list[1].Name, QStringLiteral("b.jpg"));
    // Offset points at the entry's header, the value BeginPos uses, not at its content. The first
    // entry takes 4 + 10 + 8 + 3 = 25 bytes. Size counts the content alone.
    QCOMPARE(list[1].Offset, 25);
    QCOMPARE(list[1].Size, 5);
    QCOMPARE(pf.StoredXML(), kDecl + QStringLiteral("<C></C>"));
}

// Numbers are written with at most 15 significant digits, the locale's decimal separator and no
// grouping. Values with more than 15 integer digits, and very small ones, take the exponent form,
// whose exponent has neither a plus sign nor padding.
void TestProjectFile::writeDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("half under Russian") << 0.5 << QStringLiteral("ru_RU") << QStringLiteral("0,5");
    QTest::newRow("half under English") << 0.5 << QStringLiteral("en_US") << QStringLiteral("0.5");
    QTest::newRow("integral value has no decimals") << 3.0 << QStringLiteral("ru_RU") << QStringLiteral("3");
    QTest::newRow("negative") << -2.25 << QStringLiteral("ru_RU") << QStringLiteral("-2,25");
    QTest::newRow("no thousands separator")
        << 1234567.5 << QStringLiteral("en_US") << QStringLiteral("1234567.5");
    QTest::newRow("15 significant digits")
        << 1.0 / 3 << QStringLiteral("en_US") << QStringLiteral("0.333333333333333");
    // The sum is 0.30000000000000004 as a double; the stray digit lies beyond the fifteenth and is
    // rounded away.
    QTest::newRow("sum rounds to 15 digits") << 0.1 + 0.2 << QStringLiteral("en_US") << QStringLiteral("0.3");
    QTest::newRow("largest fixed") << 123456789012345.0 << QStringLiteral("en_US")
                                   << QStringLiteral("123456789012345");
    QTest::newRow("large in exponent form") << 1e20 << QStringLiteral("en_US") << QStringLiteral("1E20");
    // Sixteen digits are one too many: the value is rounded to 1,23456789012346 and moves to the
    // exponent form.
    QTest::newRow("16 integer digits")
        << 1234567890123456.0 << QStringLiteral("ru_RU") << QStringLiteral("1,23456789012346E15");
    // Last value in plain notation among these rows; the next one, smaller still, has an exponent.
    QTest::newRow("smallest fixed") << 0.00001 << QStringLiteral("en_US") << QStringLiteral("0.00001");
    QTest::newRow("small in exponent form")
        << -1.5e-7 << QStringLiteral("en_US") << QStringLiteral("-1.5E-7");
    QTest::newRow("zero") << 0.0 << QStringLiteral("en_US") << QStringLiteral("0");
}

void TestProjectFile::writeDouble()
{
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    TProjectFile pf;
    pf.SetLocale(QLocale(locale));
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("R"));
    pf.WriteDouble(root, QStringLiteral("V"), value);
    QCOMPARE(root->Elements().front()->Text, text);
    // QCOMPARE allows doubles a small relative difference, which one third needs after being cut
    // to 15 digits. The default -999 is none of the values, so a failed read cannot pass.
    QCOMPARE(pf.ReadDouble(root, QStringLiteral("V"), -999), value);
}

// Reading takes a point or a comma whatever the locale, so that a project opens on a computer with
// other settings. Text that is not one finite number gives the default, -999 here.
void TestProjectFile::readDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << QStringLiteral("0.5") << 0.5;
    QTest::newRow("comma") << QStringLiteral("0,5") << 0.5;
    QTest::newRow("exponent") << QStringLiteral("1,5E-7") << 1.5e-7;
    QTest::newRow("integral") << QStringLiteral("-3") << -3.0;
    QTest::newRow("not a number") << QStringLiteral("abc") << -999.0;
    // With two separators it is unclear which one is the decimal point, so the text is refused,
    // not interpreted.
    QTest::newRow("two separators") << QStringLiteral("1.000,5") << -999.0;
    QTest::newRow("infinity") << QStringLiteral("INF") << -999.0;
}

void TestProjectFile::readDouble()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    for (const char *locale : {"ru_RU", "en_US"}) {
        // Set before the project file is created, so that one which takes up the default locale is
        // tested under both.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        TProjectFile pf;
        TElementDocXML *root = pf.AddElementXML(QStringLiteral("R"));
        pf.WriteString(root, QStringLiteral("V"), text);
        QCOMPARE(pf.ReadDouble(root, QStringLiteral("V"), -999), value);
    }
    // The default locale belongs to the whole process; without this the later tests would run
    // under en_US.
    QLocale::setDefault(QLocale::c());
}

// Any whole number other than 0 is true, and the words True and False count in either case. Other
// text gives the default, which is why "yes" is tried with both.
void TestProjectFile::booleans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("value");
    QTest::newRow("minus one") << QStringLiteral("-1") << false << true;
    QTest::newRow("one") << QStringLiteral("1") << false << true;
    QTest::newRow("zero") << QStringLiteral("0") << true << false;
    QTest::newRow("other number") << QStringLiteral("42") << false << true;
    QTest::newRow("word True") << QStringLiteral("True") << false << true;
    QTest::newRow("word FALSE") << QStringLiteral("FALSE") << true << false;
    QTest::newRow("yes is not a Boolean, default false") << QStringLiteral("yes") << false << false;
    QTest::newRow("yes is not a Boolean, default true") << QStringLiteral("yes") << true << true;
}

void TestProjectFile::booleans()
{
    QFETCH(QString, text);
    QFETCH(bool, defaultValue);
    QFETCH(bool, value);
    TProjectFile pf;
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("R"));
    pf.WriteBoolean(root, QStringLiteral("T"), true);
    pf.WriteBoolean(root, QStringLiteral("F"), false);
    // True is stored as -1, not 1; the reader accepts both.
    QCOMPARE(root->Elements()[0]->Text, QStringLiteral("-1"));
    QCOMPARE(root->Elements()[1]->Text, QStringLiteral("0"));
    pf.WriteString(root, QStringLiteral("V"), text);
    QCOMPARE(pf.ReadBoolean(root, QStringLiteral("V"), defaultValue), value);
}

void TestProjectFile::writeDateTime()
{
    TProjectFile pf;
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("R"));
    const QDateTime when(QDate(2015, 3, 5), QTime(9, 7, 3));
    pf.WriteDateTime(root, QStringLiteral("D"), when);
    // Day, month and year come first, then the time, all without leading zeros.
    QCOMPARE(root->Elements().front()->Text, QStringLiteral("5.3.2015 9:7:3"));
    QCOMPARE(pf.ReadDateTime(root, QStringLiteral("D"), QDateTime()), when);
}

void TestProjectFile::readDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");
    // Must equal the default that readDateTime passes to the reader, because the rows with
    // unreadable text expect it back.
    const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
    QTest::newRow("full") << QStringLiteral("15.12.2026 23:59:59")
                          << QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59));
    QTest::newRow("leading zeros") << QStringLiteral(" 05.03.2015 09:07:03 ")
                                   << QDateTime(QDate(2015, 3, 5), QTime(9, 7, 3));
    QTest::newRow("date alone is midnight")
        << QStringLiteral("5.3.2015") << QDateTime(QDate(2015, 3, 5), QTime(0, 0));
    QTest::newRow("two characters") << QStringLiteral("12") << fallback;
    QTest::newRow("no such day") << QStringLiteral("31.2.2015 1:2:3") << fallback;
    QTest::newRow("month first is not read") << QStringLiteral("3/5/2015 9:07") << fallback;
    // One bad part spoils the whole text: the valid date is not kept with a time of midnight.
    QTest::newRow("hour out of range") << QStringLiteral("5.3.2015 25:0:0") << fallback;
}

void TestProjectFile::readDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    TProjectFile pf;
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("R"));
    pf.WriteString(root, QStringLiteral("D"), text);
    QCOMPARE(pf.ReadDateTime(root, QStringLiteral("D"), QDateTime(QDate(2000, 1, 1), QTime(0, 0))), value);
}

// The whole text must be a number that fits 64 bits; otherwise the default 7 is returned, with no
// partial value such as 12 for "12abc".
void TestProjectFile::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("negative") << QStringLiteral("-42") << qint64(-42);
    QTest::newRow("largest") << QStringLiteral("9223372036854775807") << qint64(9223372036854775807LL);
    // One more than the largest 64-bit value, so a reader that wrapped or clamped would fail here.
    QTest::newRow("too large") << QStringLiteral("9223372036854775808") << qint64(7);
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << qint64(7);
    QTest::newRow("decimal") << QStringLiteral("1.5") << qint64(7);
}

void TestProjectFile::integers()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    TProjectFile pf;
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("R"));
    pf.WriteInteger(root, QStringLiteral("N"), -9);
    QCOMPARE(root->Elements().front()->Text, QStringLiteral("-9"));
    pf.WriteString(root, QStringLiteral("V"), text);
    QCOMPARE(pf.ReadInteger(root, QStringLiteral("V"), 7), value);
    QCOMPARE(pf.ReadInteger(root, QStringLiteral("Missing"), 7), qint64(7));
}

// The reading functions and TagExists ignore the case of ASCII letters, while GetElementXML wants
// the exact name. Callers have to keep the two apart.
void TestProjectFile::tagMatching()
{
    TProjectFile pf;
    // With no document at all a null parent leads to the default, not to a crash.
    QCOMPARE(pf.ReadString(nullptr, QStringLiteral("Width"), QStringLiteral("no document")),
             QStringLiteral("no document"));
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
    pf.WriteString(root, QStringLiteral("Width"), QStringLiteral("90"));
    QCOMPARE(pf.ReadString(nullptr, QStringLiteral("width"), QString()), QStringLiteral("90"));
    QVERIFY(pf.TagExists(root, QStringLiteral("WIDTH")));
    QVERIFY(!pf.GetElementXML(QStringLiteral("width")));
    QCOMPARE(pf.GetElementXML(QStringLiteral("Width")), root->Elements().front().get());
    QVERIFY(!pf.GetElementXML(QString()));
    // Only ASCII letters are folded.
    pf.WriteString(root, QStringLiteral("Имя"), QStringLiteral("x"));
    QCOMPARE(pf.ReadString(root, QStringLiteral("имя"), QStringLiteral("default")),
             QStringLiteral("default"));
}

void TestProjectFile::firstOfRepeatedTagWins()
{
    TProjectFile pf;
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("R"));
    pf.WriteString(root, QStringLiteral("V"), QStringLiteral("first"));
    // WriteString appends another element even when the tag exists, so writing twice does not
    // change what is read.
    pf.WriteString(root, QStringLiteral("V"), QStringLiteral("second"));
    QCOMPARE(root->Elements().size(), size_t(2));
    QCOMPARE(pf.ReadString(root, QStringLiteral("v"), QString()), QStringLiteral("first"));
}

void TestProjectFile::addElementWithoutRootReplacesDocument()
{
    TProjectFile pf;
    TElementDocXML *old = pf.AddElementXML(QStringLiteral("Old"));
    pf.WriteString(old, QStringLiteral("V"), QStringLiteral("1"));
    // Without a parent the new element becomes the root of a fresh document, and the old root goes
    // with its children.
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("New"));
    QCOMPARE(pf.GetRoot(), root);
    QVERIFY(root->Elements().empty());
    QCOMPARE(pf.SimploXML().AsString(), kDecl + QStringLiteral("<New></New>"));
}

// Saves one of several kinds of value, reads them back through a second object and saves that
// again. The written locale is Russian while the second object is given none, so reading has to
// cope with the comma in 0,75.
void TestProjectFile::rewriteGivesSameBytes()
{
    TProjectFile pf;
    pf.SetLocale(QLocale(QStringLiteral("ru_RU")));
    pf.SetFileName(path(QStringLiteral("a.prgi")));
    pf.OpenFile(false);
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
    TElementDocXML *side = pf.AddElementXML(QStringLiteral("Side"), root);
    pf.WriteDouble(side, QStringLiteral("Scale"), 0.75);
    pf.WriteBoolean(side, QStringLiteral("Visible"), true);
    pf.WriteString(side, QStringLiteral("Color"), ColorToString(0x00FF8040));
    pf.WriteDateTime(root, QStringLiteral("Saved"), QDateTime(QDate(2015, 3, 5), QTime(9, 7, 3)));
    pf.FlushXML();
    pf.CloseFile();

    TProjectFile back;
    back.SetFileName(path(QStringLiteral("a.prgi")));
    back.OpenFile(true);
    const TElementDocXML *readSide = back.GetElementXML(QStringLiteral("Side"));
    QVERIFY(readSide);
    // Lower-case tags again, this time on a document that came from a file.
    QCOMPARE(back.ReadDouble(readSide, QStringLiteral("scale"), 0), 0.75);
    QCOMPARE(back.ReadBoolean(readSide, QStringLiteral("visible"), false), true);
    QCOMPARE(StringToColor(back.ReadString(readSide, QStringLiteral("color"), QString())),
             TColor(0x00FF8040));
    // The document survives the stream: writing it again into another file gives the same bytes.
    back.CloseFile();
    back.SetFileName(path(QStringLiteral("b.prgi")));
    // Opening for writing keeps the document in memory. Its values are still the text that was
    // read, so no number is formatted anew and the locale of this object cannot change the bytes.
    back.OpenFile(false);
    back.FlushXML();
    back.CloseFile();
    QCOMPARE(readBytes(path(QStringLiteral("b.prgi"))), readBytes(path(QStringLiteral("a.prgi"))));
}

// Colours are 32-bit values with red in the lowest byte. A high byte of 0xFF marks a system
// colour, whose index is in the low byte. What has no name is written as a dollar sign and eight
// upper-case digits. The column is 64 bits wide because 0xFF00000F does not fit a signed int.
void TestProjectFile::colorToString_data()
{
    QTest::addColumn<qint64>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << qint64(0x000000) << QStringLiteral("clBlack");
    QTest::newRow("red is 0000FF") << qint64(0x0000FF) << QStringLiteral("clRed");
    QTest::newRow("navy") << qint64(0x800000) << QStringLiteral("clNavy");
    QTest::newRow("money green") << qint64(0xC0DCC0) << QStringLiteral("clMoneyGreen");
    QTest::newRow("medium grey") << qint64(0xA4A0A0) << QStringLiteral("clMedGray");
    QTest::newRow("button face") << qint64(0xFF00000F) << QStringLiteral("clBtnFace");
    QTest::newRow("scroll bar is index 0") << qint64(0xFF000000) << QStringLiteral("clScrollBar");
    QTest::newRow("menu bar") << qint64(0xFF00001E) << QStringLiteral("clMenuBar");
    // Index 0x19 lies in the range of the system colours but has no name, so the number is written
    // instead.
    QTest::newRow("system index without a name") << qint64(0xFF000019) << QStringLiteral("$FF000019");
    QTest::newRow("none") << qint64(0x1FFFFFFF) << QStringLiteral("clNone");
    QTest::newRow("default") << qint64(0x20000000) << QStringLiteral("clDefault");
    QTest::newRow("other colour in hexadecimal") << qint64(0x00FF8040) << QStringLiteral("$00FF8040");
    QTest::newRow("hexadecimal upper case") << qint64(0x00ABCDEF) << QStringLiteral("$00ABCDEF");
}

void TestProjectFile::colorToString()
{
    QFETCH(qint64, color);
    QFETCH(QString, text);
    QCOMPARE(ColorToString(TColor(color)), text);
    // Every text the writer produces must lead back to the same colour, system colours and special
    // values included.
    QCOMPARE(StringToColor(text), TColor(color));
}

void TestProjectFile::stringToColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("color");
    QTest::newRow("name in lower case") << QStringLiteral("clbtnface") << qint64(0xFF00000F);
    QTest::newRow("name in upper case") << QStringLiteral("CLRED") << qint64(0x0000FF);
    QTest::newRow("short hexadecimal") << QStringLiteral("$ff") << qint64(0xFF);
    QTest::newRow("decimal") << QStringLiteral("16744512") << qint64(0x00FF8040);
    // As an unsigned 32-bit value it is 4294967296 - 16777201 = 4278190095, which is 0xFF00000F,
    // the button face.
    QTest::newRow("negative decimal") << QStringLiteral("-16777201") << qint64(0xFF00000F);
}

void TestProjectFile::stringToColor()
{
    QFETCH(QString, text);
    QFETCH(qint64, color);
    QCOMPARE(StringToColor(text), TColor(color));
}

void TestProjectFile::stringToColorRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown name") << QStringLiteral("clPink");
    QTest::newRow("dollar alone") << QStringLiteral("$");
    // Eight digits fill the 32 bits; a ninth is refused, not cut off.
    QTest::newRow("nine hexadecimal digits") << QStringLiteral("$123456789");
    QTest::newRow("not hexadecimal") << QStringLiteral("$12G4");
    // A general number parser may take a sign after the prefix; here it is not part of the
    // notation.
    QTest::newRow("hexadecimal with sign") << QStringLiteral("$-1");
    QTest::newRow("trailing letters") << QStringLiteral("12x");
    // Two to the power of 32, which would become 0, or black, if it were cut to 32 bits.
    QTest::newRow("beyond 32 bits") << QStringLiteral("4294967296");
    QTest::newRow("empty") << QString();
}

void TestProjectFile::stringToColorRejects()
{
    QFETCH(QString, text);
    // The two functions must agree on what is no colour: one reports it by an empty result, the
    // other by throwing.
    QVERIFY(!TryStringToColor(text));
    QVERIFY_THROWS_EXCEPTION(TFileError, StringToColor(text));
}

// Starts a QCoreApplication without a GUI, so these tests need no display; nothing in them draws.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "test_projectfile.moc"
