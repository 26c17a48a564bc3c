// SPDX-License-Identifier: GPL-3.0-or-later
// Shipped templates and blank compositions show only the contact texts their design places: a field
// without a place is stored hidden, so the user's value for it does not land at the reader's default
// place over the design.
#include "base/programfolders.h"
#include "card/bitmaplayer.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/simploxml.h"

#include <QDirIterator>
#include <QTest>

using namespace vellumo;

class TestTemplateFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsWithoutAPlaceAreHidden();
    void blankCompositionWithEveryValue();
};

void TestTemplateFields::fieldsWithoutAPlaceAreHidden()
{
    int files = 0;
    for (const char *folder : {"Data/Templates", "Data/Temp_pers", "Data/Temp_comp", "Data/Temp_badge", "Data/Blank",
                               "Data/BlankBedg"}) {
        QDirIterator it(ProgramFolders::programFolder() + QString::fromLatin1(folder), {QStringLiteral("*.prgi")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            TProjectFile file;
            file.SetFileName(path);
            file.OpenFile(true);
            const TElementDocXML *root = file.GetRoot();
            QVERIFY2(root, qPrintable(path));
            const TElementDocXML *flags = file.GetElementXML(QStringLiteral("PageTxtEnable"), root);
            for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
                const bool placed = file.GetElementXML(QString::number(id), root) != nullptr;
                const bool shown = file.ReadBoolean(flags, QString::number(id), true);
                QVERIFY2(placed || !shown, qPrintable(path + QStringLiteral(": field %1").arg(id)));
            }
            file.CloseFile();
            ++files;
        }
    }
    // The whole library was looked at (314 templates and 13 blank compositions).
    QVERIFY2(files >= 300, qPrintable(QString::number(files)));
}

void TestTemplateFields::blankCompositionWithEveryValue()
{
    // The wizard fills every field; the classic composition places neither description nor information.
    TCardDocument doc;
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        *doc.CardA().ContactText(id) = QStringLiteral("value %1").arg(id);
    QVERIFY(LoadProjectFile(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/10.prgi"), doc).ok);
    for (const int id : {CardIds::kDescription, CardIds::kInfo}) {
        const TBitmapLayer *layer = doc.Imaga().Layers().FindByTag(id);
        QVERIFY(!layer || !layer->Visible());
        QVERIFY(!doc.Imaga().TxtEnable(id));
    }
    // The company name is placed and shown.
    const TBitmapLayer *company = doc.Imaga().Layers().FindByTag(CardIds::kCompany);
    QVERIFY(company && company->Visible());
}

QTEST_MAIN(TestTemplateFields)
#include "test_templatefields.moc"
