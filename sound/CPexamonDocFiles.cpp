// Opening, saving and the settings exchange of the document.
#include "sound/CPexamonDoc.h"

void CPexamonDoc::OnSettings(wxCommandEvent&) {}

bool CPexamonDoc::SaveModified()
{
    return true;
}
