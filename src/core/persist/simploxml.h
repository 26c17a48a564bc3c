// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vellumo {

class TElementDocXML;

// Names in the files are compared with ASCII letters folded to lower case and nothing else folded.
inline constexpr char16_t AsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}
bool SameTextAscii(QStringView a, QStringView b);
QString AsciiLowered(QString s);

// Child elements in document order; each element owns its children.
using TBlockDocXML = std::vector<std::unique_ptr<TElementDocXML>>;

// One element of the document: a name, its character data and its children. No attributes.
class TElementDocXML
{
public:
    explicit TElementDocXML(const QString &name = {});
    // Frees the subtree without recursion, so arbitrarily deep documents cannot exhaust the stack.
    ~TElementDocXML();

    TElementDocXML(const TElementDocXML &) = delete;
    TElementDocXML &operator=(const TElementDocXML &) = delete;

    QString Name;
    QString Text;

    const TBlockDocXML &Elements() const { return FElements; }

    TElementDocXML *AddElement(const QString &elementName);
    // Direct children whose name equals elementName exactly (case-sensitive), in document order.
    QList<TElementDocXML *> ElementsByName(const QString &elementName) const;
    // False when index is out of range; otherwise frees that child and closes the gap.
    bool Delete(int index);
    // Frees all children; Name and Text stay.
    void Clear();

private:
    TBlockDocXML FElements;
};

// The small XML dialect every structured file of the program is written in: elements and text only,
// "<" and ">" the only escaped characters, no whitespace added.
class TSimploXML
{
public:
    // Most tokens a document may have; a longer text fails to load.
    static constexpr int kTagCapacity = 400000;
    // Deepest element a document may have, the root at level 1; a deeper one fails to load. Card files
    // need fewer than 20 levels; the limit stops a crafted file of endless nesting early.
    static constexpr int kMaxDepth = 256;

    TSimploXML();

    // The first top-level element, or nullptr. Only this element is ever written or read.
    TElementDocXML *Root() const;

    void Clear();
    TElementDocXML *CreateRoot(const QString &rootName);

    // The declaration followed by the root's subtree; empty when there is no root.
    QString AsString() const;
    // Replaces the document by the parsed text. True also when the text holds no element (check Root()).
    // False, with the document empty, for more than kTagCapacity tokens or elements nested deeper than
    // kMaxDepth.
    bool LoadFromString(const QString &xmlText);

    // Writes AsString() as UTF-8 text with CR LF line breaks.
    bool SaveAsFile(const QString &fileName) const;
    // Reads a text file (a byte-order mark decides, else UTF-8, else the older Cyrillic code page) and loads
    // it.
    bool LoadFromFile(const QString &fileName);

    // Called with the document when LoadFromString fails.
    std::function<void(TSimploXML &)> OnXMLError;

private:
    bool fail();

    TElementDocXML FDocument;
};

} // namespace vellumo
