// SPDX-License-Identifier: GPL-3.0-or-later
// A process killed (SIGKILL) at random moments while it writes its autosave or saves a project leaves
// the earlier file or the new one, whole, and a killed program's autosave is offered back.
#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "persist/autosave.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace vellumo;

class TestAutosaveKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesAWholeFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("autosave") << QStringLiteral("autosave");
        QTest::newRow("save") << QStringLiteral("save");
    }

    void killedWriterLeavesAWholeFile()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path() + u'/';
        // A large photo, so that a write takes long enough to be hit in the middle.
        const QString picture = folder + QStringLiteral("photo.png");
        QImage photo(1600, 1000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255));
        QVERIFY(photo.save(picture));
        QRandomGenerator random(20270105);
        TTempManager temp(dir.path());
        TLoadOptions options;
        options.tempManager = &temp;
        for (int round = 0; round < 50; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QStringLiteral(VELLUMO_KILLEE), {mode, folder, picture});
            QVERIFY(child.waitForStarted());
            const qint64 pid = child.processId();
            // At least one whole write first, so there is an earlier file to keep.
            QVERIFY(child.waitForReadyRead(20000));
            QTest::qWait(int(random.bounded(120)));
            ::kill(pid_t(pid), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
            int written = 0;
            for (const QByteArray &line : lines)
                written = std::max(written, line.trimmed().toInt());
            QVERIFY(written >= 1);

            const QString file = mode == u"save" ? folder + QStringLiteral("Визитка.prgi")
                                                 : Autosave::FileName(folder, pid);
            TCardDocument doc;
            const TLoadResult loaded = LoadProjectFile(file, doc, options);
            QVERIFY2(loaded.ok, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(loaded.error)));
            QVERIFY(loaded.doubleSided);
            const auto *text = dynamic_cast<const TTextLayer *>(doc.Imaga().Layers().FindByTag(21));
            QVERIFY(text);
            // The last version printed, or the one being written when the process was killed.
            const int version = text->OriginalText().mid(7).toInt();
            QVERIFY2(version == written || version == written + 1,
                     qPrintable(QStringLiteral("round %1: %2 after %3").arg(round).arg(text->OriginalText()).arg(written)));
            if (mode == u"save")
                continue;
            const QList<TAutosaveInfo> offered = Autosave::Abandoned(folder);
            QCOMPARE(offered.size(), 1);
            QCOMPARE(offered.first().fileName, file);
            QCOMPARE(offered.first().projectName, QStringLiteral("Визитка"));
            QVERIFY(QFile::remove(file));
        }
        // Half-written files left by the kills are never taken for autosaves or projects.
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            if (name != u"photo.png" && name != u"Визитка.prgi")
                QCOMPARE(Autosave::OwnerOfFileName(name), qint64(0));
        }
    }
};

QTEST_MAIN(TestAutosaveKill)
#include "test_autosavekill.moc"
