#pragma once
// What the dashboard tests share: temporary folders with the blank databases and a
// quick way to put meetings into MEETING.

#include "platform/db/recordset.h"
#include "common/mainfrm.h"
#include "support/support.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>
#include <QString>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace dashtest {

inline QString meetingDb() { return dataFolder + "/meeting.mdb"; }

// A one-time meeting on `date`, keyed to its month as the dashboard writes it.
inline QVariantMap once(const QDate& date, const QString& name, const QString& time = "09:00 AM") {
  return {{"MFREQ", "O"},
          {"MDATE", date},
          {"MYEAR", date.toString("MMyyyy")},
          {"MJUL", DateToDayNumber(date.year(), date.month(), date.day())},
          {"MTIME", time},
          {"MNAME", name},
          {"MLOC", "Town Hall"}};
}

// A recurring meeting saved on `saved` with code and months list.
inline QVariantMap recurring(const QDate& saved, const QString& code, const QString& months, const QString& name) {
  QVariantMap row = once(saved, name, "07:30 PM");
  row["MFREQ"] = "R";
  row["MREC"] = code;
  row["EXTRA2"] = months;
  return row;
}

// Adds the rows to MEETING; gives their RECNO values.
inline QStringList addMeetings(const QList<QVariantMap>& rows) {
  db::Recordset rs;
  EXPECT_TRUE(rs.open(meetingDb(), {"SELECT * FROM MEETING", {}})) << rs.lastError().text.toStdString();
  QStringList keys;
  for (const QVariantMap& row : rows) {
    EXPECT_TRUE(rs.addNew());
    for (auto it = row.begin(); it != row.end(); ++it)
      EXPECT_TRUE(rs.setValue(it.key(), it.value())) << it.key().toStdString();
    EXPECT_TRUE(rs.update()) << rs.lastError().text.toStdString();
    keys << rs.text("RECNO");
  }
  return keys;
}

// Every row of MEETING, by RECNO, as text of the named fields.
inline QList<QStringList> meetingRows(const QStringList& fields) {
  db::Recordset rs;
  EXPECT_TRUE(rs.open(meetingDb(), {"SELECT * FROM MEETING ORDER BY RECNO", {}}));
  QList<QStringList> out;
  for (; !rs.eof(); rs.moveNext()) {
    QStringList row;
    for (const QString& f : fields) row << rs.text(f);
    out << row;
  }
  return out;
}

// Runs `action` on the next modal window of class T (a wait window that shows first is
// passed over).
template <class T>
void onModal(std::function<void(T*)> action, int timeoutMs = 5000) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=]() {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      action(w);
    } else if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      ADD_FAILURE() << "no " << T::staticMetaObject.className() << " appeared";
    }
  });
  timer->start(10);
}

}  // namespace dashtest
