#include "formfixture.h"
#include "storage/cataloguedocument.h"
#include "testfiles.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = ScriptedPrompts::Kind;

namespace {

QString md5Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A disk with two files in two folders, catalogued with their digests under the root folder
// "A", and one record still without a digest.
struct Fixture : FormFixture
{
    QTemporaryDir disk;
    Folder *root = nullptr;

    Fixture()
    {
        root = form->catalogue().addFolder(nullptr, u"A"_s);
        catalogue(u"one.txt"_s, "one");
        catalogue(u"sub/two.txt"_s, "two");
        FileDat pending;
        pending.name = u"later.txt"_s;
        pending.realPath = disk.path();
        form->catalogue().appendRecord(root, std::make_unique<FileDat>(pending));
        selectFolder(root);
        form->document().setModified(false); // as a saved catalogue
    }

    void catalogue(const QString &relative, const QByteArray &content)
    {
        const QString path = writeTestFile(disk.filePath(relative), content);
        auto record = std::make_unique<FileDat>();
        record->name = QFileInfo(path).fileName();
        record->size = content.size();
        record->realPath = QFileInfo(path).absolutePath();
        record->md5 = md5Of(content);
        record->state = StateDone;
        form->catalogue().appendRecord(root, std::move(record));
    }

    void trigger(const QString &action) { form->findChild<QAction *>(action)->trigger(); }
};

} // namespace

class TestChecksumListCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The list names the files from where it lies; the record without a digest is reported.
    void anExportWritesOneList()
    {
        Fixture f;
        const QString list = f.disk.filePath(u"MD5SUMS"_s);
        f.prompts.answer(Prompts::Answer::No); // one file, not lists on the media
        f.prompts.answerFile({list, 0});       // the md5sum format
        f.trigger(u"MorExportlist"_s);
        QCOMPARE(f.prompts.fileRequests.constFirst().directory, f.disk.path());
        QCOMPARE(contentOf(list), (md5Of("one") + u"  one.txt\n"_s + md5Of("two") + u"  sub/two.txt\n"_s).toUtf8());
        QCOMPARE(f.prompts.messages.last().kind, Kind::Information);
        QVERIFY2(f.prompts.messages.last().text.contains(u"1 个文件没有 MD5 码, 未导出"_s),
                 qPrintable(f.prompts.messages.last().text));
    }

    // hashdeep cannot hold a name with a line break: the message counts it with the others left
    // out, and tells how to audit a list that lies in the folder it lists.
    void aHashdeepExportTellsWhatItLeftOut()
    {
        Fixture f;
        f.catalogue(u"line\nbreak"_s, "three");
        const QString list = f.disk.filePath(u"list.hashdeep"_s);
        f.prompts.answer(Prompts::Answer::No);
        f.prompts.answerFile({list, 2}); // the hashdeep format
        f.trigger(u"MorExportlist"_s);
        QVERIFY(contentOf(list).endsWith(
            (u"3,"_s + md5Of("one") + u",./one.txt\n3,"_s + md5Of("two") + u",./sub/two.txt\n"_s).toUtf8()));
        const QString text = f.prompts.messages.last().text;
        QVERIFY2(text.contains(u"已导出 2 个文件"_s), qPrintable(text));
        QVERIFY2(text.contains(u"1 个文件没有 MD5 码, 未导出"_s), qPrintable(text));
        QVERIFY2(text.contains(u"1 个文件的名称含换行符, hashdeep 列表无法容纳, 未导出"_s), qPrintable(text));
        QVERIFY2(text.contains(u"请将列表移出 \"%1\""_s.arg(QDir::toNativeSeparators(f.disk.path()))), qPrintable(text));
    }

    // An existing list on a medium is replaced only when the user agrees.
    void listsOnTheMediaKeepWhatIsThere()
    {
        Fixture f;
        const QString existing = writeTestFile(f.disk.filePath(u"MD5SUMS"_s), "kept");
        f.prompts.answer(Prompts::Answer::Yes); // onto the media
        f.prompts.answerInput(u"MD5SUMS"_s);
        f.prompts.answer(Prompts::Answer::No); // do not replace
        f.trigger(u"MorExportlist"_s);
        QCOMPARE(contentOf(existing), QByteArray("kept"));
        QVERIFY(f.prompts.messages.last().text.contains(QDir::toNativeSeparators(existing)));

        f.prompts.answer(Prompts::Answer::Yes);
        f.prompts.answerInput(u"MD5SUMS"_s);
        f.prompts.answer(Prompts::Answer::Yes); // replace
        f.trigger(u"MorExportlist"_s);
        QCOMPARE(contentOf(existing), (md5Of("one") + u"  one.txt\n"_s + md5Of("two") + u"  sub/two.txt\n"_s).toUtf8());
    }

    // Into a root folder named by the user: a file on disk is done, one that is gone missing.
    void anImportMakesRecordsOfTheList()
    {
        Fixture f;
        const QString list = writeTestFile(f.disk.filePath(u"import/LIST.md5"_s),
                                           (md5Of("one") + u"  ../one.txt\n"_s + md5Of("gone")
                                            + u"  gone.txt\n"_s).toUtf8());
        f.prompts.answerFile({list, 0});
        f.prompts.answerInput(u"Imported"_s);
        f.trigger(u"MorImportlist"_s);
        Folder *imported = f.form->catalogue().findRootFolder(u"Imported");
        QVERIFY(imported);
        QCOMPARE(f.form->document().isModified(), true);
        QStringList records;
        f.form->catalogue().forEachFolder([&](Folder *folder) {
            if (Catalogue::isBelow(folder, imported) || folder == imported) {
                for (const auto &record : folder->records())
                    records << Catalogue::folderPath(folder) + record->name + u' ' + QString::number(record->state)
                                   + u' ' + record->md5.toString();
            }
        });
        records.sort();
        QCOMPARE(records.size(), 2);
        QVERIFY2(records.join(u'\n').contains(u"one.txt 0 "_s + md5Of("one")), qPrintable(records.join(u'\n')));
        QVERIFY2(records.join(u'\n').contains(u"gone.txt 2 "_s + md5Of("gone")), qPrintable(records.join(u'\n')));
    }

    // A list with lines that cannot be read changes nothing unless the user skips them.
    void aDamagedListImportsNothingUnlessAllowed()
    {
        Fixture f;
        const QString list = writeTestFile(f.disk.filePath(u"BAD.md5"_s),
                                           (md5Of("one") + u"  one.txt\nnot a checksum line\n"_s).toUtf8());
        f.prompts.answerFile({list, 0});
        f.prompts.answer(Prompts::Answer::No);
        f.trigger(u"FolImportlist"_s);
        QVERIFY(f.prompts.messages.last().text.contains(u"第 2 行"_s));
        QCOMPARE(f.root->records().size(), size_t(3));
        QCOMPARE(f.form->document().isModified(), false);

        f.prompts.answerFile({list, 0});
        f.prompts.answer(Prompts::Answer::Yes);
        f.trigger(u"FolImportlist"_s);
        QCOMPARE(f.prompts.messages.last().kind, Kind::Information);
        QVERIFY(f.prompts.messages.last().text.contains(u"1 行无法读取, 已跳过"_s));
        QCOMPARE(f.form->document().isModified(), true);
    }
};

QTEST_MAIN(TestChecksumListCommands)
#include "tst_checksumlistcommands.moc"
