#pragma once

#include "catalogue/filedat.h"

#include <QString>
#include <QVariant>

class DateTimeFormatter;
class QHeaderView;

// The columns that the lists of records share: each list picks the fields it shows, in its
// own order, and takes their captions, texts and alignment from here.
namespace RecordColumns {

// RealPath: the real file's disk folder; RealFile: the real file itself; Disk: the disk of the
// shelf it is on, which only a list that knows the shelf names (RecordListModel).
enum class Field { Name, FolderPath, Size, Date, Comment, Md5, RealPath, RealFile, Disk };

// The caption of a field's column; the date column's names the user's formats.
QString caption(Field field, const QString &dateCaption);
QString text(const FileDat &record, Field field, const DateTimeFormatter &dates);
Qt::Alignment alignment(Field field);
// A column's header data for a role: its caption and alignment.
QVariant headerData(Field field, int role, const QString &dateCaption);
// In a translated interface a column narrower than its caption widens to show it whole; the
// Chinese interface keeps the lists' own widths.
void fitCaptionIfTranslated(QHeaderView *header, int column);

} // namespace RecordColumns
