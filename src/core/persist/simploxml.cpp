// SPDX-License-Identifier: GPL-3.0-or-later
#include "simploxml.h"

#include "base/textcodec.h"

#include <QFile>
#include <QSaveFile>

#include <new>

namespace vellumo {

namespace {

constexpr QStringView kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
constexpr QStringView kCDataOpen = u"<![CDATA[";
constexpr QStringView kCDataClose = u"]]>";

// One token of the text: the content between "<" and ">" (IsTag) or the character data between tags.
struct TTagRecord
{
    bool IsTag;
    QString Text;
};
using TTagList = std::vector<TTagRecord>;

QString escaped(const QString &s)
{
    QString r = s;
    r.replace(QChar(u'<'), QStringLiteral("&lt;"));
    r.replace(QChar(u'>'), QStringLiteral("&gt;"));
    return r;
}

bool isBlank(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}

bool startsWithAsciiCi(QStringView text, qsizetype at, QStringView prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (qsizetype k = 0; k < prefix.size(); ++k) {
        if (AsciiLower(text[at + k].unicode()) != AsciiLower(prefix[k].unicode()))
            return false;
    }
    return true;
}

// Adds the accumulated token unless it is blank or the declaration. False when the list is full.
bool emitToken(TTagList &tokens, bool isTag, QString &acc)
{
    QString text = std::move(acc);
    acc.clear();
    if (isBlank(text) || text.startsWith(u"?xml"))
        return true;
    if (tokens.size() >= size_t(TSimploXML::kTagCapacity))
        return false;
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    tokens.push_back({isTag, std::move(text)});
    return true;
}

// Splits the text into tags and character data. False when the text has more tokens than the list holds.
bool tokenise(QStringView text, TTagList &tokens)
{
    QString acc;
    bool inTag = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inTag) {
            if (c == u'>') {
                if (!emitToken(tokens, true, acc))
                    return false;
                inTag = false;
            } else {
                acc += c;
            }
        } else if (c == u'<') {
            if (startsWithAsciiCi(text, i, kCDataOpen)) {
                const qsizetype from = i + kCDataOpen.size();
                const qsizetype end = text.indexOf(kCDataClose, from);
                // An unterminated section runs to the end of the text, where it is discarded.
                if (end < 0) {
                    acc += text.mid(from);
                    break;
                }
                acc += text.mid(from, end - from);
                i = end + kCDataClose.size() - 1;
            } else {
                if (!emitToken(tokens, false, acc))
                    return false;
                inTag = true;
            }
        } else {
            acc += c;
        }
    }
    return true;
}

// Builds the tree below the document node. Runs on an explicit stack; stops when the first top-level
// element is closed or the tokens run out (unclosed or badly nested input keeps the partial tree). False
// when an element lies deeper than the limit.
bool buildTree(TElementDocXML &document, const TTagList &tokens)
{
    size_t i = 0;
    while (i < tokens.size() && !tokens[i].IsTag)
        ++i;
    std::vector<TElementDocXML *> open{&document};
    while (i < tokens.size()) {
        const TTagRecord &token = tokens[i++];
        TElementDocXML *current = open.back();
        if (!token.IsTag) {
            current->Text = token.Text;
        } else if (token.Text.size() == current->Name.size() + 1 && token.Text.startsWith(u'/') &&
                   QStringView(token.Text).mid(1) == current->Name) {
            open.pop_back();
            if (open.size() == 1 || open.empty())
                return true;
        } else {
            // open holds the document node and one entry per level.
            if (open.size() > size_t(TSimploXML::kMaxDepth))
                return false;
            open.push_back(current->AddElement(token.Text));
        }
    }
    return true;
}

} // namespace

bool SameTextAscii(QStringView a, QStringView b)
{
    return a.size() == b.size() && startsWithAsciiCi(a, 0, b);
}

QString AsciiLowered(QString s)
{
    for (QChar &c : s)
        c = QChar(AsciiLower(c.unicode()));
    return s;
}

TElementDocXML::TElementDocXML(const QString &name) : Name(name) {}

TElementDocXML::~TElementDocXML()
{
    Clear();
}

TElementDocXML *TElementDocXML::AddElement(const QString &elementName)
{
    FElements.push_back(std::make_unique<TElementDocXML>(elementName));
    return FElements.back().get();
}

QList<TElementDocXML *> TElementDocXML::ElementsByName(const QString &elementName) const
{
    QList<TElementDocXML *> found;
    for (const auto &e : FElements) {
        if (e->Name == elementName)
            found.append(e.get());
    }
    return found;
}

bool TElementDocXML::Delete(int index)
{
    if (index < 0 || size_t(index) >= FElements.size())
        return false;
    std::unique_ptr<TElementDocXML> gone = std::move(FElements[size_t(index)]);
    FElements.erase(FElements.begin() + index);
    gone->Clear();
    return true;
}

void TElementDocXML::Clear()
{
    // Children are detached onto a work list before each element dies, so no destructor recurses.
    TBlockDocXML pending = std::move(FElements);
    FElements.clear();
    while (!pending.empty()) {
        std::unique_ptr<TElementDocXML> e = std::move(pending.back());
        pending.pop_back();
        for (auto &child : e->FElements)
            pending.push_back(std::move(child));
        e->FElements.clear();
    }
}

TSimploXML::TSimploXML() = default;

TElementDocXML *TSimploXML::Root() const
{
    return FDocument.Elements().empty() ? nullptr : FDocument.Elements().front().get();
}

void TSimploXML::Clear()
{
    FDocument.Clear();
}

TElementDocXML *TSimploXML::CreateRoot(const QString &rootName)
{
    Clear();
    return FDocument.AddElement(rootName);
}

QString TSimploXML::AsString() const
{
    const TElementDocXML *root = Root();
    if (!root)
        return {};
    QString out = kDeclaration.toString();
    auto open = [&out](const TElementDocXML *e) { out += u'<' + escaped(e->Name) + u'>' + escaped(e->Text); };
    struct Frame
    {
        const TElementDocXML *element;
        size_t next;
    };
    std::vector<Frame> stack{{root, 0}};
    open(root);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.element->Elements().size()) {
            const TElementDocXML *child = top.element->Elements()[top.next++].get();
            open(child);
            stack.push_back({child, 0});
        } else {
            out += u"</" + escaped(top.element->Name) + u'>';
            stack.pop_back();
        }
    }
    return out;
}

bool TSimploXML::fail()
{
    Clear();
    if (OnXMLError)
        OnXMLError(*this);
    return false;
}

bool TSimploXML::LoadFromString(const QString &xmlText)
{
    if (xmlText.isEmpty())
        return fail();
    Clear();
    try {
        TTagList tokens;
        if (!tokenise(xmlText, tokens))
            return fail();
        if (!buildTree(FDocument, tokens))
            return fail();
    } catch (const std::bad_alloc &) {
        return fail();
    }
    return true;
}

bool TSimploXML::SaveAsFile(const QString &fileName) const
{
    // Every line, the last included, ends in CR LF; a final line break does not add an empty line.
    const QString text = AsString();
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && text[j] != u'\r' && text[j] != u'\n')
            ++j;
        out += QStringView(text).mid(i, j - i);
        out += u"\r\n";
        if (j + 1 < n && text[j] == u'\r' && text[j + 1] == u'\n')
            ++j;
        i = j + 1;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = out.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool TSimploXML::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        Clear();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Clear();
        return false;
    }
    return LoadFromString(decodeText(bytes));
}

} // namespace vellumo
