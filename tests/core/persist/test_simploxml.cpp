// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/simploxml.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Pins down the small XML dialect of TSimploXML: what it writes, how it reads well-formed and
// broken text, and where it refuses input. Trees are compared as short strings made by describe(),
// so one table row can hold both the input and the expected shape. Loading replaces whatever the
// document held, and a refused load leaves it empty and reports once through OnXMLError. The size
// and depth tests build their input by repetition and walk the result with loops, since describe()
// recurses.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");

// A compact picture of a subtree: Name, "=" and the text when there is one, children in parentheses.
QString describe(const TElementDocXML *e)
{
    QString s = e->Name;
    if (!e->Text.isEmpty())
        s += u'=' + e->Text;
    if (!e->Elements().empty()) {
        QStringList children;
        for (const auto &c : e->Elements())
            children << describe(c.get());
        s += u'(' + children.join(u',') + u')';
    }
    return s;
}

QString describe(const TSimploXML &doc)
{
    return doc.Root() ? describe(doc.Root()) : QStringLiteral("<none>");
}

} // namespace

class TestSimploXML : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writer_data();
    void writer();
    void clearedDocumentWritesNothing();
    void reader_data();
    void reader();
    void emptyTextFails();
    void roundTrip_data();
    void roundTrip();
    void manySiblings();
    void depthLimit_data();
    void depthLimit();
    void deepTreeBuiltInMemory();
    void tokenCapacity_data();
    void tokenCapacity();
    void elementsByNameIsCaseSensitive();
    void deleteChecksRange();
    void saveAsFileWritesCrLf();
    void loadFromFile_data();
    void loadFromFile();
    void loadFromMissingFileClears();
};

// The writer escapes just the angle brackets, in names as well as in text. Ampersands and quotes
// go out as they are, so a text that already holds "&lt;" is written unchanged and would read back
// as "<".
void TestSimploXML::writer_data()
{
    QTest::addColumn<QString>("childName");
    QTest::addColumn<QString>("childText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("less-than escaped") << QStringLiteral("Child") << QStringLiteral("a<b")
                                       << QStringLiteral("<Root><Child>a&lt;b</Child></Root>");
    QTest::newRow("greater-than escaped")
        << QStringLiteral("C") << QStringLiteral("a>b") << QStringLiteral("<Root><C>a&gt;b</C></Root>");
    QTest::newRow("ampersand and quotes as they are")
        << QStringLiteral("C") << QStringLiteral("x & \"y\" 'z'")
        << QStringLiteral("<Root><C>x & \"y\" 'z'</C></Root>");
    QTest::newRow("entity text written unchanged")
        << QStringLiteral("C") << QStringLiteral("&lt;") << QStringLiteral("<Root><C>&lt;</C></Root>");
    QTest::newRow("line breaks and tabs raw") << QStringLiteral("C") << QStringLiteral("a\r\nb\tc")
                                              << QStringLiteral("<Root><C>a\r\nb\tc</C></Root>");
    QTest::newRow("empty element not self-closed")
        << QStringLiteral("Kind") << QString() << QStringLiteral("<Root><Kind></Kind></Root>");
    QTest::newRow("name escaped too")
        << QStringLiteral("a<b>") << QString() << QStringLiteral("<Root><a&lt;b&gt;></a&lt;b&gt;></Root>");
}

void TestSimploXML::writer()
{
    QFETCH(QString, childName);
    QFETCH(QString, childText);
    QFETCH(QString, expected);
    TSimploXML doc;
    // CreateRoot() and AddElement() return the new element, which the document keeps owning, so
    // the calls can be chained.
    doc.CreateRoot(QStringLiteral("Root"))->AddElement(childName)->Text = childText;
    QCOMPARE(doc.AsString(), kDecl + expected);
    QCOMPARE(kDecl.size(), 39);
}

void TestSimploXML::clearedDocumentWritesNothing()
{
    TSimploXML doc;
    QCOMPARE(doc.AsString(), QString());
    TElementDocXML *root = doc.CreateRoot(QStringLiteral("R"));
    root->Text = QStringLiteral("t");
    root->AddElement(QStringLiteral("A"));
    // An element's own text comes before its children, whatever their order was in a file read
    // earlier.
    QCOMPARE(doc.AsString(), kDecl + QStringLiteral("<R>t<A></A></R>"));
    doc.Clear();
    QVERIFY(!doc.Root());
    QCOMPARE(doc.AsString(), QString());
}

// Tags are matched by exact name and anything inside the brackets counts as the name. A closing
// tag that does not match the open element is therefore not an error but becomes a child, its
// slash included. Several rows follow from this one rule.
void TestSimploXML::reader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree");
    QTest::newRow("escaped text") << kDecl + QStringLiteral("<Root><Child>a&lt;b</Child></Root>")
                                  << QStringLiteral("Root(Child=a<b)");
    // Just the two bracket entities are decoded. "&amp;" stays five characters, which matches a
    // writer that leaves ampersands alone.
    QTest::newRow("entity text reads as the character")
        << QStringLiteral("<R>&lt;&gt;&amp;</R>") << QStringLiteral("R=<>&amp;");
    // An element holds a single text. "one" is replaced by "two" once the child has closed.
    QTest::newRow("last text run wins")
        << QStringLiteral("<A>one<B></B>two</A>") << QStringLiteral("A=two(B)");
    QTest::newRow("cdata in lower case")
        << QStringLiteral("<A><![cdata[x<y]]></A>") << QStringLiteral("A=x<y");
    // The section joins the text around it into one run, so p, the raw markup and r arrive
    // together and no element B is made.
    QTest::newRow("cdata in upper case keeps markup")
        << QStringLiteral("<A>p<![CDATA[<B>q</B>]]>r</A>") << QStringLiteral("A=p<B>q</B>r");
    QTest::newRow("unterminated cdata is dropped")
        << QStringLiteral("<A>x</A><![CDATA[y") << QStringLiteral("A=x");
    QTest::newRow("only the first top-level element")
        << kDecl + QStringLiteral("<A><B>1</B></A><C></C>") << QStringLiteral("A(B=1)");
    QTest::newRow("whitespace-only text reads empty")
        << QStringLiteral("<A> \t\r\n </A>") << QStringLiteral("A");
    QTest::newRow("non-blank text keeps its spaces")
        << QStringLiteral("<A> x </A>") << QStringLiteral("A= x ");
    QTest::newRow("line breaks kept") << QStringLiteral("<A>a\r\nb\nc</A>") << QStringLiteral("A=a\r\nb\nc");
    QTest::newRow("text before the first tag ignored")
        << QStringLiteral("junk<A>x</A>") << QStringLiteral("A=x");
    QTest::newRow("declaration dropped")
        << QStringLiteral("<?xml version=\"1.0\"?><A></A>") << QStringLiteral("A");
    QTest::newRow("no tag at all") << QStringLiteral("just text") << QStringLiteral("<none>");
    // The open element is named A b="1", so "</A>" does not close it and ends up as a child named
    // "/A".
    QTest::newRow("attribute becomes part of the name, never closed")
        << QStringLiteral("<A b=\"1\"></A>") << QStringLiteral("A b=\"1\"(/A)");
    QTest::newRow("unclosed input keeps the partial tree")
        << QStringLiteral("<A><B><C>c<D>d</D>trailing") << QStringLiteral("A(B(C=c(D=d)))");
    QTest::newRow("closing tag of another name nests")
        << QStringLiteral("<A><B></C></A>") << QStringLiteral("A(B(/C(/A)))");
    // The slash belongs to the name "B/". B/ therefore stays open and "</A>" nests inside it.
    QTest::newRow("self-closing tag is a name")
        << QStringLiteral("<A><B/></A>") << QStringLiteral("A(B/(/A))");
    QTest::newRow("unterminated tag discarded") << QStringLiteral("<A>x</A") << QStringLiteral("A=x");
    // The parse yields no root here, even though a complete element follows.
    QTest::newRow("lone closing tag closes nothing")
        << QStringLiteral("</><A></A>") << QStringLiteral("<none>");
    QTest::newRow("names compared exactly") << QStringLiteral("<A><a>1</A>") << QStringLiteral("A(a=1(/A))");
}

void TestSimploXML::reader()
{
    QFETCH(QString, text);
    QFETCH(QString, tree);
    TSimploXML doc;
    doc.CreateRoot(QStringLiteral("Old"));
    int errors = 0;
    doc.OnXMLError = [&errors](TSimploXML &) { ++errors; };
    // Loading reports success for every row, including those that yield no root. A caller has to
    // test Root() as well as the result.
    QVERIFY(doc.LoadFromString(text));
    QCOMPARE(describe(doc), tree);
    QCOMPARE(errors, 0);
}

// Empty text is refused, unlike text without a tag. The handler receives the very document that
// failed, and the earlier root is gone.
void TestSimploXML::emptyTextFails()
{
    TSimploXML doc;
    doc.CreateRoot(QStringLiteral("Old"));
    TSimploXML *seen = nullptr;
    doc.OnXMLError = [&seen](TSimploXML &d) { seen = &d; };
    QVERIFY(!doc.LoadFromString(QString()));
    QCOMPARE(seen, &doc);
    QVERIFY(!doc.Root());
}

// These texts survive writing and reading unchanged. The surrounding spaces are kept because the
// text is not blank; a text of spaces alone would read back empty.
void TestSimploXML::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup characters") << QStringLiteral("a<b>c");
    QTest::newRow("ampersand") << QStringLiteral("Smith & Sons");
    QTest::newRow("surrounding spaces") << QStringLiteral("  x  ");
    QTest::newRow("cyrillic and line breaks") << QStringLiteral("Визитная\r\nкарта");
}

void TestSimploXML::roundTrip()
{
    QFETCH(QString, text);
    TSimploXML doc;
    TElementDocXML *root = doc.CreateRoot(QStringLiteral("Root"));
    root->AddElement(QStringLiteral("Child"))->Text = text;
    root->AddElement(QStringLiteral("Empty"));
    const QString written = doc.AsString();
    TSimploXML back;
    QVERIFY(back.LoadFromString(written));
    QCOMPARE(describe(back), QStringLiteral("Root(Child=") + text + QStringLiteral(",Empty)"));
    // Writing again must give the same characters, so loading and saving repeatedly does not alter
    // a file.
    QCOMPARE(back.AsString(), written);
}

// Three tokens per sibling and two for the root make 300,002, which still has to fit the token
// list. The text of the last child shows that none was lost on the way.
void TestSimploXML::manySiblings()
{
    constexpr int kCount = 100000;
    QString text = QStringLiteral("<R>");
    for (int i = 0; i < kCount; ++i)
        text += QStringLiteral("<a>") + QString::number(i) + QStringLiteral("</a>");
    text += QStringLiteral("</R>");
    TSimploXML doc;
    QVERIFY(doc.LoadFromString(text));
    QVERIFY(doc.Root());
    QCOMPARE(doc.Root()->Elements().size(), size_t(kCount));
    QCOMPARE(doc.Root()->Elements().back()->Text, QString::number(kCount - 1));
    QCOMPARE(doc.AsString(), kDecl + text);
}

// The limit is inclusive: 256 nested elements load and 257 do not. The two largest rows fail as
// well, and the last one already overfills the token list.
void TestSimploXML::depthLimit_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("loads");
    QTest::newRow("a card file's 20 levels") << 20 << true;
    QTest::newRow("256 levels, the limit") << 256 << true;
    QTest::newRow("257 levels") << 257 << false;
    QTest::newRow("100,000 levels") << 100000 << false;
    QTest::newRow("200,000 levels, the token list full") << 200000 << false;
}

void TestSimploXML::depthLimit()
{
    QFETCH(int, depth);
    QFETCH(bool, loads);
    const QString text =
        QStringLiteral("<e>").repeated(depth) + QStringLiteral("x") + QStringLiteral("</e>").repeated(depth);
    TSimploXML doc;
    doc.CreateRoot(QStringLiteral("earlier"));
    int errors = 0;
    doc.OnXMLError = [&errors](TSimploXML &) { ++errors; };
    QCOMPARE(doc.LoadFromString(text), loads);
    // A refused text is reported exactly once, however far beyond the limit it goes.
    QCOMPARE(errors, loads ? 0 : 1);
    if (!loads) {
        // Nothing of the refused text nor of the earlier document is kept.
        QVERIFY(!doc.Root());
        QVERIFY(doc.AsString().isEmpty());
        return;
    }
    // Counting starts at 1 for the root, so a depth of 20 takes 19 steps down. The loop stops at
    // the innermost element, which holds the "x".
    int levels = 1;
    const TElementDocXML *e = doc.Root();
    for (; e && !e->Elements().empty(); e = e->Elements().front().get())
        ++levels;
    QCOMPARE(levels, depth);
    QCOMPARE(e->Text, QStringLiteral("x"));
    QCOMPARE(doc.AsString(), kDecl + text);
}

void TestSimploXML::deepTreeBuiltInMemory()
{
    // Trees made by the program are not limited: writing and freeing them must not recurse.
    constexpr int kDepth = 100000;
    TSimploXML doc;
    TElementDocXML *e = doc.CreateRoot(QStringLiteral("e"));
    // Starts at 1 because the root is already the first level. Afterwards e is the innermost
    // element, and it must not be used once Clear() has freed the tree.
    for (int i = 1; i < kDepth; ++i)
        e = e->AddElement(QStringLiteral("e"));
    e->Text = QStringLiteral("x");
    const QString expected = kDecl + QStringLiteral("<e>").repeated(kDepth) + QStringLiteral("x") +
                             QStringLiteral("</e>").repeated(kDepth);
    QCOMPARE(doc.AsString(), expected);
    doc.Clear();
    QVERIFY(!doc.Root());
    // The document can be used again after the deep tree has been freed.
    QVERIFY(doc.LoadFromString(QStringLiteral("<small></small>")));
    QCOMPARE(describe(doc), QStringLiteral("small"));
}

void TestSimploXML::tokenCapacity_data()
{
    QTest::addColumn<int>("tokens");
    QTest::addColumn<bool>("loads");
    QTest::newRow("exactly the capacity") << TSimploXML::kTagCapacity << true;
    QTest::newRow("one token more") << TSimploXML::kTagCapacity + 1 << false;
}

void TestSimploXML::tokenCapacity()
{
    QFETCH(int, tokens);
    QFETCH(bool, loads);
    // "<R>" and "</R>" plus pairs of "<a>" "</a>" and, when odd, one trailing text token inside R.
    const int pairs = (tokens - 2) / 2;
    QString text = QStringLiteral("<R>") + QStringLiteral("<a></a>").repeated(pairs);
    if ((tokens - 2) % 2)
        text += u'x';
    text += QStringLiteral("</R>");
    TSimploXML doc;
    int errors = 0;
    doc.OnXMLError = [&errors](TSimploXML &) { ++errors; };
    QCOMPARE(doc.LoadFromString(text), loads);
    QCOMPARE(errors, loads ? 0 : 1);
    QCOMPARE(doc.Root() != nullptr, loads);
}

// Matches come back in the order they were added, as pointers to elements the parent still owns.
void TestSimploXML::elementsByNameIsCaseSensitive()
{
    TElementDocXML e;
    TElementDocXML *first = e.AddElement(QStringLiteral("Layer"));
    e.AddElement(QStringLiteral("layer"));
    TElementDocXML *second = e.AddElement(QStringLiteral("Layer"));
    QCOMPARE(e.ElementsByName(QStringLiteral("Layer")), (QList<TElementDocXML *>{first, second}));
    QVERIFY(e.ElementsByName(QStringLiteral("LAYER")).isEmpty());
}

void TestSimploXML::deleteChecksRange()
{
    TElementDocXML e;
    e.AddElement(QStringLiteral("a"));
    e.AddElement(QStringLiteral("b"))->AddElement(QStringLiteral("inner"));
    e.AddElement(QStringLiteral("c"));
    QVERIFY(!e.Delete(-1));
    // 3 equals the number of children and is one past the last index.
    QVERIFY(!e.Delete(3));
    QVERIFY(e.Delete(1));
    QCOMPARE(describe(&e), QStringLiteral("(a,c)"));
    e.Text = QStringLiteral("kept");
    // Clear() removes the children and leaves the element's own text. The name was never set, so
    // the string begins with "=".
    e.Clear();
    QCOMPARE(describe(&e), QStringLiteral("=kept"));
}

// Each kind of line break becomes CR LF, and one more ends the file. A break that is already CR LF
// is not doubled. The bytes are UTF-8 without a mark, although the declaration names UTF-16.
void TestSimploXML::saveAsFileWritesCrLf()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    TSimploXML doc;
    doc.CreateRoot(QStringLiteral("R"))->Text = QStringLiteral("a\nb\rc\r\nд");
    QVERIFY(doc.SaveAsFile(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), (kDecl + QStringLiteral("<R>a\r\nb\r\nc\r\nд</R>\r\n")).toUtf8());
}

void TestSimploXML::loadFromFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tree");
    const QString text = QStringLiteral("<R>Визитка</R>\r\n");
    QByteArray le("\xFF\xFE");
    // The comma makes both appends one statement, so the loop needs no braces. The low byte goes
    // first: R, U+0052, becomes 52 00 here and 00 52 in the big-endian loop below.
    for (QChar c : text)
        le += char(c.unicode() & 0xFF), le += char(c.unicode() >> 8);
    QByteArray be("\xFE\xFF");
    for (QChar c : text)
        be += char(c.unicode() >> 8), be += char(c.unicode() & 0xFF);
    // The same text in four encodings must give the same tree. Without a mark the bytes are taken
    // as UTF-8, and the line break after the root is ignored.
    QTest::newRow("utf-8 without mark") << text.toUtf8() << QStringLiteral("R=Визитка");
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8()
                                     << QStringLiteral("R=Визитка");
    QTest::newRow("utf-16 little-endian mark") << le << QStringLiteral("R=Визитка");
    QTest::newRow("utf-16 big-endian mark") << be << QStringLiteral("R=Визитка");
}

void TestSimploXML::loadFromFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tree);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closed before loading so that the buffered bytes are in the file when the document opens it
    // by path.
    f.close();
    TSimploXML doc;
    QVERIFY(doc.LoadFromFile(path));
    QCOMPARE(describe(doc), tree);
}

// A file that cannot be opened also empties the document, so old content cannot be mistaken for
// the file's.
void TestSimploXML::loadFromMissingFileClears()
{
    TSimploXML doc;
    doc.CreateRoot(QStringLiteral("Old"));
    QVERIFY(!doc.LoadFromFile(QStringLiteral("/nonexistent/doc.xml")));
    QVERIFY(!doc.Root());
}

QTEST_GUILESS_MAIN(TestSimploXML)
#include "test_simploxml.moc"
