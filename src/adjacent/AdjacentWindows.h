#pragma once
// Makes the adjacent-owners window reachable by its window code (the case window's
// Adjacents button, the parcel finders' picks).

void RegisterAdjacentWindows();
