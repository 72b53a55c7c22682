#pragma once

#include "catalogue/support.h"

#include <QDate>
#include <QStringView>

#include <cmath>
#include <string_view>
#include <vector>

// textToDate, made fast for the millions of dates of a large catalogue. The form the writer
// uses, "mm/dd/yyyy hh:nn:ss", is read directly; the older "mm/dd/yy hh:nn" takes its day from a
// table filled by textToDate once per day (the century depends on the current year) and adds the
// time of day as textToDate does; every other text goes to textToDate itself.
class DateReader
{
public:
    double read(QStringView text)
    {
        if (hasForm(text, WriterForm))
            return readWriterForm(text);
        if (!hasForm(text, OlderForm))
            return textToDate(text.toString(), m_currentYear);
        const int month = number(text, 0);
        const int day = number(text, 3);
        const int hour = number(text, 9);
        const int minute = number(text, 12);
        if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
            return textToDate(text.toString(), m_currentYear);
        if (m_days.empty()) // the writer's own form needs no table
            m_days.assign(12 * 31 * 100, std::nan(""));
        double &whole = m_days[size_t(((month - 1) * 31 + day - 1) * 100 + number(text, 6))];
        if (std::isnan(whole))
            whole = textToDate(text.left(8).toString(), m_currentYear);
        // Day 0 and before would count the time of day backwards; textToDate knows how.
        if (whole <= 0)
            return textToDate(text.toString(), m_currentYear);
        return whole + (hour * 3'600'000 + minute * 60'000) / 86'400'000.0;
    }

private:
    // Digits stand for '0'; the other characters must be as given.
    static constexpr std::u16string_view WriterForm = u"00/00/0000 00:00:00";
    static constexpr std::u16string_view OlderForm = u"00/00/00 00:00";

    double readWriterForm(QStringView text) const
    {
        const int month = number(text, 0);
        const int day = number(text, 3);
        const int year = number(text, 6) * 100 + number(text, 8);
        const int hour = number(text, 11);
        const int minute = number(text, 14);
        const int second = number(text, 17);
        if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
            return textToDate(text.toString(), m_currentYear);
        const qint64 whole = QDate(year, month, day).toJulianDay() - m_dayZero;
        if (whole <= 0)
            return textToDate(text.toString(), m_currentYear);
        return double(whole) + (hour * 3'600'000 + minute * 60'000 + second * 1'000) / 86'400'000.0;
    }
    static bool hasForm(QStringView text, std::u16string_view form)
    {
        if (size_t(text.size()) != form.size())
            return false;
        for (size_t i = 0; i < form.size(); ++i) {
            const char16_t c = text[qsizetype(i)].unicode();
            if (form[i] == u'0' ? (c < u'0' || c > u'9') : c != form[i])
                return false;
        }
        return true;
    }
    static int number(QStringView text, qsizetype at)
    {
        return (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
    }

    const qint64 m_dayZero = QDate(1899, 12, 30).toJulianDay();
    const int m_currentYear = QDate::currentDate().year();
    std::vector<double> m_days;
};

