/*
 * Registers the opener that hands out adjfrm's instance under the code kAdjacentWindow.
 */
#include "adjacent/AdjacentWindows.h"

#include "adjacent/adjfrm.h"
#include "cases/FormRegistry.h"
#include "common/mainfrm.h"

void RegisterAdjacentWindows() {
  RegisterFormOpener(kAdjacentWindow, [] { return static_cast<QWidget*>(adjfrm::instance()); });
}
