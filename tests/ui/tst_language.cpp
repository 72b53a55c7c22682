/*
 * Tests how the interface language is chosen, read from the command line and stored, and how it
 * appears in the windows. chooseLanguage is checked for its order of precedence: the option first,
 * then the stored setting, then the system locale. takeLanguageOption is checked for removing
 * --lang in its separate and joined forms, and the options menu for storing the setting across two
 * window instances. installTranslations is checked for English texts and plural forms, and
 * clippedTexts measures every visible text of each window in both languages. Settings are kept in
 * a test-mode location and cleared before the first test and after each one, so a stored choice
 * cannot steer another test.
 */
#include "catalogue/support.h"
#include "formfixture.h"
#include "ui/dupfiles.h"
#include "ui/filelistmodel.h"
#include "ui/filesdialog.h"
#include "ui/foldersdialog.h"
#include "ui/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<Language>)

namespace {

// Every text of a window that must show whole: buttons, labels, column captions, menu entries.
// Each is measured with the widget's own font against the room the window gives it. The Chinese
// lists keep their own column widths, narrower than the date caption with the user's formats.
QStringList clippedTexts(QWidget *window)
{
    // Read once per call. When the interface is English, the date caption is measured like every
    // other column caption.
    const bool chinese = interfaceLanguage() == Language::Chinese;
    QStringList clipped;
    // Adds a line only when the text needs more pixels than it has, so an exact fit passes. For
    // example, needed 120 and room 118 give "... needs 120 px, has 118".
    const auto report = [&](const QString &text, int needed, int room) {
        if (needed > room)
            clipped << u"\"%1\" needs %2 px, has %3"_s.arg(text).arg(needed).arg(room);
    };
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->text().isEmpty() && !button->isHidden())
            report(button->text(), button->sizeHint().width(), button->width());
    }
    // Wrapping labels are left out because they break lines instead of clipping. The contents
    // rectangle excludes the frame and margins, so it is the room the text really has.
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && !label->wordWrap() && !label->isHidden())
            report(label->text(), label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    }
    // Only the row of column captions is checked; vertical headers carry row numbers, not
    // captions.
    for (QHeaderView *header : window->findChildren<QHeaderView *>()) {
        if (header->orientation() != Qt::Horizontal || header->isHidden())
            continue;
        // The style's header margin lies on both sides of a caption, so it is doubled and added to
        // the text width before it is compared with the section size.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
            if (chinese && caption.startsWith(u"日期 / 时间"_s))
                continue;
            report(caption, header->fontMetrics().horizontalAdvance(caption) + margins, header->sectionSize(section));
        }
    }
    // A menu that has never popped up has no layout, so polishing and sizing it first gives each
    // action a real geometry to measure against.
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        menu->ensurePolished();
        menu->adjustSize(); // lays the entries out as popping up does
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // The ampersand only marks the shortcut letter and is not drawn, so leaving it in
            // would add width the menu never spends.
            const QString text = action->text().remove(u'&');
            report(text, menu->fontMetrics().horizontalAdvance(text), menu->actionGeometry(action).width());
        }
    }
    return clipped;
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // settings go to a test folder
        // The organization and application names fix where QSettings keeps its file. Clearing it
        // drops any language setting left by an earlier run.
        QCoreApplication::setOrganizationName(u"Sumvane"_s);
        QCoreApplication::setApplicationName(u"tst_language"_s);
        QSettings().clear();
    }

    // Runs after each test function and after each data row, so a stored language setting never
    // carries into the next one.
    void cleanup() { QSettings().clear(); }

    void theLanguageIsChosen_data()
    {
        // An empty optional stands for no --lang option on the command line.
        QTest::addColumn<std::optional<Language>>("commandLine");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("expected");
        // Enums go into the table as ints. theLanguageIsChosen turns the setting back into
        // LanguageSetting and compares the result as an int.
        const int follow = int(LanguageSetting::FollowSystem);
        const int zh = int(Language::Chinese);
        const int en = int(Language::English);
        const std::optional<Language> none;
        QTest::newRow("Chinese locale") << none << follow << u"zh_CN"_s << zh;
        QTest::newRow("Taiwanese locale") << none << follow << u"zh_TW"_s << zh;
        // The C locale is expected to give Chinese, like the Chinese and Taiwanese locales, while
        // the English, German and Japanese locales give English.
        QTest::newRow("C locale") << none << follow << u"C"_s << zh;
        QTest::newRow("English locale") << none << follow << u"en_US"_s << en;
        QTest::newRow("German locale") << none << follow << u"de_DE"_s << en;
        QTest::newRow("Japanese locale") << none << follow << u"ja_JP"_s << en;
        // These rows pin the precedence: an explicit setting beats the locale, and the
        // command-line option beats both.
        QTest::newRow("setting over locale") << none << int(LanguageSetting::English) << u"zh_CN"_s << en;
        QTest::newRow("setting Chinese") << none << int(LanguageSetting::Chinese) << u"de_DE"_s << zh;
        QTest::newRow("option over setting") << std::optional(Language::Chinese) << int(LanguageSetting::English)
                                             << u"en_US"_s << zh;
        QTest::newRow("option over locale") << std::optional(Language::English) << follow << u"zh_CN"_s << en;
    }

    void theLanguageIsChosen()
    {
        QFETCH(std::optional<Language>, commandLine);
        QFETCH(int, setting);
        QFETCH(QString, locale);
        QFETCH(int, expected);
        QCOMPARE(int(chooseLanguage(commandLine, LanguageSetting(setting), QLocale(locale))), expected);
    }

    void theLanguageOptionIsTakenOut_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<Language>>("language");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QStringList>("rest");
        // In the error rows the expected rest is empty, so both "--lang" and any value after it
        // are taken out of the list. The joined form "--lang=zh" goes out as one argument.
        QTest::newRow("none") << QStringList{u"a.dat"_s} << std::optional<Language>() << false << QStringList{u"a.dat"_s};
        QTest::newRow("separate") << QStringList{u"--lang"_s, u"en"_s, u"a.dat"_s} << std::optional(Language::English)
                                  << false << QStringList{u"a.dat"_s};
        QTest::newRow("joined") << QStringList{u"a.dat"_s, u"--lang=zh"_s} << std::optional(Language::Chinese) << false
                                << QStringList{u"a.dat"_s};
        QTest::newRow("unknown") << QStringList{u"--lang"_s, u"fr"_s} << std::optional<Language>() << true << QStringList{};
        QTest::newRow("missing") << QStringList{u"--lang"_s} << std::optional<Language>() << true << QStringList{};
    }

    void theLanguageOptionIsTakenOut()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<Language>, language);
        QFETCH(bool, error);
        QFETCH(QStringList, rest);
        // takeLanguageOption edits arguments in place, which is why the list itself is compared
        // with rest afterwards.
        const LanguageOption option = takeLanguageOption(arguments);
        QCOMPARE(option.language, language);
        // Any non-empty error text counts as an error; its wording is not checked.
        QCOMPARE(!option.error.isEmpty(), error);
        QCOMPARE(arguments, rest);
    }

    // The options menu's choice is remembered for the next start, and the user is told so.
    void theMenuRemembersTheChoice()
    {
        {
            // This window lives in its own block so it is gone before the next one is built. The
            // next one then reads the stored setting as a fresh start would.
            FormFixture w;
            auto *english = w.form->findChild<QAction *>(u"LanEnglish"_s);
            QVERIFY(english);
            QVERIFY(w.form->findChild<QAction *>(u"LanFollowsystem"_s)->isChecked());
            english->trigger();
            // Exactly one prompt is expected, the notice that the choice takes effect on the next
            // start.
            QCOMPARE(w.prompts.texts(), QStringList{u"所选语言将在下次启动时生效。"_s});
            QCOMPARE(rememberedLanguageSetting(), LanguageSetting::English);
        }
        FormFixture next;
        // The second window shows the English entry checked, which shows the setting was read back
        // when it was built.
        QVERIFY(next.form->findChild<QAction *>(u"LanEnglish"_s)->isChecked());
        next.form->findChild<QAction *>(u"LanFollowsystem"_s)->trigger();
        QCOMPARE(rememberedLanguageSetting(), LanguageSetting::FollowSystem);
        next.form->findChild<QAction *>(u"LanChinese"_s)->trigger();
        QCOMPARE(rememberedLanguageSetting(), LanguageSetting::Chinese);
    }

    void theWindowSpeaksEnglish()
    {
        QObject owner;
        // The translations are tied to this local owner. theWindowSpeaksChineseWithoutIt, which
        // runs next, expects Chinese texts once the owner is gone.
        QVERIFY(installTranslations(Language::English, &owner));
        FormFixture w;
        QCOMPARE(w.button(u"AddFoldersBt"_s)->text(), u"Add folders"_s);
        QCOMPARE(w.button(u"CreateFolderBt"_s)->toolTip(), u"Create a new root folder"_s);
        QCOMPARE(w.form->findChild<QAction *>(u"FilCheckexistence"_s)->text(), u"Check existence"_s);
        QCOMPARE(w.form->findChild<QMenu *>(u"LanguageMenu"_s)->title(), u"Language"_s);
        // Column captions come from the list model, so they are translated as well.
        QCOMPARE(w.listModel()->headerData(0, Qt::Horizontal).toString(), u"File name"_s);

        // A count in the singular and in the plural, and a name as an argument.
        w.selectFolderWithRecords(2);
        // With no rows selected, the count covers every file of the folder, here two files
        // totalling 1200 bytes. Selecting row 0 alone then gives the singular form with 600.
        w.form->findChild<QAction *>(u"FilCountfiles"_s)->trigger();
        w.selectRows({0});
        w.form->findChild<QAction *>(u"FilCountfiles"_s)->trigger();
        w.selectRows({0, 1});
        w.prompts.answer(Prompts::Answer::No);
        w.button(u"RemoveFilesBt"_s)->click();
        // The selection is cleared first so only row 1 is selected. This gives the single-file
        // message that names the file.
        w.list()->clearSelection();
        w.selectRows({1});
        w.prompts.answer(Prompts::Answer::No);
        w.button(u"RemoveFilesBt"_s)->click();
        QCOMPARE(w.prompts.texts(),
                 (QStringList{u"2 files, %1 in all"_s.arg(formatSize(1200, true)),
                              u"1 file, %1 in all"_s.arg(formatSize(600, true)),
                              u"2 files will be removed from the list. Continue?"_s,
                              u"File \"file1\" will be removed from the list. Continue?"_s}));

        // Qt's own texts stay in its built-in English.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        // The ampersand is removed so a shortcut marker in the button text does not change the
        // comparison.
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Cancel"_s);
    }

    // Without the English translation the texts are the Chinese ones, counts included.
    void theWindowSpeaksChineseWithoutIt()
    {
        // No translation is installed in this test, so the window uses the texts built into the
        // code.
        FormFixture w;
        QCOMPARE(w.button(u"AddFoldersBt"_s)->text(), u"添加文件夹"_s);
        w.selectFolderWithRecords(2);
        w.form->findChild<QAction *>(u"FilCountfiles"_s)->trigger();
        QCOMPARE(w.prompts.texts(), QStringList{u"2 文件, 总计 %1"_s.arg(formatSize(1200, true))});
    }

    void everyTextFits_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Chinese") << int(Language::Chinese);
        QTest::newRow("English") << int(Language::English);
    }

    void everyTextFits()
    {
        QFETCH(int, language);
        QObject owner;
        installTranslations(Language(language), &owner);
        FormFixture w;
        w.selectFolderWithRecords(3);
        QVERIFY2(clippedTexts(w.form.get()).isEmpty(), qPrintable(clippedTexts(w.form.get()).join(u'\n')));

        // The duplicates window gets the date caption built from the current locale, the caption
        // that clippedTexts skips for Chinese.
        DupFilesForm duplicates(w.prompts, w.workspace, FileListModel::dateCaptionForLocale(QLocale()));
        duplicates.show();
        QVERIFY2(clippedTexts(&duplicates).isEmpty(), qPrintable(clippedTexts(&duplicates).join(u'\n')));

        QStringList chosen;
        // Both pickers share one chosen list. It is not read here; only the windows' texts are
        // measured.
        FileDialogForm files(w.prompts, chosen);
        files.show();
        QVERIFY2(clippedTexts(&files).isEmpty(), qPrintable(clippedTexts(&files).join(u'\n')));
        FoldersDialogForm folders(w.prompts, chosen);
        folders.show();
        QVERIFY2(clippedTexts(&folders).isEmpty(), qPrintable(clippedTexts(&folders).join(u'\n')));
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
