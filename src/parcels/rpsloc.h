#pragma once
// The tax-parcel locator: tax-roll parcels by location and owner text.
// Shown modal by the case window and the adjacent-owners window; the case window's
// menu ("Tax Parcel Locator") also shows it modeless. See ParcelFinder.h.

#include "parcels/ParcelFinder.h"
#include "common/DefaultInstance.h"

class rpsloc : public ParcelFinder, public DefaultInstance<rpsloc> {
  Q_OBJECT

 public:
  rpsloc();
};
