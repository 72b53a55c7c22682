/*
 * Opens the main window, waits until it is exposed, and puts model testers on the file list's
 * model chain. The other methods reach widgets by object name through child(), which stops the run
 * when a name is missing, so each name in CommandButtons must match a tool button of the form.
 * selectFolderWithRecords fills the catalogue first and then makes the folder current through the
 * tree's own model.
 */
#include "formfixture.h"

#include "ui/filelistmodel.h"
#include "ui/foldertreemodel.h"

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

const QStringList FormFixture::CommandButtons = {
    u"CreateFolderBt"_s, u"RemoveFolderBt"_s, u"AddFilesBt"_s,     u"AddFoldersBt"_s,
    u"CommentsBt"_s,     u"RemoveFilesBt"_s,  u"CheckDupBt"_s,     u"SearchAllDupBt"_s,
    u"LoadMdRegBt"_s,    u"SaveMdBt"_s,       u"OptionsBt"_s};

FormFixture::FormFixture()
{
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the main window was not exposed");
    // The folder tree has tests of its own under the tester; here it would check the whole tree
    // at every folder added, which tests that add thousands of folders cannot afford.
    testModel(listModel());
}

void FormFixture::testModel(QAbstractItemModel *model)
{
    // Walks from a proxy down to its source models; a model that is no proxy ends the walk, and a
    // null model adds nothing.
    while (model) {
        // The tester is the model's child, so it goes with the model; one per model.
        if (!model->findChild<QAbstractItemModelTester *>(QString(), Qt::FindDirectChildrenOnly))
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
}

void FormFixture::testModelsOf(const QWidget *window)
{
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        testModel(view->model());
}

QToolButton *FormFixture::button(const QString &name) const
{
    return child<QToolButton>(name);
}

QTreeView *FormFixture::tree() const
{
    return child<QTreeView>(u"FoldersTree"_s);
}

QTableView *FormFixture::list() const
{
    return child<QTableView>(u"FilesList"_s);
}

FileListModel *FormFixture::listModel() const
{
    // The cast holds only while the view shows the FileListModel itself, with no proxy between.
    return static_cast<FileListModel *>(list()->model());
}

QString FormFixture::status() const
{
    return child<QLabel>(u"StatusPanel"_s)->text();
}

QHash<QString, bool> FormFixture::enabledStates() const
{
    QHash<QString, bool> states;
    for (const QString &name : CommandButtons)
        states.insert(name, button(name)->isEnabled());
    return states;
}

void FormFixture::setAllButtons(bool enabled)
{
    for (const QString &name : CommandButtons)
        button(name)->setEnabled(enabled);
}

void FormFixture::selectFolder(Folder *folder)
{
    auto *model = static_cast<FolderTreeModel *>(tree()->model());
    // The index must come from the tree's model, so that the form reacts as it does to a user's
    // choice.
    tree()->setCurrentIndex(model->indexOf(folder));
}

Folder *FormFixture::selectFolderWithRecords(int records)
{
    Folder *folder = form->catalogue().addFolder(nullptr, u"A"_s);
    // With records = 3 the folder holds file0, file1 and file2; with 0 an empty folder is still
    // added and made current.
    for (int i = 0; i < records; ++i) {
        auto record = std::make_unique<FileDat>();
        record->name = u"file%1"_s.arg(i);
        record->size = 600;
        form->catalogue().appendRecord(folder, std::move(record));
    }
    selectFolder(folder);
    return folder;
}

void FormFixture::selectRows(const QList<int> &rows)
{
    for (int row : rows) {
        // Column 1 is clicked at its centre; the control key adds each row to the selection
        // instead of replacing it.
        const QRect cell = list()->visualRect(listModel()->index(row, 1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
}
