// SPDX-License-Identifier: GPL-3.0-or-later
#include "legacyimport.h"

#include "base/inifile.h"
#include "card/cardids.h"
#include "card/fixedposition.h"
#include "persist/cardschema.h"
#include "persist/projectfile.h"

#include <QFileInfo>

namespace vellumo {

namespace {

// Converts an old INI card file into an XML container. ImportLegacyFile loads the source, opens
// the target and copies the background, shapes, pictures and contact texts, then the optional Data
// and Project sections. Each section becomes an element of the same name, and a Writer ties the
// two together so that a key is read and written under one spelling, with a default where the old
// file has none. A Writer holds references, so the INI data and the container must outlive it.
// Values pass through unchanged; no units are converted here.
struct Writer
{
    const IniFile &ini;
    TProjectFile &file;
    QString section;
    TElementDocXML *element;

    // A key missing from the old file is still written, with def as its value, so the new element
    // spells out its defaults. The other typed helpers work the same way.
    void integer(const QString &key, int def)
    {
        file.WriteInteger(element, key, ini.readInteger(section, key, def));
    }
    void boolean(const QString &key, bool def)
    {
        file.WriteBoolean(element, key, ini.readBool(section, key, def));
    }
    void string(const QString &key, const QString &def)
    {
        file.WriteString(element, key, ini.readString(section, key, def));
    }
    // A missing coordinate is written as -1.
    void positions()
    {
        for (const char *key : {"PosX", "PosY", "PosX2", "PosY2"})
            integer(QString::fromLatin1(key), -1);
    }
};

void writeBack(const IniFile &ini, TProjectFile &file, TElementDocXML *root)
{
    const QString section = QStringLiteral("Back");
    Writer w{ini, file, section, file.AddElementXML(section, root)};
    w.integer(QStringLiteral("BackObrez"), 0);
    w.integer(QStringLiteral("Polem"), 3);
    // Kept in a variable because it decides the next key: a frame width is written only when the
    // colour is something other than exactly "None".
    const QString frameColor = ini.readString(section, QStringLiteral("FrameColor"), QStringLiteral("None"));
    file.WriteString(w.element, QStringLiteral("FrameColor"), frameColor);
    if (frameColor != u"None")
        w.integer(QStringLiteral("BackFrame"), 1);
    const QString kind = ini.readString(section, QStringLiteral("Kind"), QStringLiteral("None"));
    file.WriteString(w.element, QStringLiteral("Kind"), kind);
    // The kind decides which keys follow. The three picture kinds share the key File, and an
    // unrecognised kind is copied without further keys.
    if (kind == u"Solid") {
        w.string(QStringLiteral("Color"), QStringLiteral("clWhite"));
    } else if (kind == u"Two") {
        w.string(QStringLiteral("Color1"), QStringLiteral("clWhite"));
        w.string(QStringLiteral("Color2"), QStringLiteral("clWhite"));
        w.integer(QStringLiteral("GradType"), 0);
    } else if (kind == u"File" || kind == u"Texture" || kind == u"Picture") {
        w.string(QStringLiteral("File"), QString());
    }
}

// Key names such as "Outype" and "ArrowSoze" are part of both formats. Respelling one here would
// miss the old value and also rename the key in the new file.
void writeLine(Writer &w)
{
    w.positions();
    w.integer(QStringLiteral("Width"), 2);
    w.integer(QStringLiteral("Angle"), 0);
    w.string(QStringLiteral("Color"), QStringLiteral("Clblack"));
    w.boolean(QStringLiteral("Outype"), true);
    w.integer(QStringLiteral("Length"), 23);
    w.integer(QStringLiteral("Arrow"), 0);
    w.integer(QStringLiteral("ArrowSoze"), 20);
    w.integer(QStringLiteral("Opas"), 255);
    w.integer(QStringLiteral("Position"), 0);
}

// Rectangles and ellipses differ only in their last Boolean ("Rounded" or "Circle").
void writeFilledShape(Writer &w, const QString &shapeFlag)
{
    w.positions();
    // Read here rather than through w.boolean because the answer selects the colour keys: one
    // Color for a solid fill, otherwise Color1, Color2 and Grados.
    const bool solid = w.ini.readBool(w.section, QStringLiteral("Fill"), true);
    w.file.WriteBoolean(w.element, QStringLiteral("Fill"), solid);
    if (solid) {
        w.string(QStringLiteral("Color"), QStringLiteral("Clblack"));
    } else {
        w.string(QStringLiteral("Color1"), QStringLiteral("Clblack"));
        w.string(QStringLiteral("Color2"), QStringLiteral("Clblack"));
        w.integer(QStringLiteral("Grados"), 0);
    }
    w.boolean(QStringLiteral("Outline"), true);
    w.integer(QStringLiteral("OutWidth"), 3);
    w.string(QStringLiteral("OutColor"), QStringLiteral("Clblack"));
    w.boolean(shapeFlag, true);
    w.integer(QStringLiteral("Opas"), 255);
    w.integer(QStringLiteral("Position"), 0);
}

void writePicture(Writer &w)
{
    w.positions();
    const bool crop = w.ini.readBool(w.section, QStringLiteral("IsCrop"), false);
    w.file.WriteBoolean(w.element, QStringLiteral("IsCrop"), crop);
    w.boolean(QStringLiteral("IsGray"), false);
    w.boolean(QStringLiteral("IsCat"), false);
    w.string(QStringLiteral("Image"), QString());
    w.string(QStringLiteral("CatGroup"), QString());
    w.integer(QStringLiteral("Fixa"), FixedPositionCodes::kFileFree);
    w.boolean(QStringLiteral("IsProps"), true);
    // An uncropped picture gets no crop keys at all.
    if (crop) {
        w.integer(QStringLiteral("CropLeft"), 0);
        w.integer(QStringLiteral("CropRight"), 0);
        w.integer(QStringLiteral("CropTop"), 100);
        w.integer(QStringLiteral("CropBottom"), 100);
    }
    w.integer(QStringLiteral("Opas"), 255);
}

// Texts have one position pair and a Size where shapes have two pairs, and their style switches
// are stored as integers, not Booleans. No LayID is written for them.
void writeText(Writer &w)
{
    w.integer(QStringLiteral("PosX"), -1);
    w.integer(QStringLiteral("PosY"), -1);
    w.integer(QStringLiteral("Size"), -1);
    w.string(QStringLiteral("Font_name"), QStringLiteral("Arial"));
    w.string(QStringLiteral("Font_color"), QStringLiteral("clBlack"));
    w.integer(QStringLiteral("Font_bold"), 0);
    w.integer(QStringLiteral("Font_italic"), 0);
    w.integer(QStringLiteral("Font_under"), 0);
    w.integer(QStringLiteral("Cont"), 0);
    w.string(QStringLiteral("Cont_color"), QStringLiteral("$004080FF"));
    w.integer(QStringLiteral("Opas"), 255);
    w.integer(QStringLiteral("Pos_fixa"), FixedPositionCodes::kFileFreeText);
}

// Looks for part anywhere in a section name, ignoring case: for "Data", a section called
// "CardData" also counts.
bool hasSectionContaining(const IniFile &ini, QStringView part)
{
    const QStringList names = ini.sections();
    for (const QString &name : names) {
        if (name.contains(part, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// Puts the result beside the source. completeBaseName drops only the last suffix, so
// "cards/shop.v2.ini" becomes "cards/shop.v2.prgi".
QString ImportLegacyFile(const QString &oldFilePath)
{
    const QFileInfo info(oldFilePath);
    return ImportLegacyFile(oldFilePath, info.path() + u'/' + info.completeBaseName() + QStringLiteral(".prgi"));
}

QString ImportLegacyFile(const QString &oldFilePath, const QString &target)
{
    const IniFile ini = IniFile::load(oldFilePath);

    TProjectFile file;
    file.SetFileName(target);
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML(CardSchema::kRoot);

    writeBack(ini, file, root);

    struct ShapeKind
    {
        int firstId;
        int layId;
        void (*write)(Writer &);
    };
    // Each entry pairs a kind's first id and expected LayID with the function that copies its
    // keys. The lambdas capture nothing, which lets them convert to plain function pointers while
    // supplying the shape's own flag name.
    const ShapeKind kinds[] = {
        {CardIds::kLineFirst, CardSchema::kLineLayId, writeLine},
        {CardIds::kRectangleFirst, CardSchema::kRectangleLayId,
         [](Writer &w) { writeFilledShape(w, QStringLiteral("Rounded")); }},
        {CardIds::kOvalFirst, CardSchema::kOvalLayId,
         [](Writer &w) { writeFilledShape(w, QStringLiteral("Circle")); }},
        {CardIds::kPictureFirst, CardSchema::kPictureLayId, writePicture},
    };
    // Old files hold at most two objects of each kind.
    constexpr int kOldObjectsOfAKind = 2;
    for (const ShapeKind &kind : kinds) {
        for (int n = 0; n < kOldObjectsOfAKind; ++n) {
            // Objects of a kind have consecutive ids, so the second one's section is firstId + 1.
            const QString section = QString::number(kind.firstId + n);
            Writer w{ini, file, section, file.AddElementXML(section, root)};
            // A missing section still gets its element, with id 0 so that readers pass over it.
            const int layId = ini.readInteger(section, QStringLiteral("LayID"), 0);
            file.WriteInteger(w.element, QStringLiteral("LayID"), layId);
            // Details are copied only if the section holds the kind its id implies; otherwise the
            // element is left with its LayID alone.
            if (layId == kind.layId)
                kind.write(w);
        }
    }

    // Every contact text gets an element, even if the old file has no section for it; writeText
    // then fills in defaults throughout.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const QString section = QString::number(id);
        Writer w{ini, file, section, file.AddElementXML(section, root)};
        writeText(w);
    }

    // Data and Project are optional: when no section name contains the word, the element is not
    // created.
    if (hasSectionContaining(ini, u"Data")) {
        const QString section = QStringLiteral("Data");
        Writer w{ini, file, section, file.AddElementXML(section, root)};
        for (const char *field : {"vnCompany", "vnSlogan", "vnAdres", "vnSite", "vnDesc", "vnPerson", "vnJob",
                                  "vnPhone1", "vnPhone2", "vnEmail", "vnInfo2"})
            w.string(QString::fromLatin1(field), QString());
    }
    if (hasSectionContaining(ini, u"Project")) {
        const QString section = QStringLiteral("Project");
        Writer w{ini, file, section, file.AddElementXML(section, root)};
        // A Project section without a size gives 90 by 50, the same size LoadSide falls back to.
        w.integer(QStringLiteral("Width"), 90);
        w.integer(QStringLiteral("Height"), 50);
    }

    // The tree is complete only at this point, so flushing and closing come after the last
    // section.
    file.FlushXML();
    file.CloseFile();
    return target;
}

} // namespace vellumo
