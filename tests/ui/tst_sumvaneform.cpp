/*
 * Checks the main catalogue window through a fresh FormFixture in each test. Each test clicks,
 * types, drags and times the window's widgets, menus and status line, then checks geometry,
 * captions, enabled states and text. Each data-driven test has a _data method that fills rows and
 * a body that fetches them; in commandButtons the row tag is also the button's object name.
 * Scripted prompt answers are queued on the fixture before the step that asks for them, so
 * closing, Insert in the tree and the save dialog never wait on a real user.
 */
#include "catalogue/decodetext.h"
#include "controls/progresscyl.h"
#include "formfixture.h"
#include "storage/cataloguedocument.h"
#include "ui/filelistmodel.h"
#include "ui/foldertreemodel.h"
#include "ui/longoperation.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using namespace Qt::StringLiterals;

using Window = FormFixture;
// A reference to the fixture's list of command-button names; the enable and key tests walk it to
// check every button, not just the ones a case expects to change.
const QStringList &CommandButtons = FormFixture::CommandButtons;

class TestSumvaneForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowLayout()
    {
        Window w;
        // The window opens at its minimum size of 700 by 450, so the resize test can drag it both
        // up and back down to that floor.
        QCOMPARE(w.form->size(), QSize(700, 450));
        QCOMPARE(w.form->minimumSize(), QSize(700, 450));
        QVERIFY(w.form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.form->font().pixelSize(), 12);
        QCOMPARE(w.child(u"TopPanel"_s)->geometry(), QRect(0, 0, 700, 32));
        // The bottom panel starts at y 365 and is 85 high, so it ends exactly at the window's
        // 450-pixel bottom edge; optionsMenuOpensBelowItsButton relies on that 365 offset.
        QCOMPARE(w.child(u"BottomPanel"_s)->geometry(), QRect(0, 365, 700, 85));
        QCOMPARE(w.tree()->width(), 180);
        QCOMPARE(w.child<QLabel>(u"TitleLabel"_s)->text(), titleText());
        // Only the top-left pixel of the title image is sampled, which is enough to tell that the
        // expected picture was loaded.
        QCOMPARE(w.child<QLabel>(u"TopImage"_s)->pixmap().toImage().pixelColor(0, 0), QColor(240, 245, 250));
        QCOMPARE(w.child(u"MinimizeBt"_s)->geometry(), QRect(652, 5, 21, 21));
        QCOMPARE(w.child(u"ExitBt"_s)->geometry(), QRect(675, 5, 21, 21));
        QCOMPARE(w.child(u"MinimizeBt"_s)->toolTip(), u"最小化"_s);
        QCOMPARE(w.child(u"ExitBt"_s)->toolTip(), u"退出"_s);
        QCOMPARE(w.child(u"Bevel1"_s)->geometry(), QRect(131, 6, 3, 50));
        QCOMPARE(w.child(u"Bevel2"_s)->geometry(), QRect(526, 6, 3, 50));
        // The options button sits at x 665 in the bottom panel, at the same x as the minimize
        // button's neighbour area in the top panel, and its popup point is derived from this
        // rectangle.
        QCOMPARE(w.button(u"OptionsBt"_s)->geometry(), QRect(665, 6, 22, 22));
        QCOMPARE(w.button(u"OptionsBt"_s)->toolTip(), u"更多选项..."_s);
        QCOMPARE(w.child(u"StatusPanel"_s)->geometry(), QRect(3, 62, 480, 20));
        QCOMPARE(w.child(u"ProgressBar"_s)->geometry(), QRect(485, 61, 210, 20));
    }

    void commandButtons_data()
    {
                // Each row gives a button's top-left corner inside its panel, its caption, its
                // tooltip and whether it starts enabled; the size is fixed at 120 by 24 for every
                // button.
                QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("CreateFolderBt") << QPoint(5, 5) << u"新建"_s << u"创建新的根文件夹"_s << true;
        QTest::newRow("RemoveFolderBt") << QPoint(5, 33) << u"移除"_s << u"移除文件夹"_s << false;
        QTest::newRow("AddFilesBt") << QPoint(140, 5) << u"添加文件"_s << u"添加新文件至效验值 (键 <Insert>)"_s << false;
        QTest::newRow("AddFoldersBt") << QPoint(140, 33) << u"添加文件夹"_s << u"添加文件夹构成效验值"_s << true;
        QTest::newRow("CommentsBt") << QPoint(270, 5) << u"备注"_s << u"增加或修改文件备注"_s << false;
        QTest::newRow("RemoveFilesBt") << QPoint(270, 33) << u"移除"_s << u"移除效验值中文件 (键<Delete>)"_s << false;
        QTest::newRow("CheckDupBt") << QPoint(400, 5) << u"查看"_s << u"检查当前文件夹是否有相同文件使用 MD5 码"_s << false;
        QTest::newRow("SearchAllDupBt") << QPoint(400, 33) << u"查看全部"_s << u"在全部文件夹中检查所有使用 MD5 码的副本文件"_s << false;
        QTest::newRow("LoadMdRegBt") << QPoint(535, 5) << u"加载效验值"_s << u"加载 MD5 效验值"_s << true;
        QTest::newRow("SaveMdBt") << QPoint(535, 33) << u"保存效验值"_s << u"保存 MD5 效验值"_s << false;
    }
    void commandButtons()
    {
        QFETCH(QPoint, place);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        Window w;
        // The row tag is the button's object name, so a renamed button fails here rather than
        // silently testing a different one.
        QToolButton *button = w.button(QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(button->geometry(), QRect(place, QSize(120, 24)));
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // Every command button must carry an icon, not only a caption.
        QVERIFY(!button->icon().isNull());
    }

    void fileListColumns()
    {
        Window w;
        QHeaderView *header = w.list()->horizontalHeader();
        const QStringList captions = {u"文件名"_s, u"大小"_s, u"日期 / 时间 (d mmm yyyy hh:mm:ss)"_s,
                                      u"备注"_s, u"MD5 码"_s, u"真实文件路径"_s};
        const QList<int> widths = {160, 90, 100, 250, 80, 80};
        // The header captions come from the model while the widths come from the view's header, so
        // both the model and the view set-up are checked for all six columns.
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(w.list()->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
            QCOMPARE(header->sectionSize(column), widths[column]);
        }
        // Only the size column is checked for right alignment, masked so that a vertical alignment
        // flag in the same value does not matter.
        QCOMPARE(w.list()->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                     & Qt::AlignRight,
                 Qt::AlignRight);
        // The first three columns keep their minimum widths.
        header->resizeSection(0, 40);
        header->resizeSection(2, 10);
        header->resizeSection(3, 30);
        // Column 0 was asked for 40 and column 2 for 10, but both snap back to their starting
        // widths of 160 and 100; column 3 takes the 30 it was given, so the floor is not a general
        // rule for every column.
        QCOMPARE(header->sectionSize(0), 160);
        QCOMPARE(header->sectionSize(2), 100);
        QCOMPARE(header->sectionSize(3), 30);
    }

    void dateCaptionFollowsTheLocale()
    {
        // With a Chinese locale the date caption uses a year-first pattern without seconds, unlike
        // the caption checked in fileListColumns.
        QCOMPARE(FileListModel::dateCaptionForLocale(QLocale(QLocale::Chinese, QLocale::China)),
                 u"日期 / 时间 (yyyy/m/d hh:mm)"_s);
    }

    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        // A separator appears as its name followed by a bare '=', since separators have no text.
        QTest::addColumn<QStringList>("items"); // objectName=caption, submenu items indented by ">"
        QTest::newRow("FilesMenu") << u"FilesMenu"_s
            << QStringList{u"FilSelectallfiles=选择所有文件"_s, u"FilCountfiles=统计文件和大小"_s,
                           u"FilFilecomments=增加或修改文件备注"_s, u"FilRealfilepath=真实文件路径"_s,
                           u">FilCheckexistence=查看文件存在性"_s, u">FilShellopen=外壳打开"_s,
                           u">FilOpenfolder=打开所在目录"_s, u">FilRemoverealpath=移除真实路径"_s,
                           u">FilDeletefiles=删除硬盘文件"_s, u">N1="_s, u">FilTip=提示"_s,
                           u"FilRemovefiles=移除当前文件"_s, u"FilCopymd5=复制 MD5 码到剪切板"_s};
        QTest::newRow("FoldersMenu") << u"FoldersMenu"_s
            << QStringList{u"FolCreatenewroot=创建新的根文件夹"_s, u"FolAddnewsub=添加新的子目录"_s,
                           u"FolChangename=重命名文件夹"_s, u"FolRemovefolder=移除文件夹"_s,
                           u"FolMovesubfoldertoroot=从根目录中移除子目录"_s, u"FolCountfiles=统计文件和大小"_s,
                           u"FolRealpaths=真实文件路径"_s, u">FolRemoverealpath=移除真实路径"_s, u">N2="_s,
                           u">FolTip=提示"_s, u"FolSortfolders=整理文件夹"_s,
                           u"FolExpandfolders=展开文件夹"_s, u"FolContractfolders=合并文件夹"_s, u"N4="_s,
                           u"FolExportlist=导出校验列表..."_s, u"FolImportlist=导入校验列表..."_s, u"N5="_s,
                           u"FolVerify=校验文件..."_s, u"FolVerifyslice=校验一部分 (最久未校验的先)..."_s, u"FolQuickcheck=快速检查..."_s, u"FolUpdate=从磁盘更新"_s,
                           u"FolRelocate=更改真实路径..."_s, u"FolDisks=磁盘..."_s, u"FolCompare=比较..."_s};
        QTest::newRow("OptionsPopup") << u"OptionsPopup"_s
            << QStringList{u"MorSearchmd5=查找精确 MD5 码"_s, u"MorRestartallmd5=重新计算全部 MD5"_s,
                           u"MorRecalculatemd5=重新计算已选文件中 MD5"_s,
                           u"MorSkipfilecalculated=跳出已计算的文件"_s,
                           u"MorStopmd5calculation=停止所有 MD5 计算"_s,
                           u"MorExportregistry=导出效验值 (CSV 格式)"_s, u"MorExportlist=导出校验列表..."_s,
                           u"MorImportlist=导入校验列表..."_s, u"MorFindfiles=查找文件..."_s, u"N6="_s,
                           u"MorVerify=校验文件..."_s,
                           u"MorVerifyslice=校验一部分 (最久未校验的先)..."_s,
                           u"MorQuickcheck=快速检查..."_s, u"MorUpdate=从磁盘更新"_s, u"MorRelocate=更改真实路径..."_s,
                           u"MorCheckdisk=检查磁盘文件是否已在目录中..."_s,
                           u"MorDisks=磁盘..."_s, u"MorCopies=副本与备份..."_s, u"MorComparecatalogue=与目录比较..."_s,
                           u"MorMergecatalogue=合并目录..."_s, u"N7="_s,
                           u"MorSkipsystem=跳过磁盘的系统文件和文件夹"_s, u"MorEditskiplist=编辑跳过列表..."_s, u"N3="_s, u"MorLanguage=语言"_s,
                           u">LanFollowsystem=跟随系统"_s, u">LanChinese=中文"_s, u">LanEnglish=English"_s};
    }
    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        Window w;
        QStringList found;
        // The lambda takes itself as its last argument so that it can recurse into submenus. Each
        // nested level gets the single prefix ">" rather than one more ">" per level, so only one
        // level of nesting can be told apart.
        const auto list = [&](QMenu *m, const QString &prefix, const auto &self) -> void {
            for (QAction *action : m->actions()) {
                found << prefix + action->objectName() + u'=' + action->text();
                // Of the separators, only the one named N1 must be disabled; the others may be in
                // either state.
                if (action->isSeparator())
                    QVERIFY(action->objectName() != u"N1"_s || !action->isEnabled());
                else if (!action->menu()) // wired to the window (disconnecting tells)
                    QVERIFY(QObject::disconnect(action, &QAction::triggered, w.form.get(), nullptr));
                // Recursion happens for every action with a submenu, after that action's own line
                // has been recorded, so submenu entries follow their parent in the expected list.
                if (action->menu())
                    self(action->menu(), u">"_s, self);
            }
        };
        // An empty prefix marks top-level items.
        list(w.child<QMenu>(menu), QString(), list);
        // The comparison is ordered, so moving an item within a menu fails the test just as a
        // missing or renamed one does.
        QCOMPARE(found, items);
    }

    void setCommandsEnabledFalse()
    {
        Window w;
        // Every button is switched on first, so the check sees what false turns off rather than
        // what was already off.
        w.setAllButtons(true);
        w.form->setCommandsEnabled(false);
        for (const QString &name : CommandButtons) {
            // Save, create-folder and options keep their state through a false call; every other
            // command button must end disabled.
            const bool untouched = name == u"SaveMdBt"_s || name == u"CreateFolderBt"_s || name == u"OptionsBt"_s;
            QVERIFY2(w.button(name)->isEnabled() == untouched, qPrintable(name));
        }
    }

    void setCommandsEnabledTrueEnablesWhatTheSituationAllows_data()
    {
        // Each situation builds on the previous one, and the enabled list grows to match: for
        // example, situation 3 adds CheckDupBt once the current folder holds rows.
        QTest::addColumn<int>("situation"); // 0 nothing, 1 folders, 2 current folder, 3 with rows, 4 selected
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("no folder, empty list") << 0 << QStringList{u"LoadMdRegBt"_s, u"AddFoldersBt"_s};
        QTest::newRow("folders, none current") << 1 << QStringList{u"LoadMdRegBt"_s, u"AddFoldersBt"_s, u"SearchAllDupBt"_s};
        QTest::newRow("current folder") << 2
            << QStringList{u"LoadMdRegBt"_s, u"AddFoldersBt"_s, u"SearchAllDupBt"_s, u"AddFilesBt"_s, u"RemoveFolderBt"_s};
        QTest::newRow("with rows") << 3
            << QStringList{u"LoadMdRegBt"_s, u"AddFoldersBt"_s, u"SearchAllDupBt"_s, u"AddFilesBt"_s,
                           u"RemoveFolderBt"_s, u"CheckDupBt"_s};
        QTest::newRow("rows selected") << 4
            << QStringList{u"LoadMdRegBt"_s, u"AddFoldersBt"_s, u"SearchAllDupBt"_s, u"AddFilesBt"_s,
                           u"RemoveFolderBt"_s, u"CheckDupBt"_s, u"RemoveFilesBt"_s, u"CommentsBt"_s};
    }
    void setCommandsEnabledTrueEnablesWhatTheSituationAllows()
    {
        QFETCH(int, situation);
        QFETCH(QStringList, enabled);
        Window w;
        // Situation 1 adds a root folder but selects none, so the only new button is the search
        // across all folders.
        if (situation == 1)
            w.form->catalogue().addFolder(nullptr, u"A"_s);
        // Situation 2 selects a folder with no records, while situations 3 and 4 select one
        // holding 2 records.
        if (situation >= 2)
            w.selectFolderWithRecords(situation >= 3 ? 2 : 0);
        // Row 1 is the second of the two records; selecting it enables the remove-files and
        // comments buttons.
        if (situation == 4)
            w.list()->selectRow(1);

        // Everything off first: true enables only what the situation allows ...
        w.setAllButtons(false);
        w.form->setCommandsEnabled(true);
        for (const QString &name : CommandButtons)
            QVERIFY2(w.button(name)->isEnabled() == enabled.contains(name), qPrintable(name));
        // ... and disables nothing.
        w.setAllButtons(true);
        // With every button already on, a second true call must leave all of them on, whatever the
        // situation.
        w.form->setCommandsEnabled(true);
        for (const QString &name : CommandButtons)
            QVERIFY2(w.button(name)->isEnabled(), qPrintable(name));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // A disabled target button must swallow its key, so the disabled rows leave the
        // precondition empty and expect no click.
        QTest::addColumn<QString>("precondition"); // a button enabled first, or empty
        QTest::addColumn<QString>("expected");     // button clicked or action triggered, or empty
        QTest::newRow("Insert in list") << u"FilesList"_s << int(Qt::Key_Insert) << Qt::KeyboardModifiers() << u"AddFilesBt"_s << u"AddFilesBt"_s;
        QTest::newRow("Insert in list, disabled") << u"FilesList"_s << int(Qt::Key_Insert) << Qt::KeyboardModifiers() << QString() << QString();
        QTest::newRow("Delete in list") << u"FilesList"_s << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << u"RemoveFilesBt"_s << u"RemoveFilesBt"_s;
        QTest::newRow("Shift+Delete in list") << u"FilesList"_s << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"RemoveFilesBt"_s << u"RemoveFilesBt"_s;
        QTest::newRow("Delete in list, disabled") << u"FilesList"_s << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << QString() << QString();
        QTest::newRow("F2 in list") << u"FilesList"_s << int(Qt::Key_F2) << Qt::KeyboardModifiers() << QString() << QString();
        QTest::newRow("Insert in tree") << u"FoldersTree"_s << int(Qt::Key_Insert) << Qt::KeyboardModifiers() << QString() << u"CreateFolderBt"_s;
        QTest::newRow("Ctrl+Insert in tree") << u"FoldersTree"_s << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ControlModifier) << QString() << u"CreateFolderBt"_s;
        QTest::newRow("Delete in tree") << u"FoldersTree"_s << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << u"RemoveFolderBt"_s << u"RemoveFolderBt"_s;
        QTest::newRow("Delete in tree, disabled") << u"FoldersTree"_s << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << QString() << QString();
        QTest::newRow("F2 in tree") << u"FoldersTree"_s << int(Qt::Key_F2) << Qt::KeyboardModifiers() << QString() << u"FolChangename"_s;
        QTest::newRow("other key in tree") << u"FoldersTree"_s << int(Qt::Key_F3) << Qt::KeyboardModifiers() << QString() << QString();
    }
    void keys()
    {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, precondition);
        QFETCH(QString, expected);
        Window w;
        // Insert in the tree clicks create-folder, which may ask for a name; the scripted empty
        // answer cancels that prompt so the test does not block.
        w.prompts.answerInput(std::nullopt); // a new folder's name, should one be asked
        if (!precondition.isEmpty())
            w.button(precondition)->setEnabled(true);

        // QSignalSpy cannot be copied, so each spy is held through a shared pointer to store it as
        // a QHash value.
        QHash<QString, std::shared_ptr<QSignalSpy>> spies;
        for (const QString &name : CommandButtons)
            spies.insert(name, std::make_shared<QSignalSpy>(w.button(name), &QToolButton::clicked));
        auto *rename = w.form->findChild<QAction *>(u"FolChangename"_s);
        // F2 in the tree triggers the rename action instead of a button, so that action gets its
        // own spy under its object name.
        spies.insert(u"FolChangename"_s, std::make_shared<QSignalSpy>(rename, &QAction::triggered));

        QWidget *target = w.child(focused);
        // The key goes to the focused view, which must route it to the button or action; the press
        // is never sent to the button itself.
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        // Every spy is checked, not just the expected one, so a key that fires two commands or the
        // wrong one fails under that command's name.
        for (auto it = spies.cbegin(); it != spies.cend(); ++it)
            QVERIFY2(it.value()->count() == (it.key() == expected ? 1 : 0), qPrintable(it.key()));
    }

    void closeQuery_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("saves");
        // An answer of -1 scripts no reply, because with nothing unsaved no question may be asked.
        QTest::newRow("nothing unsaved") << false << -1 << true << 0;
        QTest::newRow("Cancel") << true << int(Prompts::Answer::Cancel) << false << 0;
        QTest::newRow("No") << true << int(Prompts::Answer::No) << true << 0;
        // A save that does not happen keeps the window and its catalogue.
        QTest::newRow("Yes, save dialog cancelled") << true << int(Prompts::Answer::Yes) << false << 1;
    }
    void closeQuery()
    {
        QFETCH(bool, unsaved);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, saves);
        Window w;
        // The record at path A creates a folder, so hasFolders is true before closing and shows
        // afterwards whether the catalogue was disposed of.
        w.form->addRecordAtPath(u"A\\", FileDat{});
        w.form->document().setModified(unsaved);
        QCOMPARE(w.button(u"SaveMdBt"_s)->isEnabled(), unsaved); // the button shows the flag
        // A negative answer skips scripting, since Answer has no value for 'no question asked'.
        if (answer >= 0)
            w.prompts.answer(Prompts::Answer(answer));
        // An empty file choice stands for the user cancelling the save dialog after answering Yes.
        if (saves)
            w.prompts.answerFile({}); // the save dialog, cancelled

        QCOMPARE(w.form->close(), closes);

        using Message = ScriptedPrompts::Message;
        QList<Message> asked;
        // The expected prompts are built in the order they must appear: first the unsaved-changes
        // question, then the save dialog.
        if (unsaved)
            asked << Message{ScriptedPrompts::Kind::ConfirmOrCancel, u"效验值尚未保存，现在是否保存？"_s};
        if (saves)
            asked << Message{ScriptedPrompts::Kind::SaveFile, u"保存效验值"_s};
        QCOMPARE(w.prompts.messages, asked);
        QCOMPARE(w.form->isVisible(), !closes);
        // A refused close must leave the modified flag as it was, so a cancelled save does not
        // mark the catalogue as saved.
        if (!closes)
            QCOMPARE(w.form->document().isModified(), unsaved);
        // Closing disposes of the catalogue and releases the queue; staying keeps both.
        QCOMPARE(w.form->catalogue().hasFolders(), !closes);
        QCOMPARE(w.form->digestQueue().isShutDown(), closes);
    }

    void statusLineClearsItself()
    {
        Window w;
        auto *status = w.child<QLabel>(u"StatusPanel"_s);
        auto *timer = w.form->findChild<QTimer *>(u"CleTimer"_s);
        // The clearing period is 5000 ms.
        QCOMPARE(timer->interval(), 5000);

        w.form->showStatus(u"kept"_s, true);
        // A kept text never starts the clearing timer.
        QVERIFY(!timer->isActive());
        QCOMPARE(status->text(), u"kept"_s);

        w.form->showStatus(u"first"_s, false);
        QVERIFY(timer->isActive());
        w.form->showStatus(u"kept again"_s, true); // a kept text stops the clearing
        QVERIFY(!timer->isActive());

        timer->setInterval(100); // the period itself is checked above; wait less here
        w.form->showStatus(u"passing"_s, false);
        QCOMPARE(status->text(), u"passing"_s);
        // With the shortened 100 ms interval, QTRY polls until the label empties, well within its
        // default timeout.
        QTRY_COMPARE(status->text(), QString());
        // The timer stops after it clears the text instead of firing again.
        QVERIFY(!timer->isActive());
    }

    void newStatusRestartsTheFullPeriod()
    {
        Window w;
        auto *timer = w.form->findChild<QTimer *>(u"CleTimer"_s);
        // After 300 ms about 4700 ms remain; the second status must restart the timer at the full
        // 5000, so the remaining time rises instead of carrying on from where it was.
        timer->setTimerType(Qt::PreciseTimer); // a coarse timer reports its remaining time loosely
        w.form->showStatus(u"first"_s, false);
        QTest::qWait(300);
        const int before = timer->remainingTime();
        w.form->showStatus(u"second"_s, false);
        QVERIFY(timer->remainingTime() > before);
    }

    // A notice shown while a long operation runs gives way to the operation's own text, so the
    // line keeps telling what is still running; once the operation has ended, a passing text
    // clears as usual.
    void noticeDuringALongOperationGivesWayToItsText()
    {
        Window w;
        auto *status = w.child<QLabel>(u"StatusPanel"_s);
        auto *timer = w.form->findChild<QTimer *>(u"CleTimer"_s);
        // The short interval lets the notice give way quickly, so the QTRY wait below does not
        // take the full period.
        timer->setInterval(100);
        {
            LongOperation operation(*w.form, u"working"_s);
            // While a LongOperation lives, close returns false and shows the please-wait notice
            // instead of the question about unsaved work.
            QVERIFY(!w.form->close()); // refused while the operation runs
            QCOMPARE(status->text(), u"请等待当前操作完成后再关闭"_s);
            QTRY_COMPARE(status->text(), u"working"_s);
            // Once the operation's text is back, the timer is stopped so that text stays for as
            // long as the operation runs.
            QVERIFY(!timer->isActive());
        }
        // The operation's destructor has run at the closing brace, so this passing text clears on
        // the timer again.
        w.form->showStatus(u"done"_s, false);
        QTRY_COMPARE(status->text(), QString());
    }

    void progress_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<int>("position");
        // A total of zero or below leaves the position at its starting 7, so no division takes
        // place.
        QTest::newRow("no total") << 0 << qint64(5) << 7;
        QTest::newRow("negative total") << -4 << qint64(1) << 7;
        // 5 steps of a total of 3 would give 166 percent; the position is capped at 100.
        QTest::newRow("capped") << 3 << qint64(5) << 100;
        // 1 of 3 gives 33.33 percent, truncated to 33.
        QTest::newRow("truncated") << 3 << qint64(1) << 33;
        // 999999 of 1000000 gives 99.9999 percent, which is truncated rather than rounded to 100;
        // the step is a qint64, so the multiplication is not done in int.
        QTest::newRow("large") << 1000000 << qint64(999999) << 99;
    }
    void progress()
    {
        QFETCH(int, total);
        QFETCH(qint64, step);
        QFETCH(int, position);
        Window w;
        auto *bar = w.child<ProgressCyl>(u"ProgressBar"_s);
        // The starting position of 7 shows whether showProgress changed anything.
        bar->setPosition(7);
        // The bar's tag holds the total that showProgress divides by.
        bar->setTag(total);
        w.form->showProgress(step);
        QCOMPARE(bar->position(), position);
    }

    // The bar of the main window, filled: its blue channel runs bright a third of the way down.
    void progressBarPixels()
    {
        Window w;
        auto *bar = w.child<ProgressCyl>(u"ProgressBar"_s);
        bar->setPosition(100);
        const QImage image = bar->grab().toImage();
        // Column 100 lies well inside the 210-wide bar, away from both ends.
        const int column = 100;
        // Bar rows 2..17 shade from 210 through 255 (row 7) to 165; the black frame covers rows
        // 2 and 17, so the rows inside show 219 and 174.
        QCOMPARE(image.pixelColor(column, 3).blue(), 219);
        QCOMPARE(image.pixelColor(column, 7).blue(), 255);
        QCOMPARE(image.pixelColor(column, 16).blue(), 174);
        QCOMPARE(image.pixelColor(column, 2), QColor(Qt::black));
        QCOMPARE(image.pixelColor(column, 17), QColor(Qt::black));
        QCOMPARE(image.pixelColor(column, 1), QColor(0xDC, 0xE3, 0xF1)); // the panel's colour
    }

    void optionsMenuOpensBelowItsButton()
    {
        Window w;
        // The button's rectangle is (665, 6, 22, 22) in the bottom panel, which starts at y 365,
        // so the popup point is one pixel past its bottom-right corner: x 688, y 394, mapped to
        // the screen.
        const QPoint expected = w.form->mapToGlobal(QPoint(665 + 23, 365 + 6 + 23));
        QCOMPARE(w.form->optionsPopupPoint(), expected);
        QTest::mouseClick(w.button(u"OptionsBt"_s), Qt::LeftButton);
        QTRY_VERIFY(w.child<QMenu>(u"OptionsPopup"_s)->isVisible());
        // The popup is closed so that no menu stays open after the test.
        w.child<QMenu>(u"OptionsPopup"_s)->close();
    }

    void titlePanelDragsWithTheLeftButtonOnly()
    {
        Window w;
        QWidget *panel = w.child(u"TopPanel"_s);
        // A right-button press on the title panel must not start a drag.
        QTest::mousePress(panel, Qt::RightButton, {}, QPoint(300, 15));
        QVERIFY(!w.form->isDragging());
        QTest::mouseRelease(panel, Qt::RightButton, {}, QPoint(300, 15));

        const QPoint start = w.form->pos();
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(300, 15));
        QVERIFY(w.form->isDragging());
        QTest::mouseMove(panel, QPoint(320, 25));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(320, 25));
        // The pointer moved from (300, 15) to (320, 25), so the window moves by (20, 10).
        QTRY_COMPARE(w.form->pos(), start + QPoint(20, 10));
        QVERIFY(!w.form->isDragging()); // the move ends the drag
    }

    void edgesResizeTheWindow()
    {
        Window w;
        const QSize start = w.form->size();
        // Over a list or the tree only the outermost pixel, the view's frame, resizes: a press
        // just inside them acts on their content.
        QWidget *tree = w.tree()->viewport();
        // A point 3 pixels from the window's left edge falls inside the tree's content, not on the
        // window's resize border, so the drag below must not change the size.
        const QPoint insideTree = tree->mapFrom(w.form.get(), QPoint(3, 200));
        QTest::mousePress(tree, Qt::LeftButton, {}, insideTree);
        QTest::mouseMove(tree, insideTree - QPoint(60, 0));
        QTest::mouseRelease(tree, Qt::LeftButton, {}, insideTree - QPoint(60, 0));
        QCOMPARE(w.form->geometry().size(), start);

        QWidget *list = w.list()->viewport();
        // x 699 is the last pixel column of the 700-wide window, which the list's frame covers, so
        // a press there starts a resize from the right edge.
        const QPoint edge = list->mapFrom(w.form.get(), QPoint(699, 200));
        QTest::mousePress(list, Qt::LeftButton, {}, edge);
        QTest::mouseMove(list, edge + QPoint(60, 0));
        QTest::mouseRelease(list, Qt::LeftButton, {}, edge + QPoint(60, 0));
        // Dragging 60 pixels to the right widens the window from 700 to 760.
        QTRY_COMPARE(w.form->size(), start + QSize(60, 0));
        // Anchored controls follow the right edge; the others keep their places.
        QCOMPARE(w.child(u"ExitBt"_s)->geometry(), QRect(735, 5, 21, 21));
        QCOMPARE(w.child(u"ProgressBar"_s)->geometry(), QRect(485, 61, 270, 20));
        QCOMPARE(w.child(u"StatusPanel"_s)->geometry(), QRect(3, 62, 480, 20));
        QCOMPARE(w.tree()->width(), 180);

        // Never below the minimum size.
        QTest::mousePress(list, Qt::LeftButton, {}, edge + QPoint(60, 0));
        QTest::mouseMove(list, edge + QPoint(-200, 0));
        QTest::mouseRelease(list, Qt::LeftButton, {}, edge + QPoint(-200, 0));
        // The drag would make the window 560 wide, but it stops at the 700 by 450 minimum.
        QTRY_COMPARE(w.form->size(), QSize(700, 450));
    }

    void titleButtons()
    {
        Window w;
        QTest::mouseClick(w.child(u"MinimizeBt"_s), Qt::LeftButton);
        QTRY_VERIFY(w.form->isMinimized());
        // The window is restored first so that the exit button can be clicked.
        w.form->showNormal();
        QTest::mouseClick(w.child(u"ExitBt"_s), Qt::LeftButton);
        QTRY_VERIFY(!w.form->isVisible());
        // Exiting through the title button shuts the digest queue down, as closeQuery checks for a
        // close that succeeds.
        QVERIFY(w.form->digestQueue().isShutDown());
    }

    void currentFolderFillsTheList()
    {
        Window w;
        // The selected folder holds 2 records totalling 1.17 KB, as the status line reports.
        w.selectFolderWithRecords(2);
        QCOMPARE(w.list()->model()->rowCount(), 2);
        QCOMPARE(w.child<QLabel>(u"StatusPanel"_s)->text(), u"2 files, 1.17KB"_s);
        // With a folder current, the create button's tooltip changes from root folder to
        // subfolder.
        QCOMPARE(w.button(u"CreateFolderBt"_s)->toolTip(), u"创建新的子文件夹"_s);
        QVERIFY(w.button(u"CheckDupBt"_s)->isEnabled());
        // Clearing the tree's selection leaves no current folder, which empties the list and the
        // status line and restores the root-folder tooltip.
        w.tree()->clearSelection();
        QCOMPARE(w.form->currentFolder(), nullptr);
        QCOMPARE(w.list()->model()->rowCount(), 0);
        QCOMPARE(w.child<QLabel>(u"StatusPanel"_s)->text(), QString());
        QVERIFY(!w.button(u"CheckDupBt"_s)->isEnabled());
        QCOMPARE(w.button(u"CreateFolderBt"_s)->toolTip(), u"创建新的根文件夹"_s);
    }
};

QTEST_MAIN(TestSumvaneForm)
#include "tst_sumvaneform.moc"
