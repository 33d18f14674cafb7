#pragma once
// Data exchange of the dialogs' integer edits with the range check: a value out of range or no
// number is refused with the standard message and the edit gets the focus, and the dialog stays.
#include <string>

class wxTextCtrl;

// True and value set when the edit holds an integer within lo .. hi.
bool ReadIntField(wxTextCtrl* edit, int lo, int hi, int& value);
void WriteIntField(wxTextCtrl* edit, int value);
// The edit's integer, whatever it holds (0 for no number), for the spin buttons' steps.
int ParseIntField(wxTextCtrl* edit);

std::string GetFieldText(wxTextCtrl* edit);
void SetFieldText(wxTextCtrl* edit, const std::string& text);
