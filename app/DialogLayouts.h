#pragma once

// The layouts of the dialogs and property pages are parsed when the first of them is made: the
// main window needs only its menus, tool bar and pictures, and most runs open few dialogs or none.
// Every dialog and page calls this before it loads its layout; later calls do nothing.
void LoadDialogLayouts();
