#pragma once
// Where the parcel finders write a picked parcel: the window that activeFormCode names
// at the moment of the pick, the case window ZPermits (code 0) or the adjacent-owners
// window adjfrm (code 14). Those windows implement this interface; a finder finds them
// by their object names, so nothing has to register.
//
// A pick writes the key into the window's key boxes "Text1(2)".."Text1(6)" with
// mdb::ExtractSBL, then hands over owner, mailing address and location, which replace
// what the boxes held, also when they are empty:
//   ZPermits: Text1(12) owner, Text1(13) mailing address, Text1(7) location;
//   adjfrm:   Text5 owner or contact, Text8 mailing address, Text1(7) site location.

#include "common/mainfrm.h"

#include <QString>
#include <QWidget>

class PickTarget {
 public:
  virtual ~PickTarget() = default;
  // The window whose key boxes take the key (normally the window itself).
  virtual QWidget* keyBoxWindow() = 0;
  virtual void setPickedParcel(const QString& owner, const QString& mailing, const QString& location) = 0;
};

// The open window a pick for this window code goes to, or nullptr (any other code, or
// the window is not open).
inline PickTarget* pickTargetFor(int code) {
  const char* name = code == kCaseWindow ? "ZPermits" : code == kAdjacentWindow ? "adjfrm" : nullptr;
  if (!name) return nullptr;
  return dynamic_cast<PickTarget*>(FindWindow(QString::fromLatin1(name)));
}
