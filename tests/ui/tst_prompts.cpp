/*
 * Tests the Qt-backed prompts by letting each call open its real modal dialog and answering that
 * dialog from a timer, as a person would. The Answerer polls for a visible modal widget, stops
 * itself, runs its callback on that widget and then sets a flag. Each test creates an Answerer
 * before the blocking prompt call, so the timer is already running inside the dialog's event loop.
 * Afterwards the test checks the flag, the text the dialog showed and the value the prompt
 * returned.
 */
#include "ui/prompts.h"
#include "ui/language.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Answers the next modal dialog from a timer, as a person would, and remembers what it showed.
class Answerer : public QObject
{
public:
    explicit Answerer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        // The timer polls every 20 ms because the dialog only appears after the prompt call has
        // entered its own event loop.
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            // Ticks that come before the dialog is shown just return, so polling goes on until a
            // visible modal widget exists.
            if (!dialog || !dialog->isVisible())
                return;
            // Stopping before the callback runs means each Answerer answers exactly one dialog,
            // even if the callback processes events itself.
            m_timer.stop();
            m_answer(dialog);
            // The flag is set only after the callback returns, so the tests can tell a dialog
            // answered here from a prompt that returned without showing one.
            answered = true;
        });
        m_timer.start();
    }
    bool answered = false;

private:
    QTimer m_timer;
    std::function<void(QWidget *)> m_answer;
};

void clickButton(QWidget *dialog, QMessageBox::StandardButton which, QString *text = nullptr)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    // If the dialog is not a message box, QVERIFY records the failure and returns before anything
    // is clicked.
    QVERIFY(box);
    if (text)
        *text = box->text();
    // Clicking the standard button closes the box with that result, and the prompt turns the
    // result into its Answer.
    box->button(which)->click();
}

} // namespace

class TestPrompts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt's own texts (the buttons of every message box and dialog) are Chinese like the rest.
    void qtOwnTextsAreChinese()
    {
        QObject owner;
        // The translators are installed against owner, a QObject that lives only for this test.
        QVERIFY(installTranslations(Language::Chinese, &owner));
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
        // Yes only has to differ from Qt's untranslated "&Yes"; Cancel above is pinned to an exact
        // text.
        QVERIFY(buttons.button(QDialogButtonBox::Yes)->text() != u"&Yes"_s);
    }

    void messageBoxesShowTheTextAndReturnTheAnswer_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("answer");
        // When withCancel is false, confirm shows Yes and No; when it is true, confirmOrCancel
        // adds Cancel. The enums pass through int so QTest can hold them.
        QTest::newRow("Yes") << false << int(QMessageBox::Yes) << int(Prompts::Answer::Yes);
        QTest::newRow("No") << false << int(QMessageBox::No) << int(Prompts::Answer::No);
        QTest::newRow("Yes of three") << true << int(QMessageBox::Yes) << int(Prompts::Answer::Yes);
        QTest::newRow("No of three") << true << int(QMessageBox::No) << int(Prompts::Answer::No);
        QTest::newRow("Cancel") << true << int(QMessageBox::Cancel) << int(Prompts::Answer::Cancel);
    }
    void messageBoxesShowTheTextAndReturnTheAnswer()
    {
        QFETCH(bool, withCancel);
        QFETCH(int, button);
        QFETCH(int, answer);
        QtPrompts prompts;
        QString shown;
        Answerer answerer([&](QWidget *dialog) {
            clickButton(dialog, QMessageBox::StandardButton(button), &shown);
        });
        // This call blocks until the Answerer's callback clicks a button.
        const Prompts::Answer result = withCancel ? prompts.confirmOrCancel(u"效验值尚未保存？"_s)
                                                  : prompts.confirm(u"效验值尚未保存？"_s);
        QVERIFY(answerer.answered);
        QCOMPARE(shown, u"效验值尚未保存？"_s);
        QCOMPARE(int(result), answer);
    }

    // Enter gives the question's default answer: No where Yes would replace something.
    void enterGivesTheDefaultAnswer_data()
    {
        QTest::addColumn<int>("defaultAnswer");
        QTest::newRow("Yes") << int(Prompts::Answer::Yes);
        QTest::newRow("No") << int(Prompts::Answer::No);
    }
    void enterGivesTheDefaultAnswer()
    {
        QFETCH(int, defaultAnswer);
        QtPrompts prompts;
        // Return triggers the box's default button, so the result must equal the default passed
        // in, whichever one it is.
        Answerer answerer([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
        const Prompts::Answer result = prompts.confirm(u"是否仍然替换它?"_s, Prompts::Answer(defaultAnswer));
        QVERIFY(answerer.answered);
        QCOMPARE(int(result), defaultAnswer);
    }

    void informationAndErrorWaitForOk()
    {
        QtPrompts prompts;
        QString shown;
        Answerer info([&](QWidget *dialog) { clickButton(dialog, QMessageBox::Ok, &shown); });
        prompts.information(u"请选择文件夹并重试"_s);
        QCOMPARE(shown, u"请选择文件夹并重试"_s);
        // This second Answerer starts only after the first prompt has returned, so each timer
        // meets its own dialog.
        Answerer error([&](QWidget *dialog) {
            QCOMPARE(qobject_cast<QMessageBox *>(dialog)->icon(), QMessageBox::Critical);
            clickButton(dialog, QMessageBox::Ok, &shown);
        });
        prompts.error(u"data error"_s);
        QCOMPARE(shown, u"data error"_s);
    }

    void inputBoxReturnsTheTextOrNothing()
    {
        QtPrompts prompts;
        Answerer typed([](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY(input);
            QCOMPARE(input->labelText(), u"输入根文件夹名"_s);
            QCOMPARE(input->windowTitle(), u"新建文件夹"_s);
            input->setTextValue(u"照片"_s);
            input->accept();
        });
        QCOMPARE(prompts.inputText(u"新建文件夹"_s, u"输入根文件夹名"_s, QString()), std::optional(u"照片"_s));

        Answerer cancelled([](QWidget *dialog) { qobject_cast<QInputDialog *>(dialog)->reject(); });
        // Rejecting gives nullopt even though the field started out holding "x".
        QCOMPARE(prompts.inputText(u"新建文件夹"_s, u"输入根文件夹名"_s, u"x"_s), std::nullopt);
    }

    void linesBoxShowsTheTextAndReturnsItOrNothing()
    {
        QtPrompts prompts;
        QString shown;
        Answerer edited([&shown](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY(input);
            QCOMPARE(input->windowTitle(), u"跳过列表"_s);
            QCOMPARE(input->labelText(), u"每行一个"_s);
            // The lines prompt must use the plain-text editor, so the newlines in the text
            // survive.
            QVERIFY(input->testOption(QInputDialog::UsePlainTextEditForTextInput));
            shown = input->textValue();
            input->setTextValue(shown + u"\n*.tmp"_s);
            input->accept();
        });
        QCOMPARE(prompts.inputLines(u"跳过列表"_s, u"每行一个"_s, u"a\nb"_s), std::optional(u"a\nb\n*.tmp"_s));
        // The dialog was opened with the initial text "a\nb" unchanged.
        QCOMPARE(shown, u"a\nb"_s);

        Answerer cancelled([](QWidget *dialog) { qobject_cast<QInputDialog *>(dialog)->reject(); });
        QCOMPARE(prompts.inputLines(u"跳过列表"_s, u"每行一个"_s, u"a"_s), std::nullopt);
    }

    void fileDialogsReturnNameAndFilter()
    {
        QTemporaryDir dir;
        QtPrompts prompts;
        // The filter string splits at ";;" into the two name filters checked below.
        const FileDialogRequest request{u"open"_s, u"MD5 效验值文件 (*.dat);;全部文件 (*)"_s, dir.path(),
                                        u"catalogue"_s, u"dat"_s};
        Answerer chosen([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            QCOMPARE(files->nameFilters(), (QStringList{u"MD5 效验值文件 (*.dat)"_s, u"全部文件 (*)"_s}));
            files->selectNameFilter(u"全部文件 (*)"_s);
            // accept is called through the meta-object system, not by a direct call.
            QMetaObject::invokeMethod(files, "accept");
        });
        const FileDialogAnswer answer = prompts.openFileName(request);
        QVERIFY(answer.accepted());
        // The default name "catalogue" and the suffix "dat" in the temporary folder give
        // dir/catalogue.dat, even though that file does not exist.
        QCOMPARE(answer.fileName, dir.filePath(u"catalogue.dat"_s)); // a name that need not exist
        // "全部文件 (*)" is the second filter, so its index is 1.
        QCOMPARE(answer.filterIndex, 1);

        Answerer cancelled([](QWidget *dialog) { qobject_cast<QFileDialog *>(dialog)->reject(); });
        QVERIFY(!prompts.saveFileName(request).accepted());
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
