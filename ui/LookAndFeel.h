// The application-wide look-and-feel: the old-school one, installed by the
// control panel and kept until every window and widget is gone.
#pragma once

void installDefaultLookAndFeel();
void releaseDefaultLookAndFeel();
