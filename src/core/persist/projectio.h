// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "i18n/captions.h"
#include "persist/projectfile.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellumo {

class TCardDocument;
class TPageBC;
struct CardGeometry;
class TProjectManager;
class TTempManager;
struct TCardInfo;

// ---------------------------------------------------------------- loading

struct TLoadOptions
{
    // Receives the temporary copies of pictures embedded in the file; without one, embedded pictures
    // are missing.
    TTempManager *tempManager = nullptr;
    // The text of a free text stored without one.
    QString defaultText = Tr(TCaption::CAPTION_DEFAULT_TEXT);
    // Templates only: the side is built at this card size, the template's stored size deciding only the
    // orientation (a template applied to one side of a two-sided card keeps both sides one size).
    std::optional<QSizeF> templateCardSize;
    // Templates only: the bleed the card keeps instead of the template's (millimetres).
    std::optional<int> templateBleedMm;
    // Templates only: the card kind (1 to 4) the side takes, the one chosen in the template browser; a
    // kind the template names itself comes after it. Without one the side takes the face's kind.
    std::optional<int> cardKind;
};

struct TLoadResult
{
    bool ok = false;
    // Why the file could not be read, naming it ("Не удалось прочитать файл ...: файл обрезан ...").
    QString error;
    bool doubleSided = false;
    int version = 0;
    // Embedded pictures whose temporary copies could not be written (a full or read-only folder, a
    // file-size limit): the card does not show them, but keeps them, and a save copies them across from
    // the file. Empty when every picture could be made available.
    QList<TUnextractedFile> unextracted;
};

// What to tell about pictures that could not be copied out of fileName, naming each picture, the folder
// and the system's reason; empty when there are none. The command-line tool's wording.
QString UnextractedMessage(const QString &fileName, const QList<TUnextractedFile> &unextracted);
// The same for a window, in the user's language.
QString UnextractedWarning(const QString &fileName, const QList<TUnextractedFile> &unextracted);

// Reads a project file into the document: the face, and the reverse when the file is two-sided (an
// existing reverse is removed otherwise). The card is built in a separate document and replaces the
// open card only when the whole file was read, so a broken file leaves the open card as it was. On
// success the document is named after the file, its path is the file and it is not modified. A file
// without contact values (a template or a blank card) keeps the document's. The design
// resolution of the document's geometry is kept; card size, bleed and margin come from the file.
TLoadResult LoadProjectFile(const QString &fileName, TCardDocument &document,
                            const TLoadOptions &options = {});

// Applies a one-side file (a template) to the face or the reverse of the document: that side and its
// record's background are replaced, the contact values stay. The reverse must exist. Nothing changes
// when the file cannot be read.
TLoadResult ApplyTemplateFile(const QString &fileName, TCardDocument &document, bool reverse,
                              const TLoadOptions &options = {});

// Renders the sides of a project file offscreen at 600 pixels per inch, as they print: the face into
// *face and, when the file is two-sided, the reverse into *reverse (left untouched otherwise, and both
// left untouched when the file does not exist). editorContacts, when given, replace the file's contact
// values. False when the file is missing or cannot be read.
bool DrawCard(const QString &fileName, QImage *face, QImage *reverse,
              const TCardInfo *editorContacts = nullptr, TTempManager *tempManager = nullptr);

// ---------------------------------------------------------------- saving

struct TSaveOptions
{
    // A project (one file, catalogue entry, preview in the user data folder) or template files.
    bool project = true;
    // Templates of a two-sided card: which sides to write ("A" and "B" files).
    bool templateFace = true;
    bool templateReverse = true;
    // Projects: the catalogue that receives the entry and whose user data folder keeps the preview
    // ("Data/Projects/Pic/"); may be null (no entry, no preview).
    TProjectManager *catalogue = nullptr;
};

struct TSaveResult
{
    bool written = false;
    QString error;
    // Every container and preview written, in order.
    QStringList files;
    // Projects: the container path (the base name plus ".prgi").
    QString projectPath;
    QString previewPath;
};

// The folder and name every file of a save starts with: the folder of `path`, for templates of a
// portrait (or square) card its subfolder "Vertical", then the file name without its last extension.
QString SaveBaseName(const QString &path, bool project, double cardWidthMm, double cardHeightMm);

// Writes the card. Projects: base name + ".prgi", its 150-pixel preview and catalogue entry, recent list
// saved. Templates: one-sided cards give base name + ".prgi" and ".jpg"; two-sided cards give the chosen
// sides as base name + "A"/"B" + ".prgi" and ".jpg". Every file is written whole or not at all: an
// interrupted save leaves the previous file as it was. A project clears the document's modified flag
// and takes the saved path and name; templates leave both as they were.
TSaveResult SaveMyCardXML(const QString &path, TCardDocument &document, const TSaveOptions &options);

// The 150-pixel-wide preview of a flattened side: 24 bits, smooth scaling, proportions kept.
QImage ProjectPreview(const QImage &sideImage);

// The preview the catalogue shows for a side: the side flattened at `geometry`, then ProjectPreview.
// Null when the side cannot be flattened.
QImage SidePreview(const TPageBC &side, const CardGeometry &geometry);

} // namespace vellumo
