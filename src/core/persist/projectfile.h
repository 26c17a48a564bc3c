// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"
#include "persist/simploxml.h"
#include "persist/tempmanager.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QFileDevice;

namespace vellumo {

class TFileGroup;
class TTempManager;

// A file the container cannot use (not one of its own, cut short, a file that cannot be opened or
// written, a colour text that names no colour). The core throws it; commands catch it and show
// message(), which names the file and says what is wrong in the user's words.
class TFileError : public std::runtime_error
{
public:
    explicit TFileError(const QString &message);
    // message() is `message`; reason() is what is wrong without the file's name.
    TFileError(const QString &message, const QString &reason, const QString &fileName);
    // "Не удалось прочитать файл ..." / "Не удалось записать файл ..." with the reason.
    static TFileError Read(const QString &fileName, const QString &reason);
    static TFileError Write(const QString &fileName, const QString &reason);
    QString message() const { return FMessage; }
    QString reason() const { return FReason; }
    // Empty while the error has not been tied to a file yet.
    QString fileName() const { return FFileName; }

private:
    QString FMessage;
    QString FReason;
    QString FFileName;
};

// Why a write into `path` failed, in the user's words: the system's reason, and the folder when it is
// full. `systemReason` is what the device said (often nothing useful after a failed buffered write).
QString WriteFailureReason(const QString &path, const QString &systemReason);

enum class TProjectFileState
{
    pfsClosed,
    pfsOpen
};

// An embedded file ReadFile could not copy out: its stored name, the folder the copy was to go to, and
// the system's reason.
struct TUnextractedFile
{
    QString name;
    QString folder;
    QString reason;
    // The stand-in path ReadFile gave back for it.
    QString standIn;
};

// What an embedded file is read for.
enum class TEntryUse
{
    AnyFile,
    // A picture: an entry that does not begin like one is not copied.
    Picture,
};

// One embedded file as it lies in the container: Offset is where its entry starts.
struct TContainerEntry
{
    QString Name;
    qint64 Offset = 0;
    qint64 Size = 0;
};

// What ReadFile copies out of one open container. The embedded files of a card are its pictures: one larger
// than kMaxCopiedEntryBytes cannot be loaded anyway (the picture reader decodes at most 512 MB of pixels, and
// an SVG picture is read up to 16 MB), and a card's pictures together stay far below kMaxCopiedBytesPerOpen.
// Entries beyond either are not copied, nor, for a picture, entries whose first bytes are no picture's, so a
// file declaring gigabytes of zeros costs no disk.
inline constexpr qint64 kMaxCopiedEntryBytes = qint64(576) << 20;
inline constexpr qint64 kMaxCopiedBytesPerOpen = qint64(1) << 30;

// The one file container of the program: embedded files back to back from offset 0, then the XML
// document as an Int32 length and UTF-16LE text, then an Int64 holding the offset of that length.
// Every length and offset read from a file is checked against the bytes that are really there.
class TProjectFile
{
public:
    // tempManager receives the files ReadFile extracts; without one embedded content cannot be read.
    explicit TProjectFile(TTempManager *tempManager = nullptr);
    ~TProjectFile();

    TProjectFile(const TProjectFile &) = delete;
    TProjectFile &operator=(const TProjectFile &) = delete;

    QString FileName() const { return FFileName; }
    // Where ReadFile puts embedded files; may be null.
    TTempManager *TempManager() const { return FTempManager; }
    // A different name closes an open stream first.
    void SetFileName(const QString &fileName);
    TProjectFileState FileState() const { return FFileState; }
    TSimploXML &SimploXML() { return FSimploXML; }
    const TSimploXML &SimploXML() const { return FSimploXML; }

    // The decimal separator WriteDouble uses comes from this locale (the user's, by default).
    void SetLocale(const QLocale &locale) { FLocale = locale; }

    // readOnly: opens the file, finds the document through the trailer and loads it; throws TFileError,
    // naming the file and the fault (empty, not a container, cut short), when the trailer does not lead
    // to "<?xml". Otherwise starts a new file for writing in a temporary file beside it; the document is
    // kept. Either way the stream stays open until CloseFile.
    void OpenFile(bool readOnly, qint64 offsetFromEnd = 0);
    // Appends the document and the trailer at the stream position and, for a file opened for writing,
    // puts the complete file in place of the previous one; call once after the last WriteFile. Throws
    // TFileError when anything fails; the previous file is then untouched.
    void FlushXML();
    // A file opened for writing and not flushed is discarded; the previous file stays.
    void CloseFile();
    // With a group, FlushXML leaves the complete file to the group, which moves it into place together
    // with its other files; without one (the default), FlushXML moves it into place itself.
    void SetStaging(TFileGroup *group) { FStaging = group; }

    // The document text exactly as OpenFile found it in the file.
    QString StoredXML() const { return FStoredXML; }
    // The embedded entries between offset 0 and the document of the open file; throws TFileError.
    QList<TContainerEntry> Entries();

    // With a root: appends a child to it. Without: replaces the whole document by a new root.
    TElementDocXML *AddElementXML(const QString &elementName, TElementDocXML *root = nullptr);
    // The first child of root (or of the document root) whose name matches exactly.
    TElementDocXML *GetElementXML(const QString &elementName, const TElementDocXML *root = nullptr) const;
    TElementDocXML *GetRoot() const { return FSimploXML.Root(); }

    // Each appends a child element tagName holding the encoded value to element (or to the root).
    void WriteString(TElementDocXML *element, const QString &tagName, const QString &value);
    void WriteInteger(TElementDocXML *element, const QString &tagName, qint64 value);
    void WriteDouble(TElementDocXML *element, const QString &tagName, double value);
    void WriteBoolean(TElementDocXML *element, const QString &tagName, bool value);
    void WriteDateTime(TElementDocXML *element, const QString &tagName, const QDateTime &value);

    // Each decodes the first child of element (or of the root) whose name equals tagName ignoring ASCII
    // letter case; defaultValue when there is none or its text does not decode.
    QString ReadString(const TElementDocXML *element, const QString &tagName,
                       const QString &defaultValue) const;
    qint64 ReadInteger(const TElementDocXML *element, const QString &tagName, qint64 defaultValue) const;
    double ReadDouble(const TElementDocXML *element, const QString &tagName, double defaultValue) const;
    bool ReadBoolean(const TElementDocXML *element, const QString &tagName, bool defaultValue) const;
    QDateTime ReadDateTime(const TElementDocXML *element, const QString &tagName,
                           const QDateTime &defaultValue) const;
    bool TagExists(const TElementDocXML *element, const QString &tagName) const;

    // Stores a file: a path relative to the program folder when it lies inside it, else its bytes as a
    // new embedded entry. Needs a stream opened for writing; throws TFileError when writing fails.
    void WriteFile(TElementDocXML *element, const QString &tagName, const QString &fileName);
    // The stored file as a path: the program folder joined with a relative path, or a temporary copy of
    // the embedded bytes, made once per entry while the file is open (elements that share an entry share
    // the copy). Throws TFileError (naming the file) on an entry that does not fit in the file.
    // When the copy cannot be written (a full or read-only folder, a file-size limit), the path is a
    // stand-in (TTempManager::HoldInContainer) that names no file, and Unextracted lists the entry. An entry
    // larger than kMaxCopiedEntryBytes, one that would bring what this open copied beyond the copy limit,
    // and for a picture one that is no picture by its first bytes, is not copied either: it comes back as
    // such a stand-in, unlisted, so the card shows nothing there and a save still copies it across.
    QString ReadFile(const TElementDocXML *element, const QString &tagName, const QString &defaultValue,
                     TEntryUse use = TEntryUse::AnyFile);
    // The embedded files ReadFile could not copy out since the file was opened for reading.
    const QList<TUnextractedFile> &Unextracted() const { return FUnextracted; }
    // A reader that made the file available without a copy (read from the container) takes it off the list.
    void MarkAvailable(const QString &standIn);
    // Bytes ReadFile copies out per open at the most (kMaxCopiedBytesPerOpen unless set) and bytes it
    // copied since the file was opened.
    void SetCopyLimit(qint64 bytes) { FCopyLimit = bytes; }
    qint64 CopiedBytes() const { return FCopiedBytes; }

private:
    const TElementDocXML *findTag(const TElementDocXML *element, const QString &tagName) const;
    TElementDocXML *parentOrRoot(TElementDocXML *element);
    // Writes an embedded file that was never copied out straight from the container it is still in.
    void copyHeld(const QString &standIn, const TEmbeddedSource &held);

    TTempManager *FTempManager;
    TFileGroup *FStaging = nullptr;
    QString FFileName;
    TProjectFileState FFileState = TProjectFileState::pfsClosed;
    std::unique_ptr<QFileDevice> FFileStream;
    TSimploXML FSimploXML;
    QString FStoredXML;
    // Offset of the document's length field in a file opened for reading; -1 otherwise.
    qint64 FXMLPos = -1;
    // Temporary copies ReadFile made of the open file's entries, by the entry's offset in the file.
    QHash<qint64, QString> FEntryCopies;
    // Stand-ins for entries that could not be copied out, by the entry's offset.
    QHash<qint64, QString> FEntryHeld;
    QList<TUnextractedFile> FUnextracted;
    // Stand-ins whose bytes this save writes into the file it replaces, with where they land.
    QList<std::pair<QString, TEmbeddedSource>> FHeldMoves;
    qint64 FCopyLimit = kMaxCopiedBytesPerOpen;
    qint64 FCopiedBytes = 0;
    QLocale FLocale;
};

// The largest embedded picture read straight from its container (see ReadHeldPicture).
inline constexpr qint64 kMaxHeldPictureBytes = 64LL * 1024 * 1024;

// A PNG picture still in its container (a map's, which the program wrote), decoded from the container's
// bytes without a temporary copy: for a picture that could not be copied out. Null when the container
// changed since it was read, the picture is larger than kMaxHeldPictureBytes or does not decode.
QImage ReadHeldPicture(const TEmbeddedSource &held);

// Decimal text of a double: up to 15 significant digits, no trailing zeros, the given decimal separator,
// exponent form ("1.5E-7", "1E20") outside 1E-5 to 1E15.
QString FormatDouble(double value, QStringView decimalSeparator);
// Parses "0.5" and "0,5" alike; nullopt when the text is not a finite number.
std::optional<double> ParseDouble(const QString &text);

// A colour's name ("clBlack", "clBtnFace", "clNone") or "$" and eight upper-case hexadecimal digits.
QString ColorToString(TColor color);
// Accepts the names in any letter case, "$" with hexadecimal digits or a decimal number.
std::optional<TColor> TryStringToColor(const QString &text);
// As TryStringToColor; throws TFileError for any other text.
TColor StringToColor(const QString &text);

} // namespace vellumo
