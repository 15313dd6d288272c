#pragma once
// What the finder tests share: a window that takes picks and a small parcel table.

#include "parcels/PickTarget.h"
#include "platform/db/connection.h"

#include <QLineEdit>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace finderstest {

// A window that takes picks, with the boxes the case window or the adjacent-owners
// window has.
class FakeCaller : public QWidget, public PickTarget {
 public:
  FakeCaller(const char* name, QStringList boxNames) {
    setObjectName(QString::fromLatin1(name));
    boxNames << "Text1(2)"
             << "Text1(3)"
             << "Text1(4)"
             << "Text1(5)"
             << "Text1(6)";
    for (const QString& n : boxNames) {
      auto* e = new QLineEdit(this);
      e->setObjectName(n);
      e->setText("old");
    }
    m_owner = box(boxNames[0]);
    m_mailing = box(boxNames[1]);
    m_location = box(boxNames[2]);
  }
  QWidget* keyBoxWindow() override { return this; }
  void setPickedParcel(const QString& owner, const QString& mailing, const QString& location) override {
    m_owner->setText(owner);
    m_mailing->setText(mailing);
    m_location->setText(location);
  }
  QLineEdit* box(const QString& name) const { return findChild<QLineEdit*>(name); }
  QStringList keyBoxes() const {
    QStringList out;
    for (int i = 2; i <= 6; ++i) out << box(QStringLiteral("Text1(%1)").arg(i))->text();
    return out;
  }
  // owner, mailing, location
  QStringList texts() const { return {m_owner->text(), m_mailing->text(), m_location->text()}; }

 private:
  QLineEdit *m_owner, *m_mailing, *m_location;
};

struct Parcel {
  const char* key;
  QVariant owner, location, permit, other, failed, viol, mailing;
};

// Seven parcels: Null fields, an apostrophe, "%" in a location, and every flag.
inline void seedParcels(db::Connection& sbl) {
  const Parcel parcels[] = {
      {"12-0-0-1-23-0-0-0", "SMITH JOHN", "14 OAK ST", "2008-01", 0, 0, 0, "PO BOX 5"},
      {"12-3-0-1-2-4-0-0", "O'BRIEN MARY", "9 O'BRIEN LN", {}, 0, 0, 0, {}},
      {"1-0-0-10-5-0-0-0", {}, "77 OAKWOOD DR", "2007-3", 1, 2, 0, "77 OAKWOOD DR"},
      {"2-0-0-1-1-0-0-0", "ACME", "50% LOT RD", {}, {}, {}, {}, {}},
      {"3-0-0-1-1-0-0-0", "ACME", "500 LOT RD", {}, 0, 2, 1, {}},
      {"4-0-0-1-1-0-0-0", "ACME", "5 MAIN ST", {}, 0, 1, 0, {}},
      {"5-0-0-1-1-0-0-0", "ACME", "6 MAIN ST", {}, 1, 0, 0, {}},
  };
  for (const Parcel& p : parcels)
    ASSERT_TRUE(
        sbl.execute("INSERT INTO SBL (SBLF, ASSOC, LOCN1, PERMIT, OTHER, FAILED, VIOL, MAILING) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {p.key, p.owner, p.location, p.permit, p.other, p.failed, p.viol, p.mailing}))
        << sbl.lastError().text.toStdString();
}

}  // namespace finderstest
