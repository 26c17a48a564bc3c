// SPDX-License-Identifier: GPL-3.0-or-later
// The CMYK profile can be named from outside (VELLUMO_CMYK_PROFILE): its file is read bounded, and bytes
// that are no usable CMYK profile give the plain separation instead of a failure.
#include "export/imagewriters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using namespace vellumo;

class TestCmykProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oversizeFileIsNotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.icc"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kMaxCmykProfileBytes + 1)); // sparse: no disk used
        file.close();
        QVERIFY(ReadCmykProfile(path).isEmpty());
        QVERIFY(file.resize(1000));
        QCOMPARE(ReadCmykProfile(path).size(), 1000);
        QVERIFY(ReadCmykProfile(dir.filePath(QStringLiteral("missing.icc"))).isEmpty());
    }

    void unusableBytesSeparateByFormula_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("junk") << QByteArray(4096, '\xA5');
        // A header that claims 2 GB of tags in 132 bytes.
        QByteArray header(132, '\0');
        header[0] = '\x7F', header[1] = '\xFF', header[2] = '\xFF', header[3] = '\xFF';
        header.replace(36, 4, "acsp");
        header.replace(16, 4, "CMYK");
        header[128] = '\x7F', header[129] = '\xFF', header[130] = '\xFF', header[131] = '\xFF';
        QTest::newRow("lying header") << header;
    }
    void unusableBytesSeparateByFormula()
    {
        QFETCH(QByteArray, bytes);
        const CmykSeparation separation(bytes);
        QVERIFY(!separation.usesProfile());
        // Red, grey 128, black, white: K from the darkest ink, the other inks above it.
        const std::array<uchar, 12> rgb = {255, 0, 0, 128, 128, 128, 0, 0, 0, 255, 255, 255};
        std::array<uchar, 16> cmyk{};
        separation.convert(rgb.data(), cmyk.data(), 4);
        const std::array<uchar, 16> expected = {0, 255, 255, 0, 0, 0, 0, 127, 0, 0, 0, 255, 0, 0, 0, 0};
        QCOMPARE(cmyk, expected);
    }

    void installedProfileIsUsed()
    {
        const QString path = cmykProfilePath();
        if (path.isEmpty())
            QSKIP("no CMYK profile installed");
        const CmykSeparation separation(ReadCmykProfile(path));
        QVERIFY(separation.usesProfile());
        const std::array<uchar, 3> white = {255, 255, 255};
        std::array<uchar, 4> cmyk{};
        separation.convert(white.data(), cmyk.data(), 1);
        QVERIFY(cmyk[0] < 8 && cmyk[1] < 8 && cmyk[2] < 8 && cmyk[3] < 8);
    }
};

QTEST_MAIN(TestCmykProfile)
#include "test_cmykprofile.moc"
