#pragma once
// Makes the meetings, board actions and board issues windows and the minutes search
// reachable from the windows below them (the case window's buttons and menus).

void RegisterMeetingWindows();
