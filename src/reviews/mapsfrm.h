#pragma once
// The maps window: the maps and plats filed with a case (table PBMAPS), with the case's
// map library.

#include "common/DefaultInstance.h"
#include "reviews/ReviewForm.h"

class mapsfrm : public ReviewForm, public DefaultInstance<mapsfrm> {
  Q_OBJECT

 public:
  mapsfrm();
};
