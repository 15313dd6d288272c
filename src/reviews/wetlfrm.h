#pragma once
// The wetland permits window: the wetland permits of a case (table PBWETL), with the
// GIS providers of GIS.txt for administrators.

#include "common/DefaultInstance.h"
#include "reviews/ReviewForm.h"

class wetlfrm : public ReviewForm, public DefaultInstance<wetlfrm> {
  Q_OBJECT

 public:
  wetlfrm();
};
