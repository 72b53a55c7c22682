#pragma once

#include "catalogue/filedat.h"

#include <QString>

#include <memory>
#include <vector>

// A folder of the catalogue. Its place in the tree and its records change only through
// Catalogue, which tells the views about every change.
class Folder
{
public:
    using Children = std::vector<std::unique_ptr<Folder>>;
    using Records = std::vector<std::unique_ptr<FileDat>>;

    // Picture pairs of the folder tree: normal and selected picture.
    static constexpr int PictureWithoutRecords = 0;
    static constexpr int PictureWithRecords = 2;

    explicit Folder(const QString &name, Folder *parent = nullptr);
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    const QString &name() const { return m_name; }
    Folder *parent() const { return m_parent; }
    int row() const { return m_row; } // place among its siblings
    const Children &children() const { return m_children; }
    int childCount() const { return int(m_children.size()); }
    Folder *child(int row) const { return m_children[size_t(row)].get(); }

    // The record list: absent (empty) while the folder has no records.
    bool hasRecords() const { return !m_records.empty(); }
    const Records &records() const { return m_records; }

    int imageIndex() const { return m_imageIndex; }
    int selectedIndex() const { return m_imageIndex + 1; }

private:
    friend class Catalogue;

    QString m_name;
    Folder *m_parent;
    int m_row = 0;
    Children m_children;
    Records m_records;
    int m_imageIndex = PictureWithoutRecords;
};
