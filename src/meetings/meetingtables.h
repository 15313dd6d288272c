#pragma once
// MEETING, ACTIONS and ISSUES share one layout of 23 columns. Their field maps bind no
// box: the windows show and write each column themselves (boardform.h), and the map
// serves the placeholders and the program-wide arrays.

#include "cases/FieldMap.h"

FieldMap LoadFieldMapMEETING();
FieldMap LoadFieldMapACTIONS();
FieldMap LoadFieldMapISSUES();
