#pragma once
// The office's data files of the earlier program (Access files) found at start-up, after
// login: the administrator is offered their conversion; anyone else is told that the
// administrator must open the program once, and nothing is touched.

// Gives true when it found Access files to convert (whether converted or not).
bool OfferJetConversion();
