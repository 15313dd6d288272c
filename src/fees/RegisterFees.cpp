/*
 * Registers an opener for the fees window and one for the bonds window, each returning that
 * class's instance().
 */
#include "fees/RegisterFees.h"

#include "cases/FormRegistry.h"
#include "common/mainfrm.h"
#include "fees/bondsfrm.h"
#include "fees/feesfrm.h"

void RegisterFeeWindows() {
  RegisterFormOpener(kFeesWindow, [] { return static_cast<QWidget*>(feesfrm::instance()); });
  RegisterFormOpener(kBondsWindow, [] { return static_cast<QWidget*>(bondsfrm::instance()); });
}
