#pragma once
// The key finder: parcels by a partial S-B-L key.
// Shown modal by the case window and the adjacent-owners window. See ParcelFinder.h.

#include "parcels/ParcelFinder.h"
#include "common/DefaultInstance.h"

class sblloc : public ParcelFinder, public DefaultInstance<sblloc> {
  Q_OBJECT

 public:
  sblloc();
};
