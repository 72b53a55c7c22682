// The typical run of a user, end to end on the real main window, with scripted answers standing
// in for the person: add a disk folder, wait for the digests, save, load again, look for
// duplicates in a folder and everywhere, export CSV.

#include "formfixture.h"
#include "ui/dupfiles.h"
#include "ui/foldertreemodel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

QString md5Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

// Each folder path with its records' names and digests, in catalogue order.
QStringList describe(Catalogue &catalogue)
{
    QStringList lines;
    catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records())
            lines << Catalogue::folderPath(folder) + record->name + u' ' + record->md5.toString();
    });
    return lines;
}

} // namespace

class TestTypicalRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typicalRun()
    {
        QTemporaryDir dir;
        const QString photos = dir.filePath(u"Photos"_s);
        const QByteArray picture = QByteArray(40000, 'p');
        const QMap<QString, QByteArray> files{{u"a.jpg"_s, picture},
                                              {u"b.jpg"_s, picture},
                                              {u"Trip/c.jpg"_s, picture},
                                              {u"Trip/notes.txt"_s, "notes"},
                                              {u"d.txt"_s, "unique"}};
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QDir().mkpath(QFileInfo(photos + u'/' + it.key()).path());
            QFile file(photos + u'/' + it.key());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }

        FormFixture f;
        // Add the disk folder through the folder picker and wait for every digest.
        f.prompts.answerChoice({photos});
        f.button(u"AddFoldersBt"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.status(), u"操作完成"_s, 30000);
        QVERIFY(f.form->digestQueue().entries().empty());
        Catalogue &catalogue = f.form->catalogue();
        int records = 0;
        catalogue.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records()) {
                ++records;
                QCOMPARE(record->state, quint8(StateDone));
                const QString relative = QDir(photos).relativeFilePath(record->filePath());
                QCOMPARE(record->md5.toString(), md5Of(files.value(relative)));
            }
        });
        QCOMPARE(records, 5);
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());

        // Save, then load again.
        const QString saved = dir.filePath(u"photos.dat"_s);
        f.prompts.answerFile({saved, 0});
        f.button(u"SaveMdBt"_s)->click();
        QVERIFY(f.status().startsWith(u"效验值已保存"_s));
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled());
        const QStringList before = describe(catalogue);
        f.prompts.answerFile({saved, 0});
        f.button(u"LoadMdRegBt"_s)->click();
        QCOMPARE(f.status(), u"效验值准备, 117.20KB in 5 files."_s);
        QCOMPARE(describe(catalogue), before);

        // Duplicates in the folder Photos alone, then everywhere.
        QList<QStringList> shown;
        f.form->setDuplicatesViewer([&](DupFilesForm &window) {
            for (int set = 0; set < window.setCount(); ++set) {
                QStringList names;
                for (const FileDat *record : window.setRecords(set))
                    names << record->name;
                names.sort(); // files come in the order the disk lists them
                shown << names;
            }
        });
        Folder *photosFolder = catalogue.findRootFolder(u"Photos");
        f.selectFolder(photosFolder);
        f.button(u"CheckDupBt"_s)->click();
        QCOMPARE(shown, (QList<QStringList>{{u"a.jpg"_s, u"b.jpg"_s}}));
        shown.clear();
        f.button(u"SearchAllDupBt"_s)->click();
        QCOMPARE(shown, (QList<QStringList>{{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s}}));

        // Export CSV.
        const QString csv = dir.filePath(u"photos.csv"_s);
        f.prompts.answerFile({csv, 0});
        f.form->exportBtClick();
        QCOMPARE(f.status(), u"MD5 效验值已导出, 5 记录"_s);
        QFile exported(csv);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QStringDecoder gbk("GBK");
        const QStringList lines = QString(gbk.decode(exported.readAll())).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[1].startsWith(md5Of(picture) + u";Photos\\;"_s));
        QVERIFY(lines.last().contains(u";Photos\\Trip\\;"_s));

        // Nothing was asked that the script did not answer, and nothing went wrong.
        for (const auto &message : std::as_const(f.prompts.messages))
            QVERIFY2(message.kind != ScriptedPrompts::Kind::Error, qPrintable(message.text));
        QVERIFY(!f.prompts.hasUnusedReplies());
    }
};

QTEST_MAIN(TestTypicalRun)
#include "tst_typicalrun.moc"
