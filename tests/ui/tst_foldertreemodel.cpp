/*
 * Checks FolderTreeModel against the Catalogue it reads: rows, parents and indexOf/folderAt round
 * trips, and that every catalogue change reaches each attached model as a valid notification under
 * QAbstractItemModelTester. It also checks that two models can share one catalogue while one of
 * them is destroyed, and that a folder's picture changes, with a dataChanged, when it gains its
 * first record.
 */
#include "controls/pictures.h"
#include "digest/digestqueue.h"
#include "ui/foldertreemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

class TestFolderTreeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The model tester checks every notification against the model's answers before and after.
    void everyChangeIsAnnounced()
    {
        Catalogue catalogue;
        FolderTreeModel model(catalogue);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTreeView view;
        view.setModel(&model);
        DigestQueue queue(catalogue);
        FileDat record;
        record.state = StatePending;

        // addRecordAtPath creates any missing folders on the path, so these two calls build A,
        // A\\B, A\\B\\C and A\\D.
        catalogue.addRecordAtPath(u"A\\B\\C\\", record, queue);
        catalogue.addRecordAtPath(u"A\\D\\", record, queue);
        catalogue.addFolder(nullptr, u"E"_s);
        view.expandAll();
        // Two roots: A and E.
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex a = model.index(0, 0);
        QCOMPARE(a.data().toString(), u"A"_s);
        QCOMPARE(model.rowCount(a), 2);
        // C is reached as the first child of A's first child, B.
        const QModelIndex c = model.index(0, 0, model.index(0, 0, a));
        QCOMPARE(c.data().toString(), u"C"_s);
        QCOMPARE(model.parent(c).data().toString(), u"B"_s);
        QCOMPARE(FolderTreeModel::folderAt(c)->name(), u"C"_s);
        QCOMPARE(model.indexOf(FolderTreeModel::folderAt(c)), c);

        catalogue.clearCatalogue(); // the queue lets go of its records first
        QCOMPARE(model.rowCount(), 0);
    }

    // Two views of one catalogue both hear of every change, and one that goes leaves the other
    // hearing.
    void twoModelsOverOneCatalogue()
    {
        Catalogue catalogue;
        DigestQueue queue(catalogue);
        FolderTreeModel main(catalogue);
        QAbstractItemModelTester mainTester(&main, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&main, &QAbstractItemModel::rowsInserted);
        FileDat record;
        record.state = StatePending;
        {
            FolderTreeModel second(catalogue);
            QAbstractItemModelTester secondTester(&second, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QTreeView view;
            view.setModel(&second);
            Folder *b = catalogue.addRecordAtPath(u"A\\B\\"_s, record, queue);
            Folder *d = catalogue.addRecordAtPath(u"D\\"_s, record, queue);
            catalogue.addFolder(b, u"C"_s);
            view.expandAll();
            // Every kind of catalogue change is made while the second model and its view exist:
            // move, record move, sort, disposal and removal.
            catalogue.moveFolder(b, d);
            catalogue.moveRecords({d->records().front().get()}, b);
            catalogue.sortChildren(nullptr, [](const Folder *x, const Folder *y) { return x->name() > y->name(); });
            catalogue.disposeRecords({b->records().front().get()});
            catalogue.removeFolder(b);
            // After the descending sort the roots are D and A; B, moved under D and then removed,
            // leaves D empty.
            QCOMPARE(second.rowCount(), 2);
            QCOMPARE(second.rowCount(second.indexOf(d)), 0);
        }
        // Cleared so that only the two additions made after the second model is gone are counted.
        inserted.clear();
        catalogue.addFolder(nullptr, u"E"_s);
        catalogue.addFolder(nullptr, u"F"_s);
        // A, D, E and F.
        QCOMPARE(main.rowCount(), 4);
        QCOMPARE(inserted.count(), 2);
        catalogue.clearCatalogue();
        QCOMPARE(main.rowCount(), 0);
    }

    void pictureFollowsRecords()
    {
        Catalogue catalogue;
        FolderTreeModel model(catalogue);
        Folder *folder = catalogue.addFolder(nullptr, u"A"_s);
        const QModelIndex index = model.indexOf(folder);
        // Icons are compared as their 16-pixel images.
        const auto iconKey = [&] { return index.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(); };
        QCOMPARE(iconKey(), Pictures::folderIcon(0).pixmap(16).toImage());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Adding the first record sends one dataChanged for the folder's index, and its picture
        // goes from 0 to 2.
        catalogue.appendRecord(folder, std::make_unique<FileDat>());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<QModelIndex>(), index);
        QCOMPARE(iconKey(), Pictures::folderIcon(2).pixmap(16).toImage());
    }
};

QTEST_MAIN(TestFolderTreeModel)
#include "tst_foldertreemodel.moc"
