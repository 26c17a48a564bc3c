// SPDX-License-Identifier: GPL-3.0-or-later
// A print server of the test's own: cupsd with its configuration, spool and socket in a temporary folder,
// one queue whose PPD declares hardware margins, custom page sizes and duplex like an office printer's, and a
// backend that keeps each job's document in a folder instead of printing it.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace vellumo::testcups {

// The queue's hardware margins, in points on every edge (12 pt = 4.23 mm).
inline constexpr int kMarginPt = 12;
// Passed to lpadmin when the queue is created and used by the tests to select it, so both sides
// must take the name from here.
inline const QString kQueue = QStringLiteral("vellumo-margins");

// Builds the printer description that start() hands to lpadmin. Each arg() call replaces every
// occurrence of the lowest marker left, so the order of the calls matters: %1 is the margin 12, %2
// and %3 are the far edges of A4 (595 - 12 = 583 and 842 - 12 = 830), %4 and %5 those of Letter
// (600 and 780). A4's printable area thus reads "12 12 583 830". The cupsFilter line names "-" as
// its program, which lets a PDF reach the backend without conversion. A literal percent sign
// followed by a digit would be taken for a marker.
inline QString Ppd()
{
    return QStringLiteral(R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MARGINS.PPD"
*Manufacturer: "Test"
*Product: "(Margins)"
*ModelName: "Test Margins Printer"
*ShortNickName: "Test Margins Printer"
*NickName: "Test Margins Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "%1 %1 %2 %3"
*ImageableArea Letter/Letter: "%1 %1 %4 %5"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*VariablePaperSize: True
*MaxMediaWidth: "1000"
*MaxMediaHeight: "1500"
*HWMargins: %1 %1 %1 %1
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 36 1000
*ParamCustomPageSize Height: 2 points 36 1500
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD")
        .arg(kMarginPt)
        .arg(595 - kMarginPt)
        .arg(842 - kMarginPt)
        .arg(612 - kMarginPt)
        .arg(792 - kMarginPt);
}

// Started by start(), stopped when it goes out of scope, also when a test fails half-way.
class PrivateCups
{
public:
    // Runs before the members are destroyed, so the server has ended when its folder is removed.
    ~PrivateCups() { stop(); }

    // Empty when the server runs with its queue, else why not (no cupsd installed, or it would not start).
    QString start()
    {
        // With a list of folders given, findExecutable looks there and not in PATH, where an
        // ordinary user often lacks the sbin folders.
        const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), sbin);
        mLpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), sbin);
        const QString exec = QStringLiteral("/usr/lib/cups/daemon/cups-exec");
        if (cupsd.isEmpty() || mLpadmin.isEmpty() || !QFileInfo::exists(exec))
            return QStringLiteral("cupsd, lpadmin or cups-exec is not installed");
        if (!mDir.isValid())
            return QStringLiteral("no temporary folder");
        const QString root = mDir.path();
        for (const char *sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "bin/backend", "bin/filter",
                                "bin/daemon", "jobs"})
            QDir().mkpath(root + u'/' + QString::fromLatin1(sub));
        // cupsd starts its helpers through cups-exec below ServerBin. ServerBin is the private
        // folder here, so the installed program has to be linked into it.
        QFile::link(exec, root + QStringLiteral("/bin/daemon/cups-exec"));
        mSocket = root + QStringLiteral("/cups.sock");
        // The backend copies the document (its sixth argument, or its input) and the job's options.
        write(QStringLiteral("bin/backend/capture"),
              QStringLiteral("#!/bin/sh\n"
                             "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
                             "out=\"${DEVICE_URI#capture:}\"\n"
                             "if [ -n \"$6\" ]; then cp \"$6\" \"$out/job-$1.part\"; else cat > \"$out/job-$1.part\"; fi\n"
                             "echo \"$5\" > \"$out/job-$1.options\"\n"
                             "mv \"$out/job-$1.part\" \"$out/job-$1.pdf\"\n"),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Moves what the server writes below the temporary folder. Only DataDir still points to
        // the installed CUPS data.
        write(QStringLiteral("etc/cups-files.conf"),
              QStringLiteral("ServerRoot %1/etc\nServerBin %1/bin\nDataDir /usr/share/cups\nRequestRoot %1/spool\n"
                             "TempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                             "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                             "Sandboxing relaxed\n")
                  .arg(root));
        // Listen names just the socket, so no network port is opened. The policy asks for no
        // password, which lets lpadmin add the queue unattended.
        write(QStringLiteral("etc/cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(mSocket));
        write(QStringLiteral("margins.ppd"), Ppd());
        mServer.setProgram(cupsd);
        // "-f" keeps cupsd in the foreground. Otherwise it would detach, and stop() would no
        // longer hold the process that serves the queue.
        mServer.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/etc/cupsd.conf"),
                              QStringLiteral("-s"), root + QStringLiteral("/etc/cups-files.conf")});
        // Puts both output channels together, so that readAll() returns the server's errors for
        // the message below.
        mServer.setProcessChannelMode(QProcess::MergedChannels);
        mServer.start();
        if (!mServer.waitForStarted(10000))
            return QStringLiteral("cupsd did not start: %1").arg(mServer.errorString());
        // The CUPS library takes a value that begins with a slash as a socket path. The variable
        // holds for this process and for each one started afterwards, such as lpadmin and the
        // command line under test.
        qputenv("CUPS_SERVER", mSocket.toUtf8());
        QElapsedTimer wait;
        wait.start();
        while (!QFileInfo::exists(mSocket) && wait.elapsed() < 15000 && mServer.state() == QProcess::Running)
            QThread::msleep(50);
        if (!QFileInfo::exists(mSocket))
            return QStringLiteral("cupsd gave no socket: %1").arg(QString::fromLocal8Bit(mServer.readAll()));
        QProcess admin;
        admin.setProcessChannelMode(QProcess::MergedChannels);
        // The server may take a moment to accept once its socket exists.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // "-E" has to follow "-p": there it enables the queue and lets it accept jobs, while
            // in front it would ask for encryption. The scheme of the "capture:" address picks the
            // backend script, and the rest of it is the folder the script writes to.
            admin.start(mLpadmin, {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                                   QStringLiteral("capture:") + jobsFolder(), QStringLiteral("-P"),
                                   root + QStringLiteral("/margins.ppd")});
            // An exit code counts only after a normal end, so all three conditions are needed.
            if (admin.waitForFinished(20000) && admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0)
                break;
            QThread::msleep(100);
        }
        if (admin.exitCode() != 0)
            return QStringLiteral("lpadmin failed: %1").arg(QString::fromLocal8Bit(admin.readAll()));
        // Makes the queue the default, which the printer list and the preview window are expected
        // to show.
        admin.start(mLpadmin, {QStringLiteral("-d"), kQueue});
        admin.waitForFinished(20000);
        return {};
    }

    // May be called more than once: when the server is not running it does nothing. It asks the
    // server to end, waits up to ten seconds, and only then kills it.
    void stop()
    {
        if (mServer.state() != QProcess::NotRunning) {
            mServer.terminate();
            if (!mServer.waitForFinished(10000)) {
                mServer.kill();
                mServer.waitForFinished(5000);
            }
        }
    }

    QString socket() const { return mSocket; }
    QString jobsFolder() const { return mDir.path() + QStringLiteral("/jobs"); }

    // The documents the queue received so far, oldest first.
    QStringList jobs() const
    {
        QDir dir(jobsFolder());
        // The backend writes job-N.part and the options first and renames the document last, so a
        // name found here belongs to a complete document whose options are already there.
        QStringList names = dir.entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
        // Compares job numbers, since by text job-10 would come before job-9. From "job-10.pdf"
        // mid(4) leaves "10.pdf" and chopped(4) leaves "10".
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.mid(4).chopped(4).toInt() < b.mid(4).chopped(4).toInt();
        });
        QStringList paths;
        for (const QString &n : names)
            paths.append(dir.filePath(n));
        return paths;
    }

    // Waits until the queue has received `count` documents; their paths.
    QStringList waitForJobs(int count, int timeoutMs = 30000) const
    {
        // Polls every 50 ms. On a timeout it returns what has arrived, so callers must compare the
        // size themselves; that also shows up a job too many.
        QElapsedTimer wait;
        wait.start();
        while (jobs().size() < count && wait.elapsed() < timeoutMs)
            QThread::msleep(50);
        return jobs();
    }

    // The options the queue passed to the backend with a job's document.
    QString optionsOf(const QString &jobPdf) const
    {
        // For job-7.pdf this reads job-7.options; a file that cannot be opened gives an empty
        // string.
        QFile f(jobPdf.chopped(4) + QStringLiteral(".options"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    // Replaces a file below the temporary folder. Only the owner gets access by default, and the
    // backend script adds the right to execute.
    void write(const QString &relative, const QString &text,
               QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
    {
        QFile f(mDir.path() + u'/' + relative);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
        f.close();
        f.setPermissions(permissions);
    }

    // Declared before mServer and therefore destroyed after it, so the folder outlives the process
    // object.
    QTemporaryDir mDir;
    QProcess mServer;
    QString mSocket;
    QString mLpadmin;
};

} // namespace vellumo::testcups
