#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "ui/recordcolumns.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

class Folder;
class QLocale;
class QTimer;

// The records of the current folder, one row each, in the file list. The rows may be sorted;
// the folder's own record list keeps its order. The catalogue tells it of every change, so its
// rows follow records that are added, moved, changed or disposed of.
class FileListModel : public QAbstractTableModel, private CatalogueObserver
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, DateColumn, CommentColumn, Md5Column, RealPathColumn, ColumnCount };

    explicit FileListModel(Catalogue &catalogue, QObject *parent = nullptr);
    ~FileListModel() override;

    // Shows the records of a folder, or nothing for none.
    void showRecords(const Folder *folder);
    FileDat *recordAt(int row) const;
    // The row that shows a record, or -1.
    int rowOf(const FileDat *record) const;
    // The folder shown, or none.
    const Folder *folder() const { return m_folder; }
    // Sorts the rows ascending by name, size or date; other columns are not sortable.
    bool sortRows(int column);
    static bool isSortable(int column) { return column >= NameColumn && column <= DateColumn; }

    // The date column's caption names the user's date and time formats.
    void setDateCaption(const QString &caption);
    static QString dateCaptionForLocale(const QLocale &locale);
    // The picture of a record's digest state in the file image list.
    static int imageIndexForState(quint8 state);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    // Dragged rows: the selected records of the list, named by the drop's handler.
    static const QString RecordsMimeType;

private:
    static RecordColumns::Field field(int column);
    void repaintChangedRows();
    void indexRows();
    // Drops the rows of the records for which leaves() holds.
    template <typename Leaves>
    void forgetRows(Leaves leaves);

    // A changed record's row is repainted together with others a moment later, so a stream of
    // small changes costs one repaint.
    void recordChanged(FileDat *record, RecordChange change) override;
    void recordsAdded(Folder *folder, int first, int last) override;
    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override;
    void recordsMoved(const std::vector<FileDat *> &records, Folder *target) override;
    void foldersAboutToBeRemoved(Folder *parent, int first, int last) override;
    void catalogueAboutToBeReset() override;
    void catalogueReset() override;
    QVariant verificationText(const FileDat &record) const;

    Catalogue &m_catalogue;
    const Folder *m_folder = nullptr;
    std::vector<FileDat *> m_rows;
    QHash<const FileDat *, int> m_rowOf;
    QString m_dateCaption;
    DateTimeFormatter m_dates;
    int m_firstChanged = -1;
    int m_lastChanged = -1;
    QTimer *m_repaintTimer;
};
