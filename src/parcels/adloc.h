#pragma once
// The location finder: parcels by a fragment of their location.
// Shown modal by the case window and the adjacent-owners window. See ParcelFinder.h.

#include "parcels/ParcelFinder.h"
#include "common/DefaultInstance.h"

class adloc : public ParcelFinder, public DefaultInstance<adloc> {
  Q_OBJECT

 public:
  adloc();
};
