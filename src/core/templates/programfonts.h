// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo {

// The fonts the program ships in its folder's "Fonts/", added for this run only, and the face names that
// card files use mapped to the shipped families. The program, the command-line tool and the tests set
// fonts up the same way through this one place.
class TProgramFonts
{
public:
    // Whether a font face is installed on the system (letter case ignored); replaceable in tests.
    using InstalledCheck = std::function<bool(const QString &face)>;

    TProgramFonts() = default;
    // Removes every font this object added.
    ~TProgramFonts();
    TProgramFonts(const TProgramFonts &) = delete;
    TProgramFonts &operator=(const TProgramFonts &) = delete;

    // Adds the ".ttf" files of the folder, then its ".otf" files. A file named in the table of known
    // files whose face is installed already is passed over; a file not in the table is always added.
    // `installed` defaults to the system's font list. Returns the paths added by this call.
    QStringList Add(const QString &fontsFolder, const InstalledCheck &installed = {});
    // Every font file added and not removed yet (full paths).
    QStringList Added() const;
    // Removes the fonts again.
    void RemoveAll();

    // The face of a known font file ("Arial Narrow.ttf" gives "Arial Narrow"), or "none".
    static QString KnownFace(const QString &fileName);
    // Whether the system (or this run) has a font of that face, letter case ignored.
    static bool FaceInstalled(const QString &face);

    // The face names that files use and the shipped family each stands for: "Arial" Liberation Sans,
    // "Times New Roman" Liberation Serif, "Courier New" Liberation Mono, "Arial Narrow" Liberation Sans
    // Narrow.
    static QList<QPair<QString, QString>> FaceSubstitutions();
    // Makes each of those face names resolve to its family (QFont::insertSubstitutions).
    static void InstallFaceSubstitutions();

    // Adds the folder's fonts as a whole through the system's font configuration, which keeps what it
    // learnt of the files in its cache: every run after the first has them in well under a millisecond
    // instead of opening each file (about 25 ms for the shipped fonts). The fonts then show as installed
    // ones. False, with nothing added, when the folder holds a file of the table of known files (Add
    // passes over those one by one), a subfolder or no font, or the fonts cannot be had so; Add is the
    // way then.
    bool AddFolder(const QString &fontsFolder);

    // The whole set-up of a run: the program folder's "Fonts/" added (AddFolder, else Add) and the
    // substitutions installed. `installed` as for Add.
    void SetUp(const QString &programFolder, const InstalledCheck &installed = {});
    // SetUp on a thread of its own, so a run can read its files meanwhile; returns at once. No text may be
    // laid out until WaitForSetUp has returned (a font resolved before the fonts are in would stay in that
    // thread's font cache): the card reader waits before it builds the texts, and the destructor waits.
    void SetUpInBackground(const QString &programFolder, const InstalledCheck &installed = {});
    // Waits until a set-up started by SetUpInBackground is complete; returns at once when none is running.
    static void WaitForSetUp();

private:
    QList<QPair<QString, int>> mAdded; // path and font id (-1: added with the folder)
    // The folder AddFolder added, and the connection that adds it again whenever Qt's font database is
    // reset (which empties the configuration's set of added fonts).
    QByteArray mFolder;
    QMetaObject::Connection mReAdd;
};

} // namespace vellumo
