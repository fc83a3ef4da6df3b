/*
 * GoogleTest finds these overloads through their argument's namespace, hence Qt's own here; a list
 * of a and b prints as {"a", "b"}.
 */
#pragma once
// Lets test failures show Qt's texts as texts.
#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << '}';
}
QT_END_NAMESPACE
